// kx4160-check on a production bench: the reports of real runs against the
// simulated card, and the run record of the acquisition after a stall.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "check/model/CheckLimitsFile.h"
#include "check/run/CardChecker.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"
#include "driver/sim/SimDriver.h"
#include "tests/check/CheckRun.h"
#include "tests/check/SentenceOutput.h"

using namespace kx;
using namespace kx::check;
using namespace kx::test;

namespace {

// A run on the bench, described for the station's reports.
struct BenchRun : CheckRun {
    explicit BenchRun(const char* fault = "", double stallAfterOneSecond = 0)
        : CheckRun(benchConfig(fault), CheckSettings{}, stallAfterOneSecond)
    {
        report.describe({"kx4160-check 0.1.0", "sim", 0, {}, "bench-3", "2026-12-22T18:05:09+01:00"},
                        {"KX-1", "Lee", "F2"}, builtInLimits());
    }
};

// The steps of a JUnit report that failed on a limit, with their messages.
std::vector<std::pair<std::string, std::string>> limitFailures(const std::string& junit)
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::string caseTag = "<testcase name=\"", failureTag = "<failure message=\"";
    for (size_t at = junit.find(caseTag); at != std::string::npos; at = junit.find(caseTag, at + 1)) {
        const size_t nameStart = at + caseTag.size();
        const std::string name = junit.substr(nameStart, junit.find('"', nameStart) - nameStart);
        const size_t next = junit.find(caseTag, nameStart);
        const size_t failure = junit.find(failureTag, nameStart);
        if (failure == std::string::npos || failure > next) continue;
        const size_t messageStart = failure + failureTag.size();
        const size_t messageEnd = junit.find('"', messageStart);
        const std::string limitType = "\" type=\"limit\"";
        if (junit.compare(messageEnd, limitType.size(), limitType) == 0)
            out.emplace_back(name, junit.substr(messageStart, messageEnd - messageStart));
    }
    return out;
}

// "a = 1.5, limit <= 1.000; b = -2, limit ..." as its names and values.
std::vector<std::pair<std::string, std::string>> namedValues(const std::string& message)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t at = 0; at < message.size();) {
        size_t end = message.find("; ", at);
        if (end == std::string::npos) end = message.size();
        const std::string item = message.substr(at, end - at);
        const size_t eq = item.find(" = ");
        const size_t limit = item.find(", limit ");
        if (eq != std::string::npos && limit != std::string::npos)
            out.emplace_back(item.substr(0, eq), item.substr(eq + 3, limit - eq - 3));
        at = end + 2;
    }
    return out;
}

} // namespace

TEST(BenchReports, TheJsonFileHoldsEveryMemberOfTheJsonOutputAndTheBenchsOwn)
{
    for (const char* fault : {"", "da-offset=0:10"}) {
        const BenchRun b(fault);
        const nlohmann::json out = nlohmann::json::parse(jsonReport(b.report));
        const nlohmann::json file = nlohmann::json::parse(jsonFileReport(b.report));
        for (const auto& [key, value] : out.items()) {
            ASSERT_TRUE(file.contains(key)) << key;
            if (key != "steps") {
                EXPECT_EQ(file[key], value) << key;
                continue;
            }
            ASSERT_EQ(file["steps"].size(), value.size());
            for (size_t i = 0; i < value.size(); ++i)
                for (const auto& [member, v] : value[i].items()) EXPECT_EQ(file["steps"][i][member], v) << member;
        }
        EXPECT_EQ(file["verdict"], *fault ? "FAIL" : "PASS") << fault;
        EXPECT_EQ(file["identity"]["serial"], "KX-1");
        EXPECT_EQ(file["limits"]["name"], "KX4160 default limits");
        EXPECT_EQ(file["card"], 1);
        EXPECT_EQ(file["base"], "E000");
        // In JUnit the steps that share a part of the run share its time.
        double walk = 0;
        for (const StepResult& s : b.report.steps)
            if (std::string_view(s.phase()) == "walk") walk += b.report.stepSeconds(s);
        EXPECT_NEAR(walk, file["seconds"]["walk"].get<double>(), 1e-9);
    }
}

TEST(BenchReports, AFailingFigureCarriesItsLimitsIntoTheReports)
{
    const BenchRun b("da-offset=0:10");
    const StepResult* da0 = b.step("da0");
    ASSERT_TRUE(da0);
    EXPECT_EQ(da0->outcome, Outcome::Fail);
    const Measurement* worst = nullptr;
    for (const Measurement& m : da0->measurements)
        if (m.name == "worst_level_error_codes") worst = &m;
    ASSERT_TRUE(worst);
    EXPECT_EQ(worst->min, -3.0);
    EXPECT_EQ(worst->max, 3.0);
    EXPECT_FALSE(worst->within()) << worst->value;

    // The station reads the limits from the failure's message: the value
    // with the range it left, as the text report rounds them.
    const std::string junit = junitReport(b.report, kx::Language::English);
    const auto failures = limitFailures(junit);
    ASSERT_EQ(failures.size(), 1u) << junit;
    EXPECT_EQ(failures[0].first, "da0");
    char expected[96];
    std::snprintf(expected, sizeof expected, "worst_level_error_codes = %.3f, limit -3.000..3.000", worst->value);
    EXPECT_NE(failures[0].second.find(expected), std::string::npos) << failures[0].second;
    EXPECT_EQ(b.report.failedSteps(), (std::vector<std::string>{"da0"}));
}

TEST(RunRecordOfTheCheck, AHealthyRunReceivesWhatTheScanClockOwes)
{
    const BenchRun b;
    EXPECT_EQ(b.step("acquisition")->outcome, Outcome::Pass) << b.step("acquisition")->summary;
    EXPECT_NEAR(b.measurement("acquisition", "expected_blocks"), CheckSettings{}.durationSeconds * 5, 1);
    EXPECT_NEAR(b.measurement("acquisition", "blocks"), b.measurement("acquisition", "expected_blocks"), 1);
    EXPECT_EQ(b.measurement("acquisition", "lost"), 0);
    EXPECT_LE(b.measurement("acquisition", "largest_waiting_blocks"), 1);
    EXPECT_LT(b.measurement("acquisition", "longest_interval_seconds"), 0.01);
    EXPECT_NE(b.step("acquisition")->summary.english().find("run record: "), std::string::npos);
}

TEST(RunRecordOfTheCheck, AStallShowsItsIntervalItsBacklogAndTheLostBlocks)
{
    // Three seconds without a poll: 15 blocks come due into 10 buffers.
    const BenchRun b("", 3.0);
    ASSERT_NE(b.step("acquisition"), nullptr);
    const StepResult& a = *b.step("acquisition");
    EXPECT_EQ(a.outcome, Outcome::Fail);
    EXPECT_NEAR(b.measurement("acquisition", "longest_interval_seconds"), 3.0, 1e-9);
    EXPECT_GE(b.measurement("acquisition", "largest_waiting_blocks"), 15);
    EXPECT_LE(b.measurement("acquisition", "largest_waiting_blocks"), 16);
    EXPECT_GE(b.measurement("acquisition", "lost"), 5);
    // Every block the clock owed was either received or lost.
    EXPECT_NEAR(b.measurement("acquisition", "blocks") + b.measurement("acquisition", "lost"),
                b.measurement("acquisition", "expected_blocks"), 1);
    bool named = false;
    for (const std::string& d : inEach(a.details, Language::English))
        named = named || d.find("the ring lapped during the acquisition: 5 blocks overwritten") != std::string::npos;
    EXPECT_TRUE(named) << textReport(b.report, kx::Language::English);
}

TEST(RunRecordOfTheCheck, BlocksTheDriverDropsWithoutAWordCountAsLost)
{
    // Lost as the acquisition window counts it: what the scan clock owed and
    // never came counts, not only what the driver says it overwrote.
    for (const char* fault : {"drop-every=3", "drop-every=5"}) {
        const BenchRun b(fault);
        const StepResult* a = b.step("acquisition");
        ASSERT_NE(a, nullptr) << fault;
        EXPECT_EQ(a->outcome, Outcome::Fail) << fault;
        const double lost = b.measurement("acquisition", "lost");
        EXPECT_GE(lost, 1) << fault << "\n" << a->summary.english();
        // Every block the clock owed was received or lost, but for the block
        // allowed for timing.
        EXPECT_NEAR(b.measurement("acquisition", "blocks") + lost, b.measurement("acquisition", "expected_blocks"), 1)
            << fault;
        const std::string said = std::to_string(static_cast<long>(lost)) + " lost";
        EXPECT_NE(a->summary.english().find("%), " + said), std::string::npos) << fault << "\n" << a->summary.english();
        EXPECT_NE(a->summary.english().find("received, " + said), std::string::npos) << fault << "\n" << a->summary.english();
    }
}

TEST(BenchReports, JunitMessagesRoundTheirValuesAsTheTextDoes)
{
    // Each value a <failure> names outside its limits is written with the
    // digits the text report gives it: the same figure reads the same in both.
    // (Two shorted bits are one line of the text, which gives one bit's step:
    // no case here.)
    const struct {
        const char* fault;
        double noiseCodes;
        std::set<std::string> notInText; // judged, but one cause's line leaves them out
    } cases[] = {
        {"da-offset=0:9", 1.0, {}},
        {"da-gain=1:0.01", 1.0, {}},
        {"da-stuck0=1:010", 1.0, {"error_at_000_codes"}}, // the fitted line's, shown only with its gain
        {"crosstalk=1:2:0.05", 1.0, {}},
        {"stuck0=04", 1.0, {}},
        {"drop-every=3", 1.0, {}},
        {"", 6.0, {}},
    };
    for (const auto& c : cases) {
        sim::SimConfig config = benchConfig(c.fault);
        config.noiseCodes = c.noiseCodes;
        CheckRun run(config);
        run.report.describe({}, {"KX-1", "Lee", "F2"}, builtInLimits());
        int named = 0;
        for (const auto& [step, message] : limitFailures(junitReport(run.report, kx::Language::English))) {
            const std::string words = run.wordsOf(step);
            for (const auto& [name, shown] : namedValues(message)) {
                if (c.notInText.count(name)) continue;
                ++named;
                // The text gives a sign where JUnit does not.
                const std::string digits = shown.substr(shown.front() == '-' ? 1 : 0);
                EXPECT_NE(words.find(digits), std::string::npos)
                    << c.fault << ": " << name << " = " << shown << " in JUnit, not in the text:\n" << words;
            }
        }
        EXPECT_GT(named, 0) << c.fault << ": no value outside its limits";
    }
}
