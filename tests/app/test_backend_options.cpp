// The backend's and the simulated card's options, one table through the
// command lines of both programs that take them all: kx4160-test and
// kx4160-check read them alike, and refuse in the same words what would
// silently be read otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "check/cli/CheckOptions.h"

using namespace kx;

namespace {

// The outcome of one parse in a form both programs share. An empty backend means the arguments
// were refused, and exitCode stays -1 unless the parser writes to it.
struct Parsed {
    std::optional<BackendOptions> backend;
    int exitCode = -1;
    std::string error; // what the program printed on standard error
};

using Args = std::vector<std::string>;

// parseAppOptions takes the whole argument list, so the program's name goes in first;
// parseCheckOptions below gets the options alone. Only the backend part of the result is kept,
// because that is what the two programs have in common.
Parsed parseAsTheWindowProgram(const Args& args)
{
    QStringList arguments{QStringLiteral("kx4160-test")};
    for (const std::string& a : args) arguments << QString::fromStdString(a);
    Parsed p;
    // GoogleTest allows one capture of standard error at a time, so it is ended right after the
    // parse, before any expectation can leave the function or another parse starts.
    testing::internal::CaptureStderr();
    const std::optional<AppOptions> o = parseAppOptions(arguments, &p.exitCode);
    p.error = testing::internal::GetCapturedStderr();
    if (o) p.backend = o->backend;
    return p;
}

Parsed parseAsTheCheck(const Args& args)
{
    Parsed p;
    testing::internal::CaptureStderr();
    const std::optional<check::CheckOptions> o = check::parseCheckOptions(args, &p.exitCode);
    p.error = testing::internal::GetCapturedStderr();
    if (o) p.backend = o->backend;
    return p;
}

// The name is both the prefix expected before a refusal and the source of the test's suffix. The
// function pointer also serves as identity: the refusal test compares it to tell the check from
// the window program.
struct Program {
    const char* name;
    Parsed (*parse)(const Args&);
};

// The arguments with --language en first, unless they give the language:
// a refusal in English, the words compared.
Args inEnglish(const Args& args)
{
    Args english = args;
    // rfind from position 0 is a prefix test, so it finds both "--language" and "--language=en".
    // Adding a second --language would have the line refused for the repeat instead of for the
    // error under test. For example, --card pci becomes --language en --card pci.
    if (std::none_of(args.begin(), args.end(), [](const std::string& a) { return a.rfind("--language", 0) == 0; }))
        english.insert(english.begin(), {"--language", "en"});
    return english;
}

// The brackets keep empty arguments and spaces visible in a failure message: --trace with an empty
// value reads [--trace][].
std::string joined(const Args& args)
{
    std::string all;
    for (const std::string& a : args) all += "[" + a + "]";
    return all;
}

class BackendOptionsOf : public ::testing::TestWithParam<Program> {};

} // namespace

TEST_P(BackendOptionsOf, TakesEachOptionWithItsValue)
{
    // These rows go to the parser without inEnglish, since the language is itself a checked
    // result: with no --language it has to come out Chinese.
    const struct {
        Args args;
        BackendKind kind;
        std::string trace;
        std::string libDir;
        Language language;
    } cases[] = {
        {{}, kDefaultBackend, "", "", Language::Chinese},
        {{"--card", "sim"}, BackendKind::Sim, "", "", Language::Chinese},
        {{"--card", "maker"}, BackendKind::Maker, "", "", Language::Chinese},
        {{"--card", "maker", "--maker-lib-dir", "/opt/kx lib"}, BackendKind::Maker, "", "/opt/kx lib", Language::Chinese},
        // empty: the program's own folder
        {{"--maker-lib-dir", ""}, kDefaultBackend, "", "", Language::Chinese},
        {{"--trace", "/tmp/t.txt"}, kDefaultBackend, "/tmp/t.txt", "", Language::Chinese},
        {{"--language", "zh_CN"}, kDefaultBackend, "", "", Language::Chinese},
        {{"--language", "en"}, kDefaultBackend, "", "", Language::English},
        {{"--card=sim", "--trace=t 1.txt", "--maker-lib-dir=lib", "--language=en"}, BackendKind::Sim, "t 1.txt", "lib",
         Language::English},
    };
    for (const auto& c : cases) {
        const Parsed p = GetParam().parse(c.args);
        // An assertion, not an expectation, because the lines below dereference the backend.
        ASSERT_TRUE(p.backend.has_value()) << joined(c.args) << " " << p.error;
        EXPECT_EQ(p.backend->kind, c.kind) << joined(c.args);
        EXPECT_EQ(p.backend->traceFile, c.trace) << joined(c.args);
        EXPECT_EQ(p.backend->makerLibDir, c.libDir) << joined(c.args);
        EXPECT_EQ(p.backend->language, c.language) << joined(c.args);
    }
}

TEST_P(BackendOptionsOf, RefusesAValueItCannotUseWithExitCode2AndItsReason)
{
    const struct {
        Args args;
        const char* reason; // nullptr: the program's own words for a missing value
    } cases[] = {
        {{"--card", "pci"}, "--card takes sim or maker"},
        {{"--card", "SIM"}, "--card takes sim or maker"},
        {{"--card"}, nullptr},
        // no silent run without the trace that was asked for
        {{"--trace", ""}, "--trace takes a file name, not an empty one"},
        {{"--trace="}, "--trace takes a file name, not an empty one"},
        {{"--trace"}, nullptr},
        {{"--maker-lib-dir"}, nullptr},
        {{"--language", "fr"}, "--language takes zh_CN or en"},
        {{"--language", "EN"}, "--language takes zh_CN or en"},
        {{"--language", "zh"}, "--language takes zh_CN or en"},
        {{"--language"}, nullptr},
    };
    for (const auto& c : cases) {
        const Parsed p = GetParam().parse(inEnglish(c.args));
        EXPECT_FALSE(p.backend.has_value()) << joined(c.args);
        EXPECT_EQ(p.exitCode, 2) << joined(c.args);
        // Without a '=' find returns npos and substr keeps the whole argument; "--trace=" is cut
        // at 7 and gives "--trace".
        const std::string option = c.args[0].substr(0, c.args[0].find('='));
        // A language it does not have leaves the check in its default, Chinese.
        const bool chinese = c.args[0] == "--language" && c.reason && GetParam().parse == parseAsTheCheck;
        // Three sources for the expected words: the Chinese refusal for fr, EN and zh in the
        // check, the row's own reason elsewhere, and for a missing value just the option's name,
        // since the programs word that case differently.
        const std::string reason = chinese ? "--language 的值应为 zh_CN 或 en" : c.reason ? c.reason : option;
        EXPECT_NE(p.error.find(reason), std::string::npos) << joined(c.args) << " " << p.error;
    }
}

// The refusal is the same text, whichever program.
TEST_P(BackendOptionsOf, RefusesAFlagGivenAValueAndAnOptionOfOneValueGivenTwice)
{
    // A repeat is refused even when both values are equal, when the two spellings are mixed, or
    // when another option stands between them, as --sim-noise does between the two seeds.
    const struct {
        Args args;
        const char* refusal;
    } cases[] = {
        {{"--sim-no-loopback=no"}, "--sim-no-loopback takes no value"},
        {{"--sim-test-pattern="}, "--sim-test-pattern takes no value"},
        {{"--help=no"}, "--help takes no value"},
        {{"--version=1"}, "--version takes no value"},
        {{"--card", "sim", "--card", "maker"}, "--card is given twice; it takes one value"},
        {{"--card=maker", "--card", "maker"}, "--card is given twice; it takes one value"},
        {{"--trace", "a", "--trace=b"}, "--trace is given twice; it takes one value"},
        {{"--maker-lib-dir", "a", "--maker-lib-dir", "a"}, "--maker-lib-dir is given twice; it takes one value"},
        {{"--language", "en", "--language", "zh_CN"}, "--language is given twice; it takes one value"},
        {{"--sim-seed", "1", "--sim-noise", "0", "--sim-seed", "2"}, "--sim-seed is given twice; it takes one value"},
        {{"--sim-wiring", "da0,da1,sine,ground", "--sim-wiring", "da0,da1,sine,ground"},
         "--sim-wiring is given twice; it takes one value"},
    };
    for (const auto& c : cases) {
        const Parsed p = GetParam().parse(inEnglish(c.args));
        EXPECT_FALSE(p.backend.has_value()) << joined(c.args);
        EXPECT_EQ(p.exitCode, 2) << joined(c.args);
        // Only the first line is compared, but in full and with the program's name, as in
        // "kx4160-test: --help takes no value". Whatever is printed after it is free to differ.
        EXPECT_EQ(p.error.substr(0, p.error.find('\n')), std::string(GetParam().name) + ": " + c.refusal)
            << joined(c.args);
    }
}

TEST_P(BackendOptionsOf, TakesEachUseOfARepeatableOption)
{
    // In --sim-card=2=D000 only the first '=' ends the option's name; the second belongs to the
    // value. Both faults have to land in the same settings, and a flag without a value may be
    // repeated.
    const Parsed p = GetParam().parse({"--sim-card", "1=E000", "--sim-card=2=D000", "--sim-fault", "stuck0=01",
                                       "--sim-fault", "drop-every=7", "--sim-no-loopback", "--sim-no-loopback"});
    ASSERT_TRUE(p.backend.has_value()) << p.error;
    // The size is asserted first because the next lines index the second card.
    ASSERT_EQ(p.backend->sim.cards.size(), 2u);
    EXPECT_EQ(p.backend->sim.cards[1].cardNo, 2);
    // The base is given in hexadecimal without a prefix, so D000 has to arrive as 0xD000.
    EXPECT_EQ(static_cast<uint16_t>(p.backend->sim.cards[1].base), 0xD000);
    EXPECT_EQ(p.backend->sim.faults.digitalStuckLow, 0x01);
    EXPECT_EQ(p.backend->sim.faults.dropEveryNthBlock, 7);
    EXPECT_FALSE(p.backend->sim.digitalLoopback);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, BackendOptionsOf,
                         ::testing::Values(Program{"kx4160-test", parseAsTheWindowProgram},
                                           Program{"kx4160-check", parseAsTheCheck}),
                         [](const ::testing::TestParamInfo<Program>& param) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so kx4160-test becomes kx4160test. One hyphen is
                             // removed: a name without any would make erase throw, and a second
                             // one would remain.
                             std::string name = param.param.name;
                             name.erase(name.find('-'), 1);
                             return name;
                         });
