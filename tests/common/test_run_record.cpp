// The run record of an acquisition: what the scan clock owed, what came,
// what the driver overwrote, the card's block sequence, the block rate and
// the worst tick.
#include <gtest/gtest.h>

#include "common/RunRecord.h"

using namespace kx;

namespace {

// The program's run: 1000 scans/s in blocks of 200 (5 blocks a second) into
// 10 driver buffers, started at t = 100 s.
RunRecord startedRun()
{
    RunRecord r;
    r.start(100.0, 1000, 200, 10);
    return r;
}

} // namespace

TEST(RunRecord, SteadyTicksReceiveWhatTheClockOwes)
{
    RunRecord r = startedRun();
    for (int k = 1; k <= 10; ++k) r.tick(100.0 + 0.5 * k, k % 2 ? 2 : 3); // 2.5 blocks a tick on average
    EXPECT_EQ(r.ticks(), 10);
    EXPECT_DOUBLE_EQ(r.elapsed(), 5.0);
    EXPECT_EQ(r.expected(), 25);
    EXPECT_EQ(r.received(), 25);
    EXPECT_EQ(r.lost(), 0);
    EXPECT_EQ(r.sequence(), 25);
    EXPECT_DOUBLE_EQ(r.blockRate(), 5.0);
    EXPECT_EQ(r.largestWaiting(), 3);
    EXPECT_DOUBLE_EQ(r.longestInterval(), 0.5);
}

TEST(RunRecord, AStalledTickShowsItsIntervalItsBacklogAndTheOverwrittenBlocks)
{
    RunRecord r = startedRun();
    r.tick(100.5, 2);
    r.tick(101.0, 3);
    // The window hung for 3 s: 15 blocks came due into 10 buffers.
    r.tick(104.0, 15);
    r.tick(104.5, 2);
    EXPECT_EQ(r.expected(), 22); // 4.5 s x 5 blocks/s, whole blocks
    EXPECT_EQ(r.received(), 17); // of the 15, only the 10 in the buffers are distinct
    EXPECT_EQ(r.lost(), 5);
    EXPECT_EQ(r.sequence(), 22); // the repeats that stand in for the lost count as neither
    EXPECT_DOUBLE_EQ(r.blockRate(), 17 / 4.5);
    EXPECT_EQ(r.largestWaiting(), 15);
    EXPECT_DOUBLE_EQ(r.longestInterval(), 3.0);
}

TEST(RunRecord, CountsTheWaitBeforeTheFirstTickAndIgnoresNegativeCounts)
{
    const struct Case {
        const char* what;
        double firstTick;
        int16_t waiting;
        int64_t received;
        int largest;
        double interval;
    } cases[] = {
        {"late first tick", 102.0, 10, 10, 10, 2.0},
        {"a driver fault", 100.5, -3, 0, 0, 0.5},
        {"nothing yet", 100.1, 0, 0, 0, 0.1},
    };
    for (const Case& c : cases) {
        RunRecord r = startedRun();
        r.tick(c.firstTick, c.waiting);
        EXPECT_EQ(r.received(), c.received) << c.what;
        EXPECT_EQ(r.lost(), 0) << c.what;
        EXPECT_EQ(r.largestWaiting(), c.largest) << c.what;
        EXPECT_NEAR(r.longestInterval(), c.interval, 1e-12) << c.what;
    }
}

TEST(RunRecord, ANewStartForgetsTheLastRun)
{
    RunRecord r = startedRun();
    r.tick(103.0, 14);
    r.start(200.0, 1000, 200, 10);
    EXPECT_EQ(r.ticks(), 0);
    EXPECT_EQ(r.received(), 0);
    EXPECT_EQ(r.lost(), 0);
    EXPECT_EQ(r.sequence(), 0);
    EXPECT_EQ(r.blockRate(), 0.0); // no time yet: no rate rather than infinity
    EXPECT_EQ(r.largestWaiting(), 0);
    EXPECT_EQ(r.longestInterval(), 0.0);
    EXPECT_EQ(r.expected(), 0);
    r.tick(200.4, 2); // 0.4 s: two blocks complete at 0.2 s and 0.4 s
    EXPECT_EQ(r.expected(), 2);
}

TEST(ClockVerdict, BlocksBeyondABlockOfTimingAndTheRateToleranceAreMissingOrExtra)
{
    const struct Case {
        const char* what;
        int64_t due, seen;
        double tolerance;
        bool off;
        int64_t missing, extra;
        double ratio;
    } cases[] = {
        {"on the clock", 25, 25, 0, false, 0, 0, 1.0},
        {"a notice one block late", 25, 24, 0, false, 0, 0, 0.96},
        {"the clock read a block early", 25, 26, 0, false, 0, 0, 1.04},
        {"three never came: two beyond the timing", 25, 22, 0, true, 2, 0, 0.88},
        {"two too many: one beyond the timing", 25, 27, 0, true, 0, 1, 1.08},
        {"a scan clock four times fast", 97, 389, 0, true, 0, 291, 389.0 / 97},
        {"nothing due, nothing seen", 0, 0, 0, false, 0, 0, 0.0},
        {"blocks before any was due", 0, 2, 0, true, 0, 1, 0.0},
        // A rate fit's 1 % of 500 blocks widens the allowance to 6 blocks.
        {"1 % fit, within", 500, 494, 0.01, false, 0, 0, 0.988},
        {"1 % fit, one beyond", 500, 493, 0.01, true, 1, 0, 0.986},
        {"1 % fit, fast", 500, 507, 0.01, true, 0, 1, 1.014},
        // A fractional allowance of 2.5 blocks: 3 short is beyond it, by the 1 whole block past 2.
        {"fractional allowance", 100, 97, 0.015, true, 1, 0, 0.97},
        {"within a fractional allowance", 100, 98, 0.015, false, 0, 0, 0.98},
        {"a negative tolerance is none", 25, 22, -0.5, true, 2, 0, 0.88},
    };
    for (const Case& c : cases) {
        const ClockVerdict v = clockVerdict(c.due, c.seen, c.tolerance);
        EXPECT_EQ(v.offClock, c.off) << c.what;
        EXPECT_EQ(v.missing, c.missing) << c.what;
        EXPECT_EQ(v.extra, c.extra) << c.what;
        EXPECT_DOUBLE_EQ(v.ratio, c.ratio) << c.what;
    }
}

TEST(RunRecord, BlocksTheClockSaysWereDueAndNeverCameCountAsLostAndStaySo)
{
    RunRecord r = startedRun();
    const struct {
        double at;
        int16_t waiting;
        int64_t tickLost, missing, sequence;
        bool off;
    } ticks[] = {
        {101.0, 5, 0, 0, 5, false},
        {102.0, 4, 0, 0, 9, false},  // one short: within a block of timing
        {103.0, 4, 1, 1, 14, true},  // two short: one beyond the timing is missing
        {104.0, 5, 0, 1, 19, true},  // no more missing: nothing more lost
        {105.0, 4, 1, 2, 24, true},
        {106.0, 7, 0, 2, 31, false}, // two late ones came after all: a loss told stays told
    };
    for (const auto& t : ticks) {
        const RunRecord::TickBlocks got = r.tick(t.at, t.waiting);
        EXPECT_EQ(got.received, t.waiting) << "at " << t.at;
        EXPECT_EQ(got.lost, t.tickLost) << "at " << t.at;
        EXPECT_EQ(r.missing(), t.missing) << "at " << t.at;
        EXPECT_EQ(r.sequence(), t.sequence) << "at " << t.at;
        EXPECT_EQ(r.clock().offClock, t.off) << "at " << t.at;
    }
    EXPECT_EQ(r.lost(), 0); // the driver overwrote none
    EXPECT_EQ(r.totalLost(), 2);

    // Overwritten blocks were seen: they count once, as lost, not as missing besides.
    r.start(200.0, 1000, 200, 10);
    const RunRecord::TickBlocks lap = r.tick(203.0, 15);
    EXPECT_EQ(lap.received, 10);
    EXPECT_EQ(lap.lost, 5);
    EXPECT_EQ(r.missing(), 0);
    EXPECT_EQ(r.totalLost(), 5);
}
