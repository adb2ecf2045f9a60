// The station's configuration file, its serials and its reports' names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "check/base/Sha256.h"
#include "station/ReportNames.h"
#include "station/SerialCheck.h"
#include "station/StationConfig.h"
#include "station/StationSetup.h"

namespace {

using namespace kx::station;

// A row's key decides which half of the loop reads it. With a key, the text must parse and value
// is compared; with nullptr, the parse must fail and refusal is looked for inside the message. The
// fields of the other half stay nullptr and are not read.
struct ConfigCase {
    const char* text;
    const char* key;      // a key the text must give, nullptr: refused
    const char* value;    // its value
    const char* refusal;  // part of the refusal
};

TEST(StationConfig, ReadsKeyValueLinesAndRefusesWhatItCannotMean)
{
    // An accepted row gives exactly one key, since the loop also checks the number of values. The
    // byte-order mark stands in a literal of its own because a hex escape takes every hex digit
    // that follows: written together, the f of fixture or the d of db would become part of \xBF.
    const ConfigCase cases[] = {
        {"serial_pattern = KX-[0-9]{6}\n", "serial_pattern", "KX-[0-9]{6}", nullptr},
        {"  reports\t=\treports/line 2  \r\n", "reports", "reports/line 2", nullptr},
        {"fixture = \" bench 3 # left \"\n", "fixture", " bench 3 # left ", nullptr},
        {"# a comment = not a key\n\n   \nretest_limit=5", "retest_limit", "5", nullptr},
        {"db = postgresql://line@host/runs?sslmode=require\n", "db", "postgresql://line@host/runs?sslmode=require", nullptr},
        {"fixture = 夹具 3\n", "fixture", "夹具 3", nullptr},
        {"\xEF\xBB\xBF" "fixture = bench 1\r\n", "fixture", "bench 1", nullptr}, // Notepad's byte-order mark
        {"fixture = a\n\xEF\xBB\xBF" "db = b\n", nullptr, nullptr, "line 2: unknown key"},
        {"fixture =\n", "fixture", "", nullptr},
        {"fixture = a\nfixture = b\n", nullptr, nullptr, "line 2: 'fixture' is given twice"},
        {"colour = red\n", nullptr, nullptr, "line 1: unknown key 'colour'"},
        {"reports\n", nullptr, nullptr, "line 1: no '='"},
        {" = x\n", nullptr, nullptr, "line 1: no key"},
        {"fixture = \"open\n", nullptr, nullptr, "line 1: the value's quote is not closed"},
        {"fixture = \"\n", nullptr, nullptr, "quote is not closed"},
        {"db = a\nfixture = \xC3\x28\n", nullptr, nullptr, "line 2: not UTF-8"},
        {"fixture = \xED\xA0\x80\n", nullptr, nullptr, "not UTF-8"},  // a surrogate
        {"fixture = \xC0\xAF\n", nullptr, nullptr, "not UTF-8"},      // overlong '/'
        {"fixture = \xE5\xA4\n", nullptr, nullptr, "not UTF-8"},      // cut short
        {"fixture = a\x01z\n", nullptr, nullptr, "control character"},
        {"Fixture = a\n", nullptr, nullptr, "unknown key 'Fixture'"},
    };
    for (const ConfigCase& c : cases) {
        // Declared per row, so that a message left by an earlier row cannot satisfy this one.
        std::string error;
        const auto config = parseStationConfig(c.text, &error);
        if (c.key) {
            ASSERT_TRUE(config) << c.text << ": " << error;
            // "(none)" is a text no row expects: it keeps a key that was not found apart from the
            // empty value of "fixture =".
            EXPECT_EQ(config->value(c.key, "(none)"), c.value) << c.text;
            // Comments and blank lines must leave no entry behind, as in the retest_limit row,
            // whose key comes after three such lines.
            EXPECT_EQ(config->values.size(), 1u) << c.text;
        } else {
            EXPECT_FALSE(config) << c.text;
            // The rows hold only part of the message, but the line number is in most of them, so
            // the count of lines is checked as well.
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.text << ": " << error;
        }
    }
}

TEST(StationConfig, TheFilesSha256IsOfItsBytes)
{
    // The comment line gives no value, so a hash taken over the parsed values instead of the bytes
    // would differ from the one below.
    const std::string text = "serial_pattern = KX-[0-9]+\n# the line's own\nreports = out\n";
    std::string error;
    const auto config = parseStationConfig(text, &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->sha256, kx::check::sha256Hex(text));
    // The added line changes no key: both texts parse to the same values and only the hash can
    // tell them apart.
    const auto comment = parseStationConfig(text + "# changed\n", &error);
    ASSERT_TRUE(comment) << error;
    EXPECT_NE(comment->sha256, config->sha256) << "a changed file is another configuration";
}

TEST(StationConfig, TheCommandLinesBackendOptionsWinOverTheFiles)
{
    // The blank after the first comma of sim_faults is deliberate: the list is split at commas and
    // no blank may reach an option.
    const std::map<std::string, std::string, std::less<>> config{
        {"card", "sim"}, {"card_no", "2"}, {"limits", "line.conf"}, {"sim_faults", "no-loopback, stuck0=04,seed=7"}};
    using Args = std::vector<std::string>;
    // With an empty command line the file decides everything. Its one sim_faults value becomes
    // three options: no-loopback a flag, stuck0=04 the argument of --sim-fault, and seed=7 a
    // --sim-seed.
    const Args fromFile = checkArguments(config, {});
    EXPECT_EQ(fromFile, (Args{"--require-all", "--limits", "line.conf", "--card", "sim", "--card-no", "2",
                              "--sim-no-loopback", "--sim-fault", "stuck0=04", "--sim-seed=7"}));
    // An option given here replaces the file's, also in its "=" form: --card-no=3 stands where
    // "--card-no 2" was. A single --sim-fault drops the file's whole fault list, the loopback and
    // the seed included, while limits and card, which were not given, stay.
    const Args overridden = checkArguments(config, {"--card-no=3", "--sim-fault", "dead-ad=1"});
    EXPECT_EQ(overridden, (Args{"--require-all", "--limits", "line.conf", "--card", "sim", "--card-no=3",
                                "--sim-fault", "dead-ad=1"}));
}

// The example shipped for the engineer starts a station as it stands.
TEST(StationConfig, TheShippedExampleIsAConfigurationTheStationTakes)
{
    // Starts at a value other than 0, so that the check below proves that stationSetup wrote it.
    int exitCode = -1;
    std::string error;
    const auto setup = stationSetup({"--config", KX_STATION_EXAMPLE}, &exitCode, &error);
    ASSERT_TRUE(setup) << error;
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(setup->reportsFolder, "C:\\ProgramData\\kx4160-test\\reports");
    EXPECT_EQ(setup->check.db, "C:\\ProgramData\\kx4160-test\\runs.sqlite");
    EXPECT_EQ(setup->retestLimit, 3);
    EXPECT_EQ(setup->check.backend.kind, kx::BackendKind::Maker);
    EXPECT_TRUE(setup->check.settings.requireAll);
    EXPECT_EQ(setup->check.identity.fixture, "bench 1");
    // Shows that the example's pattern compiled and takes a whole serial, not merely that the key
    // was read.
    EXPECT_TRUE(setup->serialPattern.matchesWhole("KX-000105"));
}

// The text as it comes from the field, line end and blanks included, and the answer expected once
// it has been cleaned.
struct SerialCase {
    const char* typed;
    SerialRefusal refusal;
};

TEST(StationSerial, OnlyASerialOnThePatternThatCanNameAFileStartsARun)
{
    std::string error;
    // Wide on purpose: it lets through a/b, COM1, NUL and "CON.", so that the rule about file
    // names has to refuse them and not the pattern.
    const auto pattern = SerialPattern::compile("KX-[0-9]{6}|[A-Z]+[.]?|COM[0-9]|LPT1|[a-z/:*?\"<>| ]+", &error);
    ASSERT_TRUE(pattern) << error;
    const SerialCase cases[] = {
        {"KX-000105", SerialRefusal::None},
        {"KX-000105\r\n", SerialRefusal::None},
        {"  KX-000105 \n", SerialRefusal::None},
        {"KX-0001050", SerialRefusal::OffPattern}, // the whole serial, not a part of it
        {"xKX-000105", SerialRefusal::OffPattern},
        {"KX-00010", SerialRefusal::OffPattern},
        {"\r\n", SerialRefusal::Empty},
        {"KX-00\r0105", SerialRefusal::NotPrintable},
        {"a/b", SerialRefusal::NotAFileName},
        {"a:b", SerialRefusal::NotAFileName},
        {"a*?", SerialRefusal::NotAFileName},
        {"a\"b", SerialRefusal::NotAFileName},
        {"a<b>", SerialRefusal::NotAFileName},
        {"a|b", SerialRefusal::NotAFileName},
        {"COM1", SerialRefusal::NotAFileName},
        {"LPT1", SerialRefusal::NotAFileName},
        {"NUL", SerialRefusal::NotAFileName},
        {"CON.", SerialRefusal::NotAFileName},
        {"ABC.", SerialRefusal::NotAFileName},
        {"ABC", SerialRefusal::None},
    };
    // Cleaning and judging are tested as a pair. Blanks and line ends are taken off the ends only:
    // "\r\n" becomes empty, while the carriage return inside "KX-00\r0105" stays and is refused as
    // not printable.
    for (const SerialCase& c : cases)
        EXPECT_EQ(serialRefusal(cleanedSerial(c.typed), *pattern), c.refusal) << '"' << c.typed << '"';
    // Matches any character, so a refusal below cannot come from the pattern.
    const auto anything = SerialPattern::compile("[^]+", &error);
    ASSERT_TRUE(anything) << error;
    // Each character is a plain A; it is the length of 65 that is refused, under the same reason
    // as an unprintable character.
    EXPECT_EQ(serialRefusal(std::string(65, 'A'), *anything), SerialRefusal::NotPrintable);
    EXPECT_EQ(serialRefusal("a\\b", *anything), SerialRefusal::NotAFileName);
    EXPECT_FALSE(SerialPattern::compile("KX-[0-9", &error)) << "an unclosed bracket is no pattern";
}

TEST(StationReports, ASecondRunInTheSameSecondGetsFilesOfItsOwn)
{
    // The process id keeps two test runs on one machine out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kx-station-names-" + std::to_string(::getpid()));
    // A file left under the same stem would turn the first name into "_2" and fail the test.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::tm start{};
    // std::tm counts years from 1900 and months from 0, so these fields mean 2027-01-04 09:12:33,
    // the 20270104T091233 of the names.
    start.tm_year = 2027 - 1900;
    start.tm_mon = 0;
    start.tm_mday = 4;
    start.tm_hour = 9;
    start.tm_min = 12;
    start.tm_sec = 33;
    const std::string dir = folder.string();
    const ReportFiles first = freshReportFiles(dir, "KX-000105", start);
    EXPECT_EQ(first.html, dir + "/KX-000105_20270104T091233.html");
    EXPECT_EQ(first.json, dir + "/KX-000105_20270104T091233.json");
    EXPECT_EQ(first.junit, dir + "/KX-000105_20270104T091233.xml");
    // Any one of a run's files taken makes the next run's stem another.
    std::ofstream(first.junit) << "kept";
    // Only the .xml exists by now. The .html and .json names are still free, yet all three move on
    // to "_2" so that a run's files share one stem.
    const ReportFiles second = freshReportFiles(dir, "KX-000105", start);
    EXPECT_EQ(second.html, dir + "/KX-000105_20270104T091233_2.html");
    std::ofstream(second.html) << "kept";
    // "_2" is taken by its .html alone, so the count goes on to 3.
    EXPECT_EQ(freshReportFiles(dir, "KX-000105", start).json, dir + "/KX-000105_20270104T091233_3.json");
    // The serial is part of the stem, so another card in the same second needs no suffix.
    EXPECT_EQ(freshReportFiles(dir, "KX-000106", start).html, dir + "/KX-000106_20270104T091233.html");
    std::filesystem::remove_all(folder);
}

} // namespace
