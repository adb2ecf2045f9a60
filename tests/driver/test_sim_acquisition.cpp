// The simulated acquisition driver as the acquisition window calls it: blocks
// completed by elapsed time on a hand-advanced clock, the driver's ring and a
// lapped reader, stop and restart, refused calls.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "SimRig.h"
#include "driver/CardOps.h"
#include "driver/sim/TestPattern.h"

using namespace kx;
using namespace kx::sim;
using kx::test::SimRig;

namespace {

SimConfig patterned()
{
    SimConfig c;
    c.testPattern = true;
    return c;
}

// The block number the next waiting block carries (-1 for a damaged block).
int64_t takeNumber(SimRig& rig, int chans = 4, int scans = 200)
{
    const auto block = rig.take(chans * scans);
    return testPatternBlockNumber(block.data(), chans, scans).value_or(-1);
}

} // namespace

TEST(SimAcquisition, BlocksCompleteByElapsedTimeAtTheScanRate)
{
    SimRig rig; // 1000 scans/s, 200 scans a block: 5 blocks/s
    ASSERT_EQ(rig.start(), 0);
    const struct {
        double t;
        int waiting;
    } cases[] = {{0.0, 0}, {0.1, 0}, {0.199, 0}, {0.2, 1}, {0.3, 1}, {0.6, 3}, {1.0, 5}, {1.9999, 9}, {2.0, 10}};
    for (const auto& c : cases) {
        rig.clock.set(c.t);
        EXPECT_EQ(rig.d.acq.QueryBuf(), c.waiting) << "t = " << c.t;
    }

    SimRig stepped; // the same in 0.1 s steps: the sum of decimal steps does not lose a block
    stepped.start();
    for (int i = 1; i <= 20; ++i) {
        stepped.clock.advance(0.1);
        EXPECT_EQ(stepped.d.acq.QueryBuf(), i / 2) << "after " << i << " steps";
    }
}

TEST(SimAcquisition, TakingABlockCopiesItIntoElementsOneToNAndNothingElse)
{
    const struct {
        int chans;
        int scans;
    } layouts[] = {{4, 200}, {1, 800}, {2, 50}, {3, 7}, {1, 1}};
    for (const auto& l : layouts) {
        SimRig rig(patterned());
        ASSERT_EQ(rig.start(10, l.scans, l.chans), 0);
        rig.clock.set(3.0 * l.scans / 1000.0); // three blocks
        ASSERT_EQ(rig.d.acq.QueryBuf(), 3);
        for (int64_t expected = 0; expected < 3; ++expected) {
            std::array<int16_t, kBlockBufElements> buf;
            buf.fill(-7);
            EXPECT_EQ(rig.d.acq.ADResult(buf.data()), 0);
            const int n = l.chans * l.scans;
            EXPECT_EQ(testPatternBlockNumber(buf.data() + 1, l.chans, l.scans), expected) << l.chans << "x" << l.scans;
            EXPECT_EQ(buf[0], -7);
            for (size_t i = static_cast<size_t>(n) + 1; i < buf.size(); ++i)
                ASSERT_EQ(buf[i], -7) << l.chans << "x" << l.scans << " element " << i;
        }
        EXPECT_EQ(rig.d.acq.QueryBuf(), 0);
    }
}

TEST(SimAcquisition, NothingWaitingLeavesTheArrayUntouched)
{
    SimRig rig;
    std::array<int16_t, kBlockBufElements> buf;
    buf.fill(0x1234);
    const auto untouched = buf;

    EXPECT_NE(rig.d.acq.ADResult(buf.data()), 0); // never started
    rig.start();
    EXPECT_NE(rig.d.acq.ADResult(buf.data()), 0); // started, no block yet
    rig.clock.set(0.2);
    rig.take();
    EXPECT_NE(rig.d.acq.ADResult(buf.data()), 0); // drained
    EXPECT_EQ(buf, untouched);
    EXPECT_NE(rig.d.acq.ADResult(nullptr), 0);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 0);
}

TEST(SimAcquisition, ALappedReaderGetsTheSurvivorsInOrderThenTheNewestForEachOverwrittenBlock)
{
    SimRig rig(patterned());
    rig.start(); // 10 buffers
    rig.clock.set(2.4);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 12); // more than the ring: the program's loss warning
    // Blocks 10 and 11 overwrote the buffers of blocks 0 and 1: the twelve
    // calls give 2..11, then 11 twice, so the count's last block is the newest.
    const std::vector<int64_t> expected = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11};
    std::vector<int64_t> seen;
    for (int i = 0; i < 12; ++i) seen.push_back(takeNumber(rig));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 0);
    rig.clock.set(2.6);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 1);
    EXPECT_EQ(takeNumber(rig), 12); // the reader caught up
}

TEST(SimAcquisition, StopEndsTheBlocksAndKeepsThoseCompleted)
{
    SimRig rig(patterned());
    EXPECT_EQ(rig.d.acq.StopIntr(), 0); // without a start
    EXPECT_EQ(rig.d.acq.StopIntr(), 0);
    rig.start();
    rig.clock.set(0.5); // two blocks and half a third
    EXPECT_EQ(rig.d.acq.StopIntr(), 0);
    EXPECT_EQ(rig.d.acq.StopIntr(), 0); // twice in a row
    rig.clock.set(10.0);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 2);
    EXPECT_EQ(takeNumber(rig), 0);
    EXPECT_EQ(takeNumber(rig), 1);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 0);
    EXPECT_FALSE(rig.card().acquisition().running());
}

TEST(SimAcquisition, StartingAgainClearsTheRingAndRestartsTheTime)
{
    SimRig rig(patterned());
    rig.start();
    rig.clock.set(0.7);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 3);
    EXPECT_EQ(rig.start(), 0); // while running
    EXPECT_EQ(rig.d.acq.QueryBuf(), 0);
    rig.clock.set(0.85);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 0); // blocks count from the new start
    rig.clock.set(0.9);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 1);
    EXPECT_EQ(takeNumber(rig), 0);

    rig.d.acq.StopIntr(); // and after a stop, with another layout
    EXPECT_EQ(rig.start(3, 100, 2, 1000), 0);
    rig.clock.advance(0.35);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 3);
    EXPECT_EQ(takeNumber(rig, 2, 100), 0);
}

TEST(SimAcquisition, StartIsRefusedBeforeInitialAndWithArgumentsOutOfRange)
{
    {
        SimRig rig;
        EXPECT_NE(card::startIntr(rig.d.acq), 0); // no Initial yet
        rig.clock.set(5.0);
        EXPECT_EQ(rig.d.acq.QueryBuf(), 0);
        EXPECT_EQ(card::initial(rig.d.acq), 0);
        EXPECT_EQ(rig.card().acquisition().initialArgs(), (std::array<int32_t, 4>{0x140, 5, 0, 0}));
        EXPECT_EQ(card::startIntr(rig.d.acq), 0);
    }
    const struct {
        int bufs, scans, chans, rate;
    } refused[] = {{0, 200, 4, 1000}, {-1, 200, 4, 1000}, {10, 0, 4, 1000}, {10, -200, 4, 1000},
                   {10, 200, 0, 1000}, {10, 200, 5, 1000}, {10, 200, -4, 1000}, {10, 201, 4, 1000},
                   {10, 801, 1, 1000}, {10, 267, 3, 1000}, {10, 200, 4, 0},    {10, 200, 4, -1000}};
    for (const auto& r : refused) {
        SimRig rig(patterned());
        rig.start(); // running: a refused start leaves it as it was
        rig.clock.set(0.4);
        ASSERT_EQ(rig.d.acq.QueryBuf(), 2);
        EXPECT_NE(rig.d.acq.StartIntr(static_cast<int16_t>(r.bufs), r.scans, 0, static_cast<int16_t>(r.chans), r.rate, 0, 1), 0)
            << r.bufs << " " << r.scans << " " << r.chans << " " << r.rate;
        rig.clock.set(0.6);
        EXPECT_EQ(rig.d.acq.QueryBuf(), 3) << r.bufs << " " << r.scans << " " << r.chans << " " << r.rate;
        EXPECT_EQ(takeNumber(rig), 0);
    }
    for (const auto& ok : {std::array{1, 1, 1, 1}, std::array{10, 800, 1, 1000}, std::array{10, 266, 3, 1000},
                           std::array{32767, 200, 4, 1000}}) {
        SimRig rig;
        EXPECT_EQ(rig.start(ok[0], ok[1], ok[2], ok[3]), 0) << ok[0] << " " << ok[1] << " " << ok[2] << " " << ok[3];
    }
}

TEST(SimAcquisition, ConfiguredScanRateOverridesTheOneAskedFor)
{
    SimConfig c;
    c.scanRate = 2000.0;
    SimRig rig(c);
    ASSERT_EQ(rig.start(10, 200, 4, 1000), 0);
    EXPECT_EQ(rig.card().acquisition().scanRate(), 2000.0);
    rig.clock.set(1.0);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 10);
    EXPECT_EQ(rig.start(10, 200, 4, 0), 0); // the fifth argument no longer matters
}

TEST(SimAcquisition, HugeClockJumpCountsExactlyAndKeepsTheNewestBlocks)
{
    const struct {
        double t;
        int dropEvery;
        int64_t completed;
        int64_t delivered;
    } cases[] = {
        {3.0 * 3600.0, 0, 54'000, 54'000},              // three hours
        {1.0e6, 0, 5'000'000, 5'000'000},               // eleven days
        {1.0e6 + 0.3, 7, 5'000'001, 5'000'001 - 714'285}, // with the driver losing every 7th block
    };
    for (const auto& c : cases) {
        SimConfig cfg = patterned();
        cfg.faults.dropEveryNthBlock = c.dropEvery;
        SimRig rig(cfg);
        rig.start();
        rig.clock.set(0.4); // a little data before the jump
        EXPECT_EQ(rig.d.acq.QueryBuf(), 2);
        rig.clock.set(c.t);
        EXPECT_EQ(rig.d.acq.QueryBuf(), 32767) << "saturated at t = " << c.t;
        EXPECT_EQ(rig.card().acquisition().completedBlocks(), c.completed) << "t = " << c.t;
        EXPECT_EQ(rig.card().acquisition().deliveredBlocks(), c.delivered) << "t = " << c.t;
        // The ten buffers hold the ten newest delivered blocks: the reader gets them oldest first.
        for (int64_t k = 0; k < 10; ++k) {
            const int64_t b = takeNumber(rig);
            ASSERT_GE(b, 0) << "intact block expected, t = " << c.t;
            const int64_t d = c.dropEvery > 0 ? b - b / c.dropEvery : b; // its place among delivered blocks
            EXPECT_EQ(d, c.delivered - 10 + k) << "t = " << c.t;
        }
        rig.clock.advance(0.2); // and it goes on from there
        EXPECT_EQ(rig.d.acq.QueryBuf(), 32767);
        EXPECT_EQ(rig.card().acquisition().completedBlocks(), c.completed + 1);
    }
}

TEST(SimAcquisition, SamplesDoNotDependOnHowOftenTheDriverIsAsked)
{
    SimRig often;
    SimRig once;
    often.start();
    once.start();
    for (int i = 0; i < 100; ++i) {
        often.clock.advance(0.013);
        often.d.acq.QueryBuf();
    }
    once.clock.set(often.clock.now());
    ASSERT_EQ(often.d.acq.QueryBuf(), 6);
    ASSERT_EQ(once.d.acq.QueryBuf(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(often.take(), once.take()) << "block " << i;

    SimConfig other;
    other.seed = 2;
    SimRig reseeded(other);
    SimRig again;
    reseeded.start();
    again.start();
    reseeded.clock.set(0.2);
    again.clock.set(0.2);
    EXPECT_NE(reseeded.take(), again.take()); // the noise follows the seed
}

TEST(SimAcquisition, WithoutACardTheDriverRefusesButStopsSafely)
{
    SimConfig none;
    none.cards.clear();
    SimRig rig(none);
    std::array<int16_t, kBlockBufElements> buf{};
    EXPECT_NE(card::initial(rig.d.acq), 0);
    EXPECT_NE(card::startIntr(rig.d.acq), 0);
    EXPECT_EQ(rig.d.acq.QueryBuf(), 0);
    EXPECT_NE(rig.d.acq.ADResult(buf.data()), 0);
    EXPECT_EQ(rig.d.acq.StopIntr(), 0);
}

TEST(SimAcquisition, ALateDriverCountsEachBlockItsDelayAfterTheCardCompletedItAndHandsOverTheRightOne)
{
    const struct {
        const char* fault;
        double t;
        int waiting; // blocks completed every 0.2 s
    } cases[] = {
        {"notice-delay=50:50", 0.2, 0},    {"notice-delay=50:50", 0.249, 0}, {"notice-delay=50:50", 0.25, 1},
        {"notice-delay=50:50", 1.05, 5},   {"notice-delay=1500:1500", 1.6, 0}, {"notice-delay=1500:1500", 1.7, 1},
        {"notice-delay=1500:1500", 2.75, 6}, {"notice-delay=0:30", 0.2, 0},  {"notice-delay=0:30", 2.03, 10},
    };
    for (const auto& c : cases) {
        SimConfig config = patterned();
        ASSERT_EQ(parseFault(c.fault, &config.faults), FaultError::None);
        SimRig rig(config);
        ASSERT_EQ(rig.start(), 0);
        rig.clock.set(c.t);
        EXPECT_EQ(rig.d.acq.QueryBuf(), c.waiting) << c.fault << " at " << c.t;
        // Late, but whole and in order.
        for (int64_t expected = 0; expected < c.waiting; ++expected)
            EXPECT_EQ(takeNumber(rig), expected) << c.fault << " at " << c.t;
    }
}

TEST(SimAcquisition, ASlowADResultTakesItsTimeOnTheClock)
{
    SimConfig config = patterned();
    ASSERT_EQ(parseFault("adresult-delay=15", &config.faults), FaultError::None);
    SimRig rig(config);
    ASSERT_EQ(rig.start(), 0);
    rig.clock.set(0.4);
    ASSERT_EQ(rig.d.acq.QueryBuf(), 2);
    EXPECT_EQ(takeNumber(rig), 0);
    EXPECT_DOUBLE_EQ(rig.clock.now(), 0.415);
    EXPECT_EQ(takeNumber(rig), 1);
    EXPECT_DOUBLE_EQ(rig.clock.now(), 0.43);
}
