// kx4160-check's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/base/TextWrap.h"
#include "check/cli/CheckOptionTable.h"
#include "check/cli/CheckOptions.h"
#include "check/cli/CheckUsage.h"
#include "check/model/Limits.h"
#include "driver/sim/SimOptions.h"
#include "tests/check/ForeignWords.h"

using namespace kx;
using namespace kx::check;

// Feeds argument lists to parseCheckOptions and checks both of its results: the options, and the
// exit code written through the pointer, 2 for a refusal and 0 for help. The code starts at -1, so
// one that is never written shows up. Messages are read by capturing stderr for refusals and
// stdout for help. The remaining tests hold the option tables, the two languages of checkUsage,
// wrapText and limitKeys() to one another, so that a change to one of them without its counterpart
// fails.
TEST(CheckOptions, DefaultsRunEveryStepOnCard1OfTheSimulatedCard)
{
    int code = -1;
    const auto o = parseCheckOptions({}, &code);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->backend.kind, BackendKind::Sim);
    EXPECT_EQ(o->settings.cardNo, 1);
    EXPECT_TRUE(o->settings.digital && o->settings.analog && o->settings.counter);
    EXPECT_EQ(o->settings.durationSeconds, 3.0);
    EXPECT_FALSE(o->json);
    EXPECT_FALSE(o->settings.requireAll);
    // The simulated card stands on the check's bench: counter 1 on channel 3.
    EXPECT_EQ(o->backend.sim.wiring, sim::kBenchWiring);
    EXPECT_EQ(o->backend.program, "kx4160-check");
}

TEST(CheckOptions, ReadsStepsBenchAndSimulatedCardOptions)
{
    int code = -1;
    // Both spellings of a value are mixed on purpose, "--serial KX-000123" and "--operator=张工", as
    // either must reach its field.
    const auto o = parseCheckOptions({"--card-no", "3", "--json", "--skip-digital", "--skip-counter", "--duration", "2",
                                      "--sim-card", "3=300", "--sim-no-loopback", "--trace", "t.txt", "--require-all",
                                      "--counter-clock", "10000000", "--sim-wiring", "da0,da1,sine,counter2", "--verbose",
                                      "--serial", "KX-000123", "--operator=张工", "--fixture", "bench 3, left",
                                      "--json-file", "r.json", "--junit=r.xml", "--log", "results.csv"},
                                     &code);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->settings.cardNo, 3);
    EXPECT_TRUE(o->json);
    EXPECT_FALSE(o->settings.digital);
    EXPECT_TRUE(o->settings.analog);
    EXPECT_FALSE(o->settings.counter);
    EXPECT_EQ(o->settings.durationSeconds, 2.0);
    EXPECT_EQ(o->settings.counterClockHz, 10e6);
    EXPECT_EQ(o->identity.serial, "KX-000123");
    EXPECT_EQ(o->identity.operatorName, "张工");
    EXPECT_EQ(o->identity.fixture, "bench 3, left");
    EXPECT_EQ(o->jsonFile, "r.json");
    EXPECT_EQ(o->junitFile, "r.xml");
    EXPECT_EQ(o->logFile, "results.csv");
    // No --limits: the program's own, which are the documented file's.
    EXPECT_EQ(o->limits.name, "KX4160 default limits");
    // No file was read, so there is no hash to report.
    EXPECT_TRUE(o->limits.sha256.empty());
    EXPECT_TRUE(o->settings.requireAll);
    EXPECT_TRUE(o->verbose);
    EXPECT_EQ(o->backend.sim.wiring, sim::kProgramWiring); // as given
    ASSERT_EQ(o->backend.sim.cards.size(), 1u);
    // The base in "3=300" is read as hexadecimal without a prefix: 300 is 0x300, not decimal 300.
    EXPECT_EQ(o->backend.sim.cards[0].base, 0x300);
    EXPECT_FALSE(o->backend.sim.digitalLoopback);
    EXPECT_EQ(o->backend.traceFile, "t.txt");
}

TEST(CheckOptions, UsageErrorsExitWith2)
{
    // Each inner list is a whole command line of its own. Several stand just past an end: 1.9 is
    // below the 2 seconds a duration needs, 10000001 is one above the highest clock, and 65
    // characters are one more than an identity may have.
    const std::vector<std::vector<std::string>> bad = {
        {"--card-no", "x"}, {"--card-no", "2.5"}, {"--card-no"},
        {"--duration", "0"}, {"--duration", "1.9"}, {"--sim-card", "1"}, {"--sim-bogus"}, {"--bogus"}, {"stray"},
        // one whole number, nothing else
        {"--card-no", " 2"}, {"--card-no", "2 3"}, {"--card-no", "2x"}, {"--card-no", "1e1"}, {"--card-no", "40000"},
        // no divisor brings a clock above 10 MHz within what 1000 scans/s resolve
        {"--counter-clock", "10000001"},
        // the simulated card table and faults
        {"--sim-card", "1=E000", "--sim-card", "1=E100"}, {"--sim-card", "1=E000", "--sim-card", "2=E008"},
        {"--sim-card", "1=FFFA"}, {"--sim-fault", "dead-ad=9"},
        // every tolerance comes from the limits file
        {"--tolerance", "5"}, {"--counter-tolerance", "1"}, {"--noise-rms", "2"}, {"--noise-pp", "30"},
        {"--rate-tolerance-pct", "1"}, {"--rate-tolerance", "2"},
        {"--limits"}, {"--limits", ""}, {"--limits", "/no/such/limits.conf"},
        // identity: printable text, not too long
        {"--serial"}, {"--serial", ""}, {"--serial", "KX\t1"}, {"--operator", std::string(65, 'x')},
        {"--fixture", " F2"}, {"--serial", "\xB4\xFA"},
        {"--json-file"}, {"--json-file="}, {"--junit"}, {"--log", ""},
    };
    for (const auto& args : bad) {
        // The brackets keep an empty or blank argument visible in a failure message: "--serial"
        // with an empty value reads [--serial][].
        std::string all;
        for (const std::string& a : args) all += "[" + a + "]";
        // Set anew for each list, so the 2 of an earlier refusal cannot pass for this one's.
        int code = -1;
        EXPECT_FALSE(parseCheckOptions(args, &code).has_value()) << all;
        EXPECT_EQ(code, 2) << all;
    }
}

// What would silently be read otherwise: a flag given a value (--skip-analog=no
// would skip the D/A steps) and an option of one value given twice.
TEST(CheckOptions, RefusesAFlagGivenAValueAndAnOptionOfOneValueGivenTwice)
{
    // A repeated option is refused even when both values agree, as with the operator given as "A"
    // twice. A flag is refused for the equals sign itself: "--skip-counter=" has nothing after it
    // and still fails.
    const struct {
        std::vector<std::string> args;
        const char* refusal;
    } cases[] = {
        {{"--skip-analog=no"}, "--skip-analog takes no value"},
        {{"--skip-digital=yes"}, "--skip-digital takes no value"},
        {{"--skip-counter="}, "--skip-counter takes no value"},
        {{"--json=false"}, "--json takes no value"},
        {{"--verbose=1"}, "--verbose takes no value"},
        {{"--require-all=0"}, "--require-all takes no value"},
        {{"--card-no", "1", "--card-no", "2"}, "--card-no is given twice; it takes one value"},
        {{"--duration", "2", "--json", "--duration=3"}, "--duration is given twice; it takes one value"},
        {{"--counter-clock", "1000", "--counter-clock", "2000"}, "--counter-clock is given twice; it takes one value"},
        {{"--serial", "A", "--serial", "B"}, "--serial is given twice; it takes one value"},
        {{"--operator", "A", "--operator", "A"}, "--operator is given twice; it takes one value"},
        {{"--fixture", "A", "--fixture=B"}, "--fixture is given twice; it takes one value"},
        {{"--json-file", "a.json", "--json-file", "b.json"}, "--json-file is given twice; it takes one value"},
        {{"--junit", "a.xml", "--junit", "b.xml"}, "--junit is given twice; it takes one value"},
        {{"--log", "a.csv", "--log", "a.csv"}, "--log is given twice; it takes one value"},
        // refused before the second file is read
        {{"--limits", KX_DEFAULT_LIMITS_FILE, "--limits", "/no/such/limits.conf"},
         "--limits is given twice; it takes one value"},
    };
    for (const auto& c : cases) {
        std::string all;
        for (const std::string& a : c.args) all += "[" + a + "]";
        // Without a language the refusals come in Chinese, so English is asked for in front of the
        // case's own arguments before the exact wording is compared.
        std::vector<std::string> english = {"--language", "en"};
        english.insert(english.end(), c.args.begin(), c.args.end());
        int code = -1;
        // GoogleTest allows one capture of stderr at a time, so this one has to be fetched before
        // the next begins below.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(parseCheckOptions(english, &code).has_value()) << all;
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << all;
        // The whole output is compared, so a second message fails the case too. For the two
        // --limits options this shows that the missing second file was never reported as
        // unreadable.
        EXPECT_EQ(error, std::string("kx4160-check: ") + c.refusal + "\nTry --help.\n") << all;
        // In the default language, the same refusal in Chinese.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(parseCheckOptions(c.args, &code).has_value()) << all;
        const std::string chinese = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << all;
        // Both checks are needed: this one alone would accept a message that is only half
        // translated.
        EXPECT_FALSE(test::chineseCharacters(chinese).empty()) << chinese;
        EXPECT_EQ(test::englishSentences(chinese), std::vector<std::string>{}) << chinese;
    }
}

namespace {

// The help is wrapped, so a phrase may be split over two lines. With all white space removed from
// both the help and the phrase, a plain find matches wherever the break fell: "(default 3,", a
// line end and "at least 2)" become "(default3,atleast2)".
std::string withoutSpaces(std::string s)
{
    // remove_if only moves the kept characters to the front; erase cuts off the tail. The lambda
    // takes unsigned char because isspace is undefined for negative values, which UTF-8 bytes have
    // where char is signed.
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    return s;
}

// A Chinese character is three bytes in UTF-8, the first of them E4..E9.
bool hasChinese(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Where char is signed, the byte E5 is -27 and would fail the comparison with 0xE4.
        const auto b = static_cast<unsigned char>(c);
        // Full-width marks such as （ begin with EF and the ideographic space with E3, so
        // punctuation alone does not count as Chinese. The later bytes of a character are 80..BF
        // and cannot be mistaken for a first one.
        return b >= 0xE4 && b <= 0xE9;
    });
}

} // namespace

// A number option takes what its help says, and no more: its ends, not past
// them, and without it the default the help names, which is also the
// settings' own.
TEST(CheckOptions, ANumberOptionTakesTheRangeAndDefaultItsHelpGives)
{
    const struct {
        const char* name;
        double CheckSettings::*setting; // nullptr: the card number
        // Kept as text because they are passed as arguments. low and high must be accepted,
        // belowLow and aboveHigh refused; a fraction is enough to be outside, as 999.9 is for a
        // clock that starts at 1000.
        const char *low, *high, *belowLow, *aboveHigh;
        double byDefault;
        const char* refusal;
        const char* help; // in the English help
    } cases[] = {
        {"card-no", nullptr, "-32768", "32767", "-32769", "32768", 1,
         "--card-no takes one whole number -32768..32767", "a whole number (default 1)"},
        {"counter-clock", &CheckSettings::counterClockHz, "1000", "10000000", "999.9", "10000000.5", 1e6,
         "--counter-clock takes 1000..10000000 Hz", "clock, 1000..10000000 (default 1000000)"},
        {"duration", &CheckSettings::durationSeconds, "2", "86400", "1.99", "86400.5", 3,
         "--duration takes 2..86400 seconds: the block rate's fit needs at least 2 s", "(default 3, at least 2)"},
    };
    const std::string help = withoutSpaces(checkUsage(Language::English));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the card number as a double too, so that all three options go through the same
        // comparisons.
        const auto valueOf = [&c](const CheckSettings& s) { return c.setting ? s.*c.setting : static_cast<double>(s.cardNo); };
        const CheckOption* option = checkOption(c.name);
        // The range is dereferenced next, so an option without one must stop the test.
        ASSERT_TRUE(option && option->range);
        // The default is held in four places that have to agree: the option table, the settings
        // struct, what the parser returns without the option, and the help text. A change to one
        // of them alone fails in this loop.
        EXPECT_EQ(option->range->byDefault, c.byDefault);
        EXPECT_EQ(valueOf(CheckSettings{}), c.byDefault);
        int code = -1;
        const std::optional<CheckOptions> none = parseCheckOptions({}, &code);
        ASSERT_TRUE(none);
        EXPECT_EQ(valueOf(none->settings), c.byDefault);
        for (const char* end : {c.low, c.high}) {
            // The low end of card-no is -32768, a value that begins with a dash and must still be
            // read as the option's value.
            const std::optional<CheckOptions> o = parseCheckOptions({std::string("--") + c.name, end}, &code);
            ASSERT_TRUE(o) << end;
            // The ends are whole numbers small enough for a double to hold exactly, so equality
            // needs no tolerance.
            EXPECT_EQ(valueOf(o->settings), std::stod(end));
        }
        // "x" is no number at all, yet gets the same refusal as a value out of range: the message
        // tells what the option takes, not what was wrong.
        for (const char* past : {c.belowLow, c.aboveHigh, "x"}) {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(parseCheckOptions({"--language", "en", std::string("--") + c.name, past}, &code)) << past;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("kx4160-check: ") + c.refusal + "\nTry --help.\n");
            EXPECT_EQ(code, 2);
        }
        EXPECT_NE(help.find(withoutSpaces(c.help)), std::string::npos) << c.help;
    }
}

// Windows consoles break a line wider than the window mid-word: none is.
TEST(CheckUsage, FitsEightyColumnsAndListsEveryOptionInEitherLanguage)
{
    for (const Language language : {Language::English, Language::Chinese}) {
        const std::string u = checkUsage(language);
        std::istringstream lines(u);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_LE(displayWidth(line), kUsageWidth) << line;
        // An empty or cut-off help would pass the width check without effort; the count of lines
        // rules that out.
        EXPECT_GT(count, 50);
        for (const CheckOption& o : checkOptions()) {
            // An entry of the table may carry help text without a name, and then there is no
            // option to look for.
            if (!o.name) continue;
            EXPECT_NE(u.find(std::string("\n  --") + o.name), std::string::npos) << o.name;
        }
        for (const sim::SimOption& o : sim::simOptions())
            EXPECT_NE(u.find(std::string("\n  --") + o.name), std::string::npos) << o.name;
        // Checks both directions: the Chinese help must hold Chinese characters, and the English
        // one must not hold a single one.
        EXPECT_EQ(hasChinese(u), language == Language::Chinese);
    }
}

TEST(CheckUsage, NamesTheWiringOfEachStepInEitherLanguage)
{
    // The last entries are the same in both columns: what the user types, and the word SKIP, stay
    // untranslated.
    const struct {
        const char* english;
        const char* chinese;
    } texts[] = {
        {"a loopback plug from the digital output to the digital input", "数字输出到数字输入的回环插头"},
        {"DA0 (J2 pin 28) to A/D channel 1, DA1 (J2 pin 29) to channel 2",
         "DA0（J2 第 28 脚）接 A/D 通道 1，DA1（J2 第 29 脚）接通道 2"},
        {"counter 1 output (J1 pin 20) to A/D channel 3", "计数器 1 输出（J1 第 20 脚）接 A/D 通道 3"},
        {"counter 2 output (J1 pin 23) to A/D channel 4", "计数器 2 输出（J1 第 23 脚）接 A/D 通道 4"},
        {"Exit code: 0", "退出码：0"},
        {"SKIP", "SKIP"},
        {"--require-all", "--require-all"},
        {"--language zh_CN|en", "--language zh_CN|en"},
        {"--card sim|maker", "--card sim|maker"},
    };
    // Chinese text may be broken between any two characters, so without this a phrase could be
    // missed merely for where its line ended.
    const std::string english = withoutSpaces(checkUsage(Language::English));
    const std::string chinese = withoutSpaces(checkUsage(Language::Chinese));
    for (const auto& t : texts) {
        EXPECT_NE(english.find(withoutSpaces(t.english)), std::string::npos) << t.english;
        EXPECT_NE(chinese.find(withoutSpaces(t.chinese)), std::string::npos) << t.chinese;
    }
}

// The two helps drift apart when an option or a fault is added to one: each
// entry names the same options and fault names in both languages.
TEST(CheckUsage, EachChineseHelpNamesTheOptionsAndFaultsOfItsEnglish)
{
    // "--name" and "name=" of the text
    const auto names = [](std::string_view text) {
        // Upper-case letters are left out, so placeholders such as FILE are not collected as
        // names.
        const auto partOfName = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; };
        // A set, so the two languages may name things in a different order or a different number
        // of times.
        std::set<std::string> found;
        for (size_t i = 0; i < text.size();) {
            // A word may start only where no letter, digit or dash stands before it. "Rate="
            // therefore gives nothing: R is not part of a name, a follows an upper-case letter,
            // and t and e each follow a part of a name.
            if (!partOfName(text[i]) || (i > 0 && (partOfName(text[i - 1]) || std::isupper(text[i - 1])))) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < text.size() && partOfName(text[end])) ++end;
            const std::string_view word = text.substr(i, end - i);
            // rfind from position 0 tests for a prefix, and the size leaves out a bare "--". Since
            // this branch comes first, "--junit=r.xml" is kept as "--junit", while
            // "da-offset=0:10" falls through and is kept as "da-offset=".
            if (word.size() > 2 && word.rfind("--", 0) == 0) found.insert(std::string(word));
            else if (end < text.size() && text[end] == '=') found.insert(std::string(word) + "=");
            // The word has at least one character, so this moves forward and the loop ends.
            i = end;
        }
        return found;
    };
    for (const CheckOption& o : checkOptions())
        EXPECT_EQ(names(text(o.help, Language::English)), names(text(o.help, Language::Chinese)))
            << (o.name ? o.name : o.help.english());
    for (const sim::SimOption& o : sim::simOptions())
        EXPECT_EQ(names(text(o.help, Language::English)), names(text(o.help, Language::Chinese))) << o.name;
    // Two empty sets are equal, so the comparisons above would pass even if the scan found
    // nothing. This shows that it does find the fault names.
    EXPECT_GT(names(sim::simOption("sim-fault")->help.english()).size(), 15u);
}

TEST(CheckUsage, HelpIsInTheLanguageOfLanguageWhereverItStands)
{
    // The language counts even when it follows --help, so it must be known before the help is
    // printed. An unknown one, "fr", does not turn the request into a usage error: the help comes
    // in Chinese with exit code 0.
    const struct {
        std::vector<std::string> args;
        Language language;
    } cases[] = {
        {{"--help"}, Language::Chinese},
        {{"--help", "--language", "en"}, Language::English},
        {{"--language=en", "--help"}, Language::English},
        {{"--language", "zh_CN", "--help"}, Language::Chinese},
        {{"--help", "--language", "fr"}, Language::Chinese},
    };
    for (const auto& c : cases) {
        int code = -1;
        testing::internal::CaptureStdout();
        // Help returns no options, just as a refusal does; the exit code is what tells a caller
        // the two apart.
        EXPECT_FALSE(parseCheckOptions(c.args, &code).has_value());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), checkUsage(c.language)) << c.args.back();
        EXPECT_EQ(code, 0) << c.args.back();
    }
}

TEST(TextWrap, BreaksAtSpacesAndBetweenChineseCharactersButNotAtTheirMarks)
{
    const struct {
        // The lead is printed as it stands and the text begins at the indent. "  -x" takes 4 of 6
        // columns and is padded; "  --long-option" already reaches past column 6, so its text
        // starts on the next line.
        const char* lead;
        const char* text;
        size_t indent;
        // In columns, not bytes. With width 4, "一二" would fit, but then ， would begin the next
        // line, so 二 moves down with it. With width 6, "一（二" fits but ） does not; it takes 二
        // along, and （ may not be left at a line's end, so 一 stands alone.
        size_t width;
        const char* expected;
    } cases[] = {
        {"", "aaa bbb ccc", 0, 7, "aaa bbb\nccc\n"},
        {"", "aaa  bbb", 0, 80, "aaa bbb\n"},
        {"  -x", "aaa bbb", 6, 10, "  -x  aaa\n      bbb\n"},
        {"  --long-option", "aaa", 6, 20, "  --long-option\n      aaa\n"},
        {"  --flag", "", 6, 20, "  --flag\n"},
        // a word wider than the line stands alone
        {"", "a bbbbbbbb c", 0, 4, "a\nbbbbbbbb\nc\n"},
        // two columns a character
        {"", "一二三四五", 0, 6, "一二三\n四五\n"},
        {"", "一二三四五", 2, 8, "  一二三\n  四五\n"},
        // no line begins with a closing mark, none ends with an opening one
        {"", "一二，三四", 0, 4, "一\n二，\n三四\n"},
        {"", "一（二）", 0, 6, "一\n（二）\n"},
        {"", "用 FILE 的值", 0, 8, "用 FILE\n的值\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapText(c.lead, c.text, c.indent, c.width), c.expected) << c.text;
    // Two characters of two columns each, a blank and an x: 4 + 1 + 1 = 6.
    EXPECT_EQ(displayWidth("张三 x"), 6u);
    // The full-width brackets count two columns each like 第 and 脚, which makes 8; J2, 28 and the
    // three blanks add 7.
    EXPECT_EQ(displayWidth("（J2 第 28 脚）"), 15u);
}

TEST(CheckLimits, EveryFieldHasOneKeyWithItsDefault)
{
    // The table a limits file binds to: keys unique, defaults those of the struct.
    const CheckLimits defaults;
    std::vector<std::string> keys;
    for (const LimitKey& k : limitKeys()) {
        EXPECT_EQ(defaults.*(k.field), k.defaultValue) << k.key;
        // Counted before the key is added, so the first use gives 0 and a repeated key gives 1.
        EXPECT_EQ(std::count(keys.begin(), keys.end(), k.key), 0) << k.key;
        keys.push_back(k.key);
        // Keeps a key from entering the table with an empty or one-word meaning.
        EXPECT_GT(std::string(k.meaning).size(), 10u) << k.key;
    }
    // Each field once: the table covers the struct (all of it doubles).
    EXPECT_EQ(keys.size() * sizeof(double), sizeof(CheckLimits));
}
