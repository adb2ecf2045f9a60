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
