// The statistics beside the waveform, against their plain definitions, and
// the drain's view of every block.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "acquisition/BlockStats.h"
#include "acquisition/TickDrain.h"
#include "tests/acquisition/ScriptedAcq.h"
#include "tests/acquisition/StatsReference.h"

using namespace kx;
using namespace kx::test;

TEST(ChannelStats, MatchTheDefinitionsOnScriptedChannels)
{
    // The cases reach the edges: a single scan, where minimum, maximum and mean coincide and
    // peak-to-peak is 0, and 1001 scans, more than the program's 200. The noise stays within 2043
    // to 2053, 5 codes either side of 0 V.
    const struct {
        const char* what;
        int32_t scans;
        std::function<int(int)> code;
    } cases[] = {
        {"a ramp across the range", 200, [](int s) { return s * 20; }},
        {"a steady level", 200, [](int) { return 3000; }},
        // The input beyond +5 V: the converter reads full scale for half the block.
        {"clipped at 4095", 200, [](int s) { return s < 100 ? 4095 : 3500 + s; }},
        {"clipped at both ends", 200, [](int s) { return s % 2 ? 4095 : 0; }},
        {"noise around 0 V", 200, [](int s) { return 2048 + (s * 7919) % 11 - 5; }},
        {"one scan", 1, [](int) { return 1234; }},
        {"a long block", 1001, [](int s) { return 4095 - s * 3; }},
    };
    for (const auto& c : cases) {
        std::vector<float> codes;
        std::vector<double> plain;
        // The same codes go to both sides, as float for the code under test and as double for the
        // reference.
        for (int s = 0; s < c.scans; ++s) {
            codes.push_back(static_cast<float>(c.code(s)));
            plain.push_back(c.code(s));
        }
        const ChannelStats got = channelStats(codes.data(), c.scans);
        const ChannelStats want = referenceStats(plain);
        EXPECT_NEAR(got.min, want.min, 1e-12) << c.what;
        EXPECT_NEAR(got.max, want.max, 1e-12) << c.what;
        EXPECT_NEAR(got.mean, want.mean, 1e-12) << c.what;
        EXPECT_NEAR(got.peakToPeak, want.peakToPeak, 1e-12) << c.what;
    }
}

TEST(ChannelStats, ClippedChannelReadsFullScaleAsItsMaximum)
{
    std::vector<float> codes(200, 4095.0f);
    // One scan at 2048 supplies the 0 V minimum. The others give (4095 - 2048) / 4095 x 10 = 20470
    // / 4095 V, the highest voltage a 12-bit code can show.
    codes[0] = 2048;
    const ChannelStats st = channelStats(codes.data(), 200);
    EXPECT_DOUBLE_EQ(st.max, 20470.0 / 4095); // 4.999 V, not 5
    EXPECT_DOUBLE_EQ(st.min, 0.0);
    EXPECT_DOUBLE_EQ(st.peakToPeak, 20470.0 / 4095);
}

TEST(DrainBlocks, ShowsEveryBlockEvenBeyondWhatTheRingHolds)
{
    ScriptedAcq acq;
    AcquisitionState state;
    // No window presses Start here, so the shape and the arrays are set by hand before draining.
    state.ChanCount = 4;
    state.ScanCount = 200;
    state.RingBlocks = 20;
    state.BlockBuf.assign(kBlockBufElements, 0);
    state.RingBuf.assign(16001, 0);

    std::vector<std::vector<int16_t>> seen;
    // The sink copies each block at once, because the next block is read into the same BlockBuf.
    drainBlocks(acq, state, 25, [&](const int16_t* b) { seen.emplace_back(b, b + kBlockSamples); });
    ASSERT_EQ(seen.size(), 25u);
    // Blocks 21 to 25 overwrite blocks 1 to 5 in the 20-block ring, so only the sink's copies can
    // prove that those were shown.
    for (int k = 1; k <= 25; ++k)
        for (int j = 1; j <= kBlockSamples; ++j)
            ASSERT_EQ(seen[static_cast<size_t>(k - 1)][static_cast<size_t>(j - 1)], serialSample(k, j))
                << "block " << k << " element " << j;
    EXPECT_EQ(state.RingPtr, 5 * 800); // the ring went round as without a sink
}
