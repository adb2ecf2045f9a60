// The test-pattern mode: every block read from the driver tells which block
// it is, so lost, repeated, reordered and torn blocks show.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SimRig.h"
#include "driver/sim/TestPattern.h"

using namespace kx;
using namespace kx::sim;
using kx::test::SimRig;

namespace {

SimConfig patterned(int dropEvery = 0)
{
    SimConfig c;
    c.testPattern = true;
    c.faults.dropEveryNthBlock = dropEvery;
    return c;
}

std::optional<int64_t> number(const std::vector<int16_t>& block, int chans = 4, int scans = 200)
{
    return testPatternBlockNumber(block.data(), chans, scans);
}

} // namespace

TEST(TestPattern, BlocksReadAtTheWindowsPaceAreConsecutive)
{
    SimRig rig(patterned());
    rig.start();
    int64_t next = 0;
    for (int tick = 0; tick < 2000; ++tick) { // 500 ms ticks: two or three blocks each
        rig.clock.advance(0.5);
        const int n = rig.d.acq.QueryBuf();
        ASSERT_GE(n, 2);
        ASSERT_LE(n, 3);
        for (int i = 0; i < n; ++i) ASSERT_EQ(number(rig.take()), next++) << "tick " << tick;
    }
    EXPECT_EQ(next, 5000);
    EXPECT_GT(next, 32767 / 8); // and well past what the first sample alone could hold:
    rig.clock.set(8000.0);       // block 40000 uses the second sample's bits
    ASSERT_EQ(rig.d.acq.QueryBuf(), 32767);
    for (int i = 0; i < 10; ++i) {
        const auto b = number(rig.take());
        ASSERT_TRUE(b.has_value());
        EXPECT_GE(*b, 39990);
        EXPECT_LT(*b, 40000);
    }
}

TEST(TestPattern, ABlockLostByTheDriverShowsAsAGap)
{
    SimRig rig(patterned(4)); // every 4th block lost
    rig.start();
    rig.clock.set(2.0); // ten blocks completed, two lost
    ASSERT_EQ(rig.d.acq.QueryBuf(), 8);
    std::vector<int64_t> seen;
    for (int i = 0; i < 8; ++i) seen.push_back(number(rig.take()).value_or(-1));
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2, 4, 5, 6, 8, 9}));
    int gaps = 0;
    for (size_t i = 1; i < seen.size(); ++i) gaps += seen[i] != seen[i - 1] + 1 ? 1 : 0;
    EXPECT_EQ(gaps, 2);
}

TEST(TestPattern, CheckerRefusesDamagedBlocks)
{
    SimRig rig(patterned());
    rig.start();
    rig.clock.set(0.4);
    const auto five = rig.take();
    const auto six = rig.take();
    ASSERT_EQ(number(five), 0);
    ASSERT_EQ(number(six), 1);

    for (size_t at : {size_t{0}, size_t{1}, size_t{2}, size_t{5}, size_t{799}}) {
        auto damaged = five;
        damaged[at] = static_cast<int16_t>(damaged[at] ^ 0x0010);
        EXPECT_FALSE(number(damaged).has_value()) << "sample " << at;
    }
    auto swapped = five;
    std::swap(swapped[10], swapped[11]);
    EXPECT_FALSE(number(swapped).has_value());
    auto torn = five; // half of one block, half of the next
    std::copy(six.begin() + 400, six.end(), torn.begin() + 400);
    EXPECT_FALSE(number(torn).has_value());
    auto negative = five;
    negative[1] = -1;
    EXPECT_FALSE(number(negative).has_value());
    EXPECT_FALSE(number(five, 2, 400).has_value()); // another layout
    EXPECT_FALSE(testPatternBlockNumber(nullptr, 4, 200).has_value());
    EXPECT_FALSE(testPatternBlockNumber(five.data(), 0, 200).has_value());
}

TEST(TestPattern, SmallestBlockCarriesTheLowBitsOnly)
{
    SimRig rig(patterned());
    rig.start(10, 1, 1, 1000); // one sample a block
    rig.clock.set(0.005);
    for (int64_t b = 0; b < 5; ++b) EXPECT_EQ(number(rig.take(1), 1, 1), b);
    EXPECT_EQ(testPatternSample(kTestPatternBlockModulus + 40000, 0, 0, 1), 40000 & 0x7FFF);
}
