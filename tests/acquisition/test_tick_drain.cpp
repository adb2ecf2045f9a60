// The tick's data path on its own, for channel counts the window never uses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "acquisition/TickDrain.h"

using namespace kx;

// Fills a block buffer for each channel and scan count and passes it to averageChannels. Every
// demultiplexed sample is checked against the buffer, and each channel's mean code and voltage
// against a reference recomputed here. Samples lie scan by scan from element 1; element 0 stays
// zero.
TEST(AverageChannels, AnyChannelCountMatchesTheDefinition)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> code(-32768, 32767);
    const struct {
        int16_t chans;
        int32_t scans;
        // Codes near full scale: past 512 scans the sum outgrows the integers
        // float holds exactly, and its rounding moves the mean of 1 x 800 by one code.
        bool fullScale;
    } cases[] = {{4, 200, false}, {4, 200, true},  {1, 800, false}, {1, 800, true}, {2, 400, false},
                 {3, 266, false}, {8, 100, false}, {33, 24, false},  {4, 7, false}};
    for (const auto& c : cases) {
        AcquisitionState state;
        state.ChanCount = c.chans;
        state.ScanCount = c.scans;
        state.BlockBuf.assign(kBlockBufElements, 0);
        for (int j = 1; j <= c.chans * c.scans; ++j)
            state.BlockBuf[static_cast<size_t>(j)] = static_cast<int16_t>(c.fullScale ? 32767 : code(random));
        // For 1 x 800 the exact mean becomes 26181200 / 800 = 32726.5, a tie that goes to the even
        // 32726. The sum rounded in float ends higher and gives 32727.
        if (c.fullScale) state.BlockBuf[static_cast<size_t>(c.chans * c.scans)] = 367;
        ChannelTables tables;
        averageChannels(state, tables);

        for (int ch = 0; ch < c.chans; ++ch) {
            // Has to stay float and add in scan order, or the reference misses that rounding.
            float sum = 0;
            for (int s = 0; s < c.scans; ++s) {
                const float x = state.BlockBuf[static_cast<size_t>(c.chans * s + 1 + ch)];
                ASSERT_EQ(tables.sample(ch, s), x) << c.chans << " channels, channel " << ch << " scan " << s;
                sum += x;
            }
            const double mean = static_cast<double>(sum) / c.scans;
            const double code0 = std::floor(mean);
            // Rounds half to even: 2.5 gives 2, 3.5 gives 4.
            const double expected =
                mean - code0 > 0.5 || (mean - code0 == 0.5 && std::fmod(code0, 2.0) != 0) ? code0 + 1 : code0;
            EXPECT_EQ(tables.ChanCode[static_cast<size_t>(ch)], expected) << c.chans << " channels, channel " << ch;
            EXPECT_EQ(tables.ChanVolt[static_cast<size_t>(ch)], static_cast<float>((expected - 2048) / 4095 * 10))
                << c.chans << " channels, channel " << ch;
        }
    }
}
