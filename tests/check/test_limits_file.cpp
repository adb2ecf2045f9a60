// The limits file: a good file read whole, each malformed form refused with
// its line named, and the file's SHA-256.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "check/base/Sha256.h"
#include "check/model/LimitsFile.h"

using namespace kx::check;

namespace {

// A schema shaped like the check's: plain maxima and a minimum/maximum pair.
const LimitsSchema& schema()
{
    // Built on the first call and handed out by reference, so the tests all read one schema. The
    // numbers after a key are its default, then its lowest and highest allowed value:
    // "da_error_max" is 3 when a file leaves it out and may lie in 0..4095.
    static const LimitsSchema s{
        {
            {"da_error_max", 3, 0, 4095, "D/A -> A/D error, codes"},
            {"noise_rms_max", 1.5, 0, 4095, "noise rms, codes"},
            {"duty_min", 45, 0, 100, "counter duty cycle, lowest, percent"},
            {"duty_max", 55, 0, 100, "counter duty cycle, highest, percent"},
            {"counter_clock", 1e6, 1000, 1e8, "the counters' input clock, Hz"},
        },
        {{"duty_min", "duty_max"}},
    };
    return s;
}

// Mixes the permitted forms in one text: a whole-line and a trailing comment, a # inside quotes,
// an empty line, an indented key with no blanks around =, and one line ending in \r\n among \n
// ones. "noise_rms_max" is left out on purpose, so that its default can be checked.
const char* const kGoodFile = "# LimitSet of the line-3 bench\n"
                              "name = \"KX4160 production #3\"  # quoted, so the first # is no comment\n"
                              "version = 2.1\n"
                              "\n"
                              "da_error_max = 2.5     # tighter than the default\n"
                              "  duty_min=40\n"
                              "duty_max = 60\r\n"
                              "counter_clock = 1e6\n";

} // namespace

TEST(LimitsFile, AGoodFileSetsItsKeysAndLeavesTheOthersAtTheirDefaults)
{
    kx::Sentence error;
    const auto l = parseLimits(kGoodFile, schema(), &error);
    // Must stop the test here, because everything below dereferences l; the parser's own sentence
    // then says why it refused the file.
    ASSERT_TRUE(l) << error.english();
    EXPECT_EQ(l->name, "KX4160 production #3");
    // The version stays text even when it is unquoted and looks like a number.
    EXPECT_EQ(l->version, "2.1");
    EXPECT_EQ(l->value("da_error_max"), 2.5);
    EXPECT_EQ(l->value("duty_min"), 40);
    EXPECT_EQ(l->value("duty_max"), 60);
    EXPECT_EQ(l->value("counter_clock"), 1e6);
    EXPECT_EQ(l->value("noise_rms_max"), 1.5) << "left out: the default";
    // The file gives four of the five keys, yet the result holds five values: the parser fills in
    // the defaults, so a reader of the set need not ask whether a key was given.
    EXPECT_EQ(l->values.size(), schema().keys.size());
}

TEST(LimitsFile, QuotedTextAByteOrderMarkAndWindowsLineEndsAreRead)
{
    kx::Sentence error;
    // The three bytes before name are the UTF-8 byte order mark; kept, they would become part of
    // the first key and make it unknown. Likewise a \r left on a line would end up in the name or
    // the version. duty_max = 50 passes the pair check because the default duty_min is 45.
    const auto l =
        parseLimits("\xEF\xBB\xBFname = \"Bench A\"\r\nversion = \"7\"\r\nduty_max = 50\r\n", schema(), &error);
    ASSERT_TRUE(l) << error.english();
    EXPECT_EQ(l->name, "Bench A");
    EXPECT_EQ(l->version, "7");
    EXPECT_EQ(l->value("duty_max"), 50);
}

TEST(LimitsFile, EachMalformedFormIsOneErrorNamingItsLine)
{
    const std::string head = "name = n\nversion = 1\n"; // lines 1 and 2
    const struct Case {
        std::string text;
        std::string error; // exactly
    } cases[] = {
        {head + "da_error_max 3\n", "line 3: expected key = value, found \"da_error_max 3\""},
        {head + "[limits]\n", "line 3: expected key = value, found \"[limits]\""},
        {head + "= 3\n", "line 3: no key before ="},
        {head + "da error = 3\n", "line 3: a key cannot contain blanks: \"da error\""},
        {head + "\nda_eror_max = 3\n", "line 4: unknown key \"da_eror_max\""},
        {head + "da_error_max =\n", "line 3: no value for \"da_error_max\""},
        {head + "da_error_max = # none\n", "line 3: no value for \"da_error_max\""},
        {head + "da_error_max = 3\n# again\nda_error_max = 4\n",
         "line 5: \"da_error_max\" is given again (first on line 3)"},
        {"name = a\nversion = 1\nname = b\n", "line 3: \"name\" is given again (first on line 1)"},
        {head + "da_error_max = three\n", "line 3: \"da_error_max\" takes a number, not \"three\""},
        {head + "da_error_max = 3 codes\n", "line 3: \"da_error_max\" takes a number, not \"3 codes\""},
        {head + "da_error_max = 3,5\n", "line 3: \"da_error_max\" takes a number, not \"3,5\""},
        {head + "da_error_max = nan\n", "line 3: \"da_error_max\" takes a number, not \"nan\""},
        {head + "da_error_max = 0x10\n", "line 3: \"da_error_max\" takes a number, not \"0x10\""},
        {head + "da_error_max = -1\n", "line 3: \"da_error_max\" = -1 is outside 0..4095"},
        {head + "counter_clock = 10\n", "line 3: \"counter_clock\" = 10 is outside 1000..1e+08"},
        {head + "duty_min = 60\nduty_max = 50\n",
         "line 4: \"duty_min\" = 60 (line 3) is above \"duty_max\" = 50 (line 4)"},
        {head + "duty_max = 40\n", "line 3: \"duty_min\" = 45 (the default) is above \"duty_max\" = 40 (line 3)"},
        {head + "duty_min = 56\n", "line 3: \"duty_min\" = 56 (line 3) is above \"duty_max\" = 55 (the default)"},
        {head + "da_error_max = 3\x01\n", "line 3: contains a control character"},
        {"version = 1\nda_error_max = 3\n", "no name line: a limits file says its name and version"},
        {"name = n\n", "no version line: a limits file says its name and version"},
        {"", "no name line: a limits file says its name and version"},
        {"name = \" padded\"\nversion = 1\n", "line 1: the name begins or ends with a blank"},
        {"name = \"KX\xEF\xBF\xBE\"\nversion = 1\n", "line 1: the name contains a noncharacter"}, // U+FFFE
        {"name = \"KX\xE3\x80\x80\"\nversion = 1\n", "line 1: the name begins or ends with a blank"}, // U+3000
        {"name = n\nversion = " + std::string(65, 'v') + "\n", "line 2: the version is longer than 64 characters"},
        {"name = \xff\xfe\nversion = 1\n", "line 1: the name is not UTF-8 text"},
        {"name = \"say \"hi\"\"\nversion = 1\n", "line 1: the name has a double quote inside"},
        {"name = \"a \" # b\"\nversion = 1\n", "line 1: the name begins or ends with a blank"}, // "a ", then a comment
        {"name = n\nversion = 1\"2\n", "line 2: the version has a double quote inside"},
    };
    // The error is fresh for each case, so a message left from the case before cannot pass for
    // this one. The expectations do not stop the loop, and each prints the text it failed on.
    for (const Case& c : cases) {
        kx::Sentence error;
        const auto l = parseLimits(c.text, schema(), &error);
        EXPECT_FALSE(l) << c.text;
        EXPECT_EQ(error.english(), c.error) << c.text;
    }
}

TEST(LimitsFile, TheDefaultsOfTheSchemaHoldTheirOwnOrder)
{
    const LimitSet l = defaultLimits(schema(), "built-in", "0.1.0");
    // A file may give one half of a pair and is then checked against the other half's default, so
    // the defaults must be in order themselves, here 45 and 55. Looping over the schema covers
    // keys and pairs added later.
    for (const LimitOrder& o : schema().orders) EXPECT_LE(l.value(o.lower), l.value(o.upper)) << o.lower;
    for (const SchemaKey& k : schema().keys) {
        EXPECT_EQ(l.value(k.key), k.defaultValue) << k.key;
        EXPECT_GE(k.defaultValue, k.lowest) << k.key;
        EXPECT_LE(k.defaultValue, k.highest) << k.key;
    }
    // These limits come from no file, so there are no bytes to hash. The results log writes
    // "built-in" for an empty hash.
    EXPECT_TRUE(l.sha256.empty());
}

TEST(LimitsText, WritesTheShortestTextThatReadsBack)
{
    // The shorter notation wins: 1e+06 has five characters against seven for 1000000, while 1000
    // has four against five for 1e+03. The sum 0.1 + 0.2 is not the double nearest to 0.3, so it
    // needs all 17 digits to read back as the same value.
    const struct {
        double v;
        const char* text;
    } cases[] = {{3, "3"},   {0.02, "0.02"}, {1e6, "1e+06"}, {1000, "1000"},
                 {60, "60"}, {2.5, "2.5"},   {-1, "-1"},     {0.1 + 0.2, "0.30000000000000004"}};
    for (const auto& c : cases) EXPECT_EQ(limitText(c.v), c.text) << c.v;
}

TEST(Sha256, MatchesThePublishedTestVectors)
{
    // The lengths exercise the padding: no bytes at all, a message within one 64-byte block, 56
    // bytes whose padding spills into a second block, and a million bytes, exactly 15625 blocks,
    // after which a block of padding alone follows.
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Cut to 20 bytes so that a failure does not print a million letters.
    for (const auto& c : cases) EXPECT_EQ(sha256Hex(c.bytes), c.digest) << c.bytes.substr(0, 20);
}

TEST(LimitsFile, AFileIsReadWithTheHashOfItsBytesAndErrorsNameFileAndLine)
{
    const std::string path = ::testing::TempDir() + "kx4160-limits-test.conf";
    {
        // Binary mode keeps each \n a single byte on every platform; a translated line end would
        // change the hash. The enclosing block closes the stream, so the bytes are in the file
        // before it is read.
        std::ofstream f(path, std::ios::binary);
        f << "name = bench\nversion = 1\nduty_max = 50\n";
    }
    kx::Sentence error;
    const auto l = readLimitsFile(path, schema(), &error);
    ASSERT_TRUE(l) << error.english();
    EXPECT_EQ(l->file, path);
    // sha256sum of the 39 bytes above.
    EXPECT_EQ(l->sha256, "27f185e18769ffcf6d85a4788ebfbe7a392807466610dc638f18b3d5dd058f46");

    {
        std::ofstream f(path, std::ios::binary);
        f << "name = bench\nversion = 1\nduty_max 50\n";
    }
    EXPECT_FALSE(readLimitsFile(path, schema(), &error));
    EXPECT_EQ(error.english(), path + ":3: expected key = value, found \"duty_max 50\"");
    // Removing the file also sets up the last case, a path that no longer exists.
    std::remove(path.c_str());

    // The same error object is passed again and must now hold the new message; no line was read,
    // so only the path is named.
    EXPECT_FALSE(readLimitsFile(path, schema(), &error));
    EXPECT_EQ(error.english(), path + ": cannot be opened");
}
