// kx4160-check's limits file: bound to CheckLimits through its table, the
// documented default file equal to the built-in limits, and a card judged by
// the limits it is given.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "check/cli/CheckOptions.h"
#include "check/model/CheckLimitsFile.h"
#include "check/model/CheckReport.h"
#include "check/model/CheckSettings.h"
#include "check/writers/Report.h"
#include "driver/sim/SimDriver.h"
#include "tests/check/CheckRun.h"
#include "tests/check/SentenceOutput.h"

using namespace kx;
using namespace kx::check;
using namespace kx::test;

namespace {

// Follows limits from text to verdict. parseLimits or readLimitsFile checks text against
// checkLimitsSchema(), toCheckLimits turns the result into the struct the steps read, and the
// tests hold it against limitKeys(), builtInLimits() and a default CheckLimits. For the last test,
// limitsFrom supplies the limits and failedSteps runs the simulated card under them, returning the
// names of the failed steps. A run that ends in an error is reported there too, so an empty set
// cannot pass for a healthy card.
std::set<std::string> failedSteps(const sim::SimConfig& config, const CheckLimits& limits)
{
    CheckSettings settings;
    settings.limits = limits;
    const CheckRun run(config, settings);
    EXPECT_TRUE(run.report.error.empty()) << run.report.error;
    return run.failed();
}

// Limits as a bench's file gives them, read through the file reader.
CheckLimits limitsFrom(const std::string& lines)
{
    kx::Sentence error;
    const auto l = parseLimits("name = test\nversion = 1\n" + lines, checkLimitsSchema(), &error);
    EXPECT_TRUE(l) << error.english();
    // A refused text has already failed the test above; the defaults let the caller finish instead
    // of dereferencing an empty result.
    return l ? toCheckLimits(*l) : CheckLimits{};
}

} // namespace

TEST(CheckLimitsFile, EveryKeyOfTheTableHasARangeThatHoldsItsDefault)
{
    const LimitsSchema& schema = checkLimitsSchema();
    // The loop indexes both lists with one i, so a difference in size has to stop the test here.
    ASSERT_EQ(schema.keys.size(), limitKeys().size());
    for (size_t i = 0; i < schema.keys.size(); ++i) {
        const SchemaKey& k = schema.keys[i];
        EXPECT_EQ(k.key, limitKeys()[i].key);
        EXPECT_LE(k.lowest, k.defaultValue) << k.key;
        EXPECT_GE(k.highest, k.defaultValue) << k.key;
        // Strict, because a range of one single value equal to the default would pass the two
        // checks above.
        EXPECT_LT(k.lowest, k.highest) << k.key;
    }
}

TEST(CheckLimitsFile, TheDocumentedDefaultFileIsTheBuiltInLimits)
{
    kx::Sentence error;
    const auto file = readLimitsFile(KX_DEFAULT_LIMITS_FILE, checkLimitsSchema(), &error);
    ASSERT_TRUE(file) << error.english();
    const LimitSet builtIn = builtInLimits();
    EXPECT_EQ(file->name, builtIn.name);
    EXPECT_EQ(file->version, builtIn.version);
    EXPECT_EQ(file->values, builtIn.values);
    // Every key is written out in the file, none left to a default.
    std::ifstream in(KX_DEFAULT_LIMITS_FILE);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const LimitKey& k : limitKeys()) {
        // The newline in front ties the key to the start of a line, so a mention in a comment or
        // the tail of a longer key does not count.
        const std::string line = std::string("\n").append(k.key).append(" = ");
        EXPECT_NE(text.find(line), std::string::npos) << k.key << " is not in the file";
    }
    // The struct the steps read is the struct's own defaults.
    const CheckLimits fromFile = toCheckLimits(*file);
    const CheckLimits defaults;
    // Compared exactly: the decimal text in the file must read back as the very double the struct
    // is initialized with.
    for (const LimitKey& k : limitKeys()) EXPECT_EQ(fromFile.*(k.field), defaults.*(k.field)) << k.key;
}

TEST(CheckLimitsFile, ALimitsFileSetsTheFieldsItNames)
{
    const CheckLimits l =
        limitsFrom("noise_rms_max_codes = 1.25\ncounter_freq_tol_pct = 2\nblock_rate_tol_pct = 0.5\n");
    const CheckLimits defaults;
    EXPECT_EQ(l.noiseRmsMaxCodes, 1.25);
    EXPECT_EQ(l.counterFreqTolPct, 2.0);
    EXPECT_EQ(l.blockRateTolPct, 0.5);
    EXPECT_EQ(l.daLevelErrorCodes, defaults.daLevelErrorCodes);
    EXPECT_EQ(l.counterHighMinVolts, defaults.counterHighMinVolts);
}

TEST(CheckLimitsFile, TtlLowAboveHighIsRefused)
{
    kx::Sentence error;
    EXPECT_FALSE(parseLimits("name = t\nversion = 1\ncounter_low_max_volts = 2.5\n", checkLimitsSchema(), &error));
    // The limit it collides with is not in the text, so the message gives that one's origin as the
    // default instead of a line.
    EXPECT_EQ(error.english(), "line 3: \"counter_low_max_volts\" = 2.5 (line 3) is above \"counter_high_min_volts\" = 2.4 "
                     "(the default)");
    // No TTL band reaches the A/D's full scale, nor a low level below its lowest.
    EXPECT_FALSE(parseLimits("name = t\nversion = 1\ncounter_high_min_volts = 5\n", checkLimitsSchema(), &error));
    EXPECT_FALSE(parseLimits("name = t\nversion = 1\ncounter_low_min_volts = 1\n", checkLimitsSchema(), &error));
}

TEST(CheckLimitsFile, TheOptionReadsTheFileWithItsHashAndABadFileIsExit2)
{
    const std::string path = ::testing::TempDir() + "kx4160-check-options-limits.conf";
    // The temporary stream closes at the semicolon, so the text is on disk before the options are
    // parsed.
    std::ofstream(path, std::ios::binary) << "name = line 3\nversion = 2\nnoise_pp_max_codes = 30\n";
    int code = -1;
    auto o = parseCheckOptions({"--limits", path}, &code);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->limits.name, "line 3");
    EXPECT_EQ(o->limits.version, "2");
    EXPECT_EQ(o->limits.file, path);
    // A SHA-256 is 32 bytes, written as 64 hexadecimal digits.
    EXPECT_EQ(o->limits.sha256.size(), 64u);
    EXPECT_EQ(o->settings.limits.noisePpMaxCodes, 30.0);

    // The same path is overwritten; the key now lacks its _codes ending, and an unknown key must
    // refuse the whole file.
    std::ofstream(path, std::ios::binary) << "name = line 3\nversion = 2\nnoise_pp_max = 30\n";
    code = -1;
    EXPECT_FALSE(parseCheckOptions({"--limits", path}, &code));
    EXPECT_EQ(code, 2);
    std::remove(path.c_str());
}

TEST(CheckRunLimits, AFaultIsJudgedByTheLimitsGiven)
{
    const struct Case {
        const char* what;
        const char* fault; // empty: a healthy card
        const char* limits;
        std::set<std::string> failed;
    } cases[] = {
        {"DA0 10 codes off, default limits", "da-offset=0:10", "", {"da0"}},
        {"DA0 10 codes off, level limit loosened to 12", "da-offset=0:10", "da_level_error_codes = 12\n", {}},
        {"healthy card, default limits", "", "", {}},
        {"healthy card, noise limit tightened below its noise", "", "noise_rms_max_codes = 0.2\n", {"noise"}},
        {"healthy card, TTL low level below the 0 V it gives",
         "",
         "counter_low_max_volts = -0.1\n",
         {"counter1", "counter2"}},
    };
    for (const Case& c : cases) {
        sim::SimConfig config = benchConfig();
        if (*c.fault) {
            // Has to stop the test: going on would judge a card without the fault the case is
            // about.
            ASSERT_EQ(sim::parseFault(c.fault, &config.faults), sim::FaultError::None) << c.fault;
        }
        // The whole set is compared, so a further failing step breaks a case as well. An offset of
        // 10 codes fails da0 under the default limit and gives an empty set under 12; one TTL key
        // fails both counters.
        EXPECT_EQ(failedSteps(config, limitsFrom(c.limits)), c.failed) << c.what;
    }
}
