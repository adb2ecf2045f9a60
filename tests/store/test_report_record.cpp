// A run as the store keeps it, made from the check's own run and from its
// JSON report: both give the same record, so that ingest of a bench's
// reports gives the runs its --db would have written.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "check/model/BoardIdentity.h"
#include "check/model/CheckLimitsFile.h"
#include "check/writers/MachineReport.h"
#include "store/RunOfJsonReport.h"
#include "store/RunOfReport.h"
#include "check/base/Uuid.h"
#include "SampleRuns.h"
#include "tests/check/CheckRun.h"

using namespace kx;
using namespace kx::store;

namespace {

// Runs the simulated bench with the given fault, then fills in the head, the identity and the
// stamp, so that the records compared below have these fields set. The start and end are fixed
// texts six seconds apart, not taken from how long the run lasted.
check::CheckReport describedRun(const char* fault)
{
    kx::test::CheckRun run(kx::test::benchConfig(fault));
    check::ReportHead head{"kx4160-check 0.1.0", "sim", 1, {}, "bench-3", "2027-01-04T09:15:02+08:00"};
    // The second name is not ASCII, so the comparison also covers such text on its way through the
    // JSON.
    run.report.describe(head, {"KX-1", "李雷", "F2"}, check::builtInLimits());
    run.report.stamp.uuid = check::newUuid();
    run.report.stamp.endDateTime = "2027-01-04T09:15:08+08:00";
    run.report.stamp.libraries = {{"/opt/kx/PortKit.DLL", std::string(64, 'e')}};
    run.report.stamp.configSha256 = std::string(64, 'f');
    return run.report;
}

// The JSON report rounds a value to nine significant digits.
void expectSameRecord(const StoredRun& json, const StoredRun& model)
{
    // A copy, because each floating-point number is first checked with a tolerance and then
    // overwritten with the model's. What remains is compared exactly by the == at the end.
    StoredRun rounded = json;
    // The sizes are checked first, since the loops index both records by the model's counts.
    ASSERT_EQ(rounded.steps.size(), model.steps.size());
    for (size_t s = 0; s < model.steps.size(); ++s) {
        ASSERT_EQ(rounded.steps[s].measurements.size(), model.steps[s].measurements.size()) << model.steps[s].name;
        for (size_t m = 0; m < model.steps[s].measurements.size(); ++m) {
            StoredMeasurement& j = rounded.steps[s].measurements[m];
            const StoredMeasurement& k = model.steps[s].measurements[m];
            // Both values must be there or both absent. A failed ASSERT in here leaves the lambda,
            // not the function around it.
            const auto near = [&k](const std::optional<double>& a, const std::optional<double>& b) {
                ASSERT_EQ(a.has_value(), b.has_value()) << k.key;
                if (a) {
                    // Relative above 1 and absolute below: a value of 5000 may be off by 5e-5, one
                    // of 0.2 by 1e-8. Rounding to nine digits shifts a value by at most 5e-9 of
                    // itself, half of what is allowed.
                    EXPECT_NEAR(*a, *b, 1e-8 * std::max(1.0, std::fabs(*b))) << k.key;
                }
            };
            near(j.value, k.value);
            near(j.min, k.min);
            near(j.max, k.max);
            j.value = k.value;
            j.min = k.min;
            j.max = k.max;
        }
        // A JSON object's members have no order: the summary's places are known by their names.
        std::vector<SummaryArgument> arguments = model.steps[s].summaryArguments;
        // Both sides are sorted as copies or in place for this one comparison; the model's order
        // is then put back so that the final == does not trip over it.
        std::sort(arguments.begin(), arguments.end());
        std::sort(rounded.steps[s].summaryArguments.begin(), rounded.steps[s].summaryArguments.end());
        EXPECT_EQ(rounded.steps[s].summaryArguments, arguments) << model.steps[s].name;
        rounded.steps[s].summaryArguments = model.steps[s].summaryArguments;
        EXPECT_NEAR(rounded.steps[s].seconds, model.steps[s].seconds, 1e-8 * std::max(1.0, model.steps[s].seconds));
        rounded.steps[s].seconds = model.steps[s].seconds;
    }
    EXPECT_NEAR(rounded.seconds, model.seconds, 1e-6);
    rounded.seconds = model.seconds;
    // If one record has an acquisition and the other has none, nothing is copied here and the
    // final == reports the difference.
    if (rounded.acquisition && model.acquisition) {
        EXPECT_NEAR(rounded.acquisition->longestIntervalSeconds, model.acquisition->longestIntervalSeconds, 1e-8);
        rounded.acquisition->longestIntervalSeconds = model.acquisition->longestIntervalSeconds;
    }
    // By now the tolerated numbers are the model's own, so a difference here lies in a text, a
    // count, a flag or a field that one side lacks.
    EXPECT_EQ(rounded, model);
}

TEST(ReportRecord, TheJsonReportGivesTheRecordTheRunGives)
{
    // A sound card; a digital bit stuck (the digital step fails, on the card);
    // a QueryBuf that fails (the acquisition not judged: ERROR).
    for (const char* fault : {"", "stuck0=04", "querybuf-error=3"}) {
        SCOPED_TRACE(fault);
        // One report feeds both ways. A second call would stamp another uuid, and the records
        // would differ by that alone.
        const check::CheckReport report = describedRun(fault);
        const StoredRun model = storedRunOf(report);
        std::string why;
        const auto json = storedRunOfJsonReport(check::jsonFileReport(report), &why);
        ASSERT_TRUE(json) << why;
        expectSameRecord(*json, model);
        // Checked against the report itself, since two records that agree could still both have
        // lost the uuid or a step.
        EXPECT_EQ(model.uuid, report.stamp.uuid);
        EXPECT_EQ(model.steps.size(), report.steps.size());
    }
}

TEST(ReportRecord, TheRecordHoldsTheStepsSuspectsAndTheAcquisitionsCounts)
{
    const StoredRun sound = storedRunOf(describedRun(""));
    EXPECT_EQ(sound.verdict, "PASS");
    ASSERT_TRUE(sound.acquisition);
    // Without this, an acquisition that expected nothing and received nothing would meet the two
    // checks below.
    EXPECT_GT(sound.acquisition->expectedBlocks, 0);
    EXPECT_EQ(sound.acquisition->receivedBlocks, sound.acquisition->expectedBlocks);
    EXPECT_EQ(sound.acquisition->lostBlocks, 0);
    for (const StoredStep& s : sound.steps) EXPECT_EQ(s.suspect, "") << s.name; // nothing failed

    const StoredRun stuck = storedRunOf(describedRun("stuck0=04"));
    EXPECT_EQ(stuck.verdict, "FAIL");
    EXPECT_EQ(stuck.exitCode, 1);
    // The digital step is the second of the run, hence index 1 throughout.
    EXPECT_EQ(stuck.steps[1].name, "digital");
    EXPECT_EQ(stuck.steps[1].outcome, "FAIL");
    EXPECT_EQ(stuck.steps[1].suspect, "card");
    // The finding apart from its numbers, which the store groups by.
    EXPECT_EQ(stuck.steps[1].summaryFormat, "{patterns} patterns, {mismatches} mismatches");
    // The numbers are kept as text under the names used in the format; put back in, they read "20
    // patterns, 10 mismatches".
    EXPECT_EQ(stuck.steps[1].summaryArguments,
              (std::vector<std::pair<std::string, std::string>>{{"patterns", "20"}, {"mismatches", "10"}}));
    EXPECT_FALSE(stuck.steps[1].details.empty());
}

TEST(ReportRecord, UnitsAreReadOffTheKeys)
{
    // The unit can stand at the end of the key (low_volts), at its start (hz_by_scan_clock) or be
    // the whole key (blocks). blocks_per_second must give blocks/s and not be taken for seconds. A
    // key without a known unit gives the empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"channel1_rms_codes", "codes"}, {"low_volts", "V"},       {"error_pct", "%"},
        {"high_scans", "scans"},         {"expected_hz", "Hz"},    {"hz_by_scan_clock", "Hz"},
        {"longest_interval_seconds", "s"}, {"blocks_per_second", "blocks/s"}, {"expected_blocks", "blocks"},
        {"blocks", "blocks"},            {"rate_ratio", ""},       {"mismatches", ""},
    };
    for (const auto& [key, unit] : cases) EXPECT_EQ(unitOfKey(key), unit) << key;
}

// A bench's report from before runs had uuids: the same bytes, the same
// uuid; its end from its start and its time.
TEST(ReportRecord, AnOldReportGetsAUuidFromItsBytes)
{
    check::CheckReport report = describedRun("");
    // Clears the whole stamp: uuid, end time, libraries and configuration hash.
    report.stamp = {};
    const std::string bytes = check::jsonFileReport(report);
    std::string why;
    const auto first = storedRunOfJsonReport(bytes, &why);
    ASSERT_TRUE(first) << why;
    // The uuid comes from the bytes of the whole report, so the same file read again is the same
    // run, and a report changed by one character would be another.
    EXPECT_EQ(first->uuid, check::contentUuid(bytes));
    EXPECT_EQ(storedRunOfJsonReport(bytes, &why)->uuid, first->uuid);
    const auto seconds = static_cast<int>(std::lround(report.seconds));
    char end[40];
    // The start is at second 02, so a run that rounds to 6 seconds ends at :08. The format carries
    // nothing into the minute, so this holds for runs that round to 57 seconds or less.
    std::snprintf(end, sizeof end, "2027-01-04T09:15:%02d+08:00", 2 + seconds);
    EXPECT_EQ(first->endedAt, end);
}

TEST(ReportRecord, WhatIsNotAReportIsRefusedWithTheReason)
{
    std::string report = check::jsonFileReport(describedRun(""));
    // Gives a copy of the sound report with the first occurrence of from replaced. The EXPECT
    // reports a text that is not there, for otherwise the case would be trying an unchanged
    // report.
    const auto with = [&report](const std::string& from, const std::string& to) {
        std::string changed = report;
        const auto at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? changed : changed.replace(at, from.size(), to);
    };
    struct Case {
        std::string bytes;
        const char* why;
    };
    // The first three fail as JSON, the third because it is cut in half. The next two parse but
    // have another shape. The rest are the sound report with one field spoilt, and the x before
    // the uuid makes it one character too long.
    const Case cases[] = {
        {"", "not JSON"},
        {"serial,verdict\nKX-1,PASS\n", "not JSON"},
        {report.substr(0, report.size() / 2), "not JSON"},
        {"[1, 2, 3]", "not a report"},
        {R"({"tests": 9, "failures": 0})", "not a report"},
        {with("\"verdict\":\"PASS\"", "\"verdict\":\"MAYBE\""), "not a report"},
        {with("\"time\":\"2027-01-04T09:15:02+08:00\"", "\"time\":\"yesterday\""), "yesterday"},
        {with("\"result\":\"PASS\"", "\"result\":\"GOOD\""), "GOOD"},
        {with("\"backend\":\"sim\"", "\"backend\":\"real\""), "real"},
        {with("\"uuid\":\"", "\"uuid\":\"x"), "is not one"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(storedRunOfJsonReport(c.bytes, &why)) << c.bytes.substr(0, 60);
        // Looks for a part of the reason, so its wording may change around the piece that names
        // the trouble.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

} // namespace
