// The history of the channel means: the per-block means and times, the gaps
// of lost blocks, and the bound on the ring over a long run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "acquisition/MeanHistory.h"
#include "tests/acquisition/ScriptedAcq.h"
#include "tests/acquisition/StatsReference.h"

using namespace kx;
using namespace kx::test;

namespace {

constexpr double kBlockSeconds = 0.2; // 200 scans at 1000 scans/s

// A block at one code per channel.
std::vector<int16_t> levels(int c0, int c1, int c2, int c3)
{
    const int codes[] = {c0, c1, c2, c3};
    return blockOf([&](int c, int) { return codes[c]; });
}

MeanHistory started(double blockSeconds = kBlockSeconds)
{
    MeanHistory h;
    h.start(blockSeconds, 4);
    return h;
}

} // namespace

TEST(MeanHistory, EachBlockIsAPointOfItsChannelMeansAtTheBlocksEnd)
{
    const std::vector<std::vector<int16_t>> blocks = {
        levels(2048, 3000, 0, 4095),
        blockOf([](int c, int s) { return 1000 + 7 * s + c; }),    // ramps: the mean is not a code
        blockOf([](int c, int s) { return s % 2 ? 2049 : 2048 + c; }), // halves stay halves
    };
    MeanHistory h = started();
    for (const auto& b : blocks) h.addBlock(b.data(), 200);
    ASSERT_EQ(h.size(), blocks.size());
    for (size_t k = 0; k < blocks.size(); ++k) {
        EXPECT_DOUBLE_EQ(h.at(k).t, static_cast<double>(k + 1) * kBlockSeconds) << "block " << k;
        EXPECT_FALSE(h.at(k).afterGap) << "block " << k;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(h.at(k).volts[static_cast<size_t>(c)], referenceMeanVolts(blocks[k], c), 1e-6)
                << "block " << k << " channel " << c;
    }
    EXPECT_DOUBLE_EQ(h.endTime(), 3 * kBlockSeconds);
}

TEST(MeanHistory, LostBlocksTakeTheirTimeAndBreakTheLine)
{
    const std::vector<int16_t> b = levels(2048, 2048, 2048, 2048);
    MeanHistory h = started();
    for (int i = 0; i < 5; ++i) h.addBlock(b.data(), 200); // 0.2 .. 1.0 s
    h.addLost(3);                                          // 1.2 .. 1.6 s never arrive
    for (int i = 0; i < 4; ++i) h.addBlock(b.data(), 200); // 1.8 .. 2.4 s
    h.addLost(0);                                          // nothing lost: no gap
    h.addBlock(b.data(), 200);                             // 2.6 s

    ASSERT_EQ(h.size(), 10u);
    EXPECT_DOUBLE_EQ(h.at(4).t, 1.0);
    EXPECT_DOUBLE_EQ(h.at(5).t, 1.8);
    EXPECT_TRUE(h.at(5).afterGap);
    EXPECT_FALSE(h.at(6).afterGap);
    EXPECT_FALSE(h.at(9).afterGap);
    EXPECT_NEAR(h.endTime(), 2.6, 1e-12);

    const std::vector<MeanHistory::Run> all = h.runs(0, 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, 0u);
    EXPECT_EQ(all[0].last, 5u);
    EXPECT_EQ(all[1].first, 5u);
    EXPECT_EQ(all[1].last, 10u);

    // A window that starts inside the second run sees that run alone.
    const std::vector<MeanHistory::Run> late = h.runs(2.0, 2.6);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].first, 6u); // 2.0 s is the end of block 7, point 6
    EXPECT_EQ(late[0].last, 10u);

    // A loss at the end leaves the time moving on with nothing drawn.
    h.addLost(2);
    EXPECT_NEAR(h.endTime(), 3.0, 1e-12);
    EXPECT_EQ(h.size(), 10u);
}

TEST(MeanHistory, BlocksAheadOfTheScanClockShareTheTimeOfTheirArrival)
{
    const std::vector<int16_t> b = levels(2048, 2048, 2048, 2048);
    MeanHistory h = started();
    h.beginTick(2, 0.5, false); // on the clock: a block period each
    for (int i = 0; i < 2; ++i) h.addBlock(b.data(), 200);
    EXPECT_DOUBLE_EQ(h.at(1).t, 0.4);
    h.beginTick(8, 1.0, true); // eight by 1.0 s: 0.075 s each
    h.addLost(2);
    for (int i = 0; i < 6; ++i) h.addBlock(b.data(), 200);
    ASSERT_EQ(h.size(), 8u);
    EXPECT_NEAR(h.at(2).t, 0.4 + 3 * 0.075, 1e-12);
    EXPECT_TRUE(h.at(2).afterGap);
    EXPECT_NEAR(h.endTime(), 1.0, 1e-12);
    h.beginTick(1, 1.0, true); // no time left to share: the pace holds
    h.addBlock(b.data(), 200);
    EXPECT_NEAR(h.endTime(), 1.075, 1e-12);
    h.beginTick(1, 2.0, false); // back on the clock
    h.addBlock(b.data(), 200);
    EXPECT_NEAR(h.endTime(), 1.275, 1e-12);
}

TEST(MeanHistory, RingHoldsTheLongestSpanAndNoMoreOverALongRun)
{
    MeanHistory h = started();
    const size_t capacity = static_cast<size_t>(std::ceil(600 / kBlockSeconds)) + 1; // 10 minutes and one block
    ASSERT_EQ(h.capacity(), capacity);
    const size_t bytes = h.memoryBytes();
    EXPECT_LE(bytes, capacity * 32); // a time, four means and a flag: no samples

    // Two hours at 5 blocks a second, with a loss now and then.
    std::vector<int16_t> b = levels(2048, 2048, 2048, 2048);
    int64_t blocks = 0;
    for (int i = 0; i < 2 * 3600 * 5; ++i) {
        if (i % 1000 == 500) {
            h.addLost(4);
            blocks += 4;
        }
        b[0] = static_cast<int16_t>(i % 4096); // channel 1 of scan 0 numbers the block
        h.addBlock(b.data(), 200);
        ++blocks;
        ASSERT_LE(h.size(), capacity) << "block " << i;
    }
    EXPECT_EQ(h.size(), capacity);
    EXPECT_EQ(h.memoryBytes(), bytes);
    const double end = static_cast<double>(blocks) * kBlockSeconds;
    EXPECT_NEAR(h.endTime(), end, 1e-6);
    EXPECT_NEAR(h.at(h.size() - 1).t, end, 1e-6);
    EXPECT_LE(h.at(0).t, end - 600 + 1e-6); // the ring still reaches back 10 minutes
    for (size_t i = 1; i < h.size(); ++i) ASSERT_LT(h.at(i - 1).t, h.at(i).t) << "point " << i;

    // The last 10 s are the last 50 points, found by time after the ring wrapped.
    const size_t first = h.firstAtOrAfter(end - 10 + 1e-9);
    EXPECT_EQ(h.size() - first, 50u);
}

TEST(MeanHistory, StartSizesTheRingForTheBlockRateAndBeginsAgain)
{
    const struct {
        double blockSeconds;
        size_t capacity;
    } cases[] = {
        {0.2, 3001},                       // the program's 200 scans at 1000 scans/s
        {1.0, 601},
        {0.001, MeanHistory::kMaxPoints}, // a rate that would need more is bounded
        {0.0, 0},                         // no rate: nothing is kept
        {-1.0, 0},
        {INFINITY, 0},
    };
    const std::vector<int16_t> b = levels(3000, 3000, 3000, 3000);
    for (const auto& c : cases) {
        MeanHistory h = started(5.0);
        h.addBlock(b.data(), 200);
        h.start(c.blockSeconds, 4);
        EXPECT_EQ(h.capacity(), c.capacity) << c.blockSeconds;
        EXPECT_EQ(h.size(), 0u) << c.blockSeconds;
        EXPECT_EQ(h.endTime(), 0.0) << c.blockSeconds;
        h.addLost(2);
        h.addBlock(b.data(), 200);
        EXPECT_EQ(h.size(), c.capacity > 0 ? 1u : 0u) << c.blockSeconds;
    }
}

TEST(MeanHistory, ClearForgetsTheRunButKeepsItsRate)
{
    const std::vector<int16_t> b = levels(3000, 3000, 3000, 3000);
    MeanHistory h = started();
    h.addBlock(b.data(), 200);
    h.addLost(5);
    h.clear();
    EXPECT_EQ(h.size(), 0u);
    EXPECT_EQ(h.endTime(), 0.0);
    h.addBlock(b.data(), 200);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_DOUBLE_EQ(h.at(0).t, kBlockSeconds);
    EXPECT_FALSE(h.at(0).afterGap); // the loss before clearing belongs to the old run
}

TEST(MeanHistory, KeepsTheFirstFourOfMoreChannels)
{
    MeanHistory h;
    h.start(0.1, 6);
    EXPECT_EQ(h.channels(), 4);
    std::vector<int16_t> b(6 * 100);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<int16_t>(1000 * (i % 6));
    h.addBlock(b.data(), 100);
    ASSERT_EQ(h.size(), 1u);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(h.at(0).volts[static_cast<size_t>(c)], referenceVoltsOf(1000.0 * c), 1e-6) << c;
}
