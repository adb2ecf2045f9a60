#include "acquisition/TickDrain.h"

#include <algorithm>

#include "common/Numeric.h"
#include "common/Volts.h"

namespace kx {

void drainBlocks(DllDef& acq, AcquisitionState& state, int16_t n, const BlockSink& eachBlock)
{
    const int32_t block = int32_t{state.ChanCount} * state.ScanCount;
    const int32_t ringEnd = block * state.RingBlocks;
    int16_t* const blockBuf = state.BlockBuf.data();
    for (int i = 0; i < n; ++i) {
        acq.ADResult(blockBuf); // fills elements 1..block
        std::copy_n(blockBuf + 1, block, state.RingBuf.data() + state.RingPtr);
        if (eachBlock) eachBlock(blockBuf + 1);
        state.RingPtr += block;
        if (state.RingPtr >= ringEnd) state.RingPtr = 0;
    }
}

namespace {

using ChannelSums = std::array<float, ChannelTables::kChannels>;

// Each channel's codes into its row and their single-precision sum, channel
// by channel, exactly as the mean is defined.
void splitChannels(const int16_t* samples, int chans, int32_t scans, float* rows, ChannelSums& sums)
{
    for (int c = 0; c < chans; ++c) {
        float* const row = rows + static_cast<size_t>(c) * ChannelTables::kSamples;
        float sum = 0;
        for (int32_t s = 0; s < scans; ++s) {
            const float x = samples[s * chans + c];
            row[s] = x;
            sum += x;
        }
        sums[static_cast<size_t>(c)] = sum;
    }
}

// Up to this many scans every partial sum of 16-bit codes is an integer below
// 2^24, which float holds exactly: an integer sum then equals the float one.
constexpr int32_t kExactScans = 512;

// The program's four channels in one pass over the block, which the compiler
// turns into vector loads and de-interleaving shuffles. The rows are apart.
void splitFourChannels(const int16_t* __restrict samples, int32_t scans, float* __restrict r0,
                       float* __restrict r1, float* __restrict r2, float* __restrict r3, ChannelSums& sums)
{
    int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int32_t s = 0; s < scans; ++s) {
        const int16_t* scan = samples + 4 * s;
        r0[s] = static_cast<float>(scan[0]);
        r1[s] = static_cast<float>(scan[1]);
        r2[s] = static_cast<float>(scan[2]);
        r3[s] = static_cast<float>(scan[3]);
        s0 += scan[0];
        s1 += scan[1];
        s2 += scan[2];
        s3 += scan[3];
    }
    sums[0] = static_cast<float>(s0);
    sums[1] = static_cast<float>(s1);
    sums[2] = static_cast<float>(s2);
    sums[3] = static_cast<float>(s3);
}

} // namespace

void averageChannels(const AcquisitionState& state, ChannelTables& tables)
{
    const int chans = state.ChanCount;
    const int32_t scans = state.ScanCount;
    const int16_t* const samples = state.BlockBuf.data() + 1;
    float* const rows = tables.ChanSamples.data();
    constexpr int kRow = ChannelTables::kSamples;
    ChannelSums sums;
    if (chans == 4 && scans <= kExactScans)
        splitFourChannels(samples, scans, rows, rows + kRow, rows + 2 * kRow, rows + 3 * kRow, sums);
    else
        splitChannels(samples, chans, scans, rows, sums);
    for (size_t c = 0; c < static_cast<size_t>(chans); ++c) {
        const double mean = static_cast<double>(sums[c]) / scans;
        tables.ChanCode[c] = static_cast<int32_t>(roundHalfEven(mean));
        tables.ChanVolt[c] = codeToVolts(tables.ChanCode[c]);
    }
}

std::string counterText(int64_t value)
{
    std::string digits = std::to_string(value);
    return value < 0 ? digits : ' ' + digits;
}

} // namespace kx
