#include "acquisition/TickDrain.h"

#include <algorithm>

#include "common/Numeric.h"
#include "common/Volts.h"

namespace kx {

void drainBlocks(DllDef& acq, AcquisitionState& state, int16_t n)
{
    const int32_t block = int32_t{state.ChanCount} * state.ScanCount;
    const int32_t ringEnd = block * state.RingBlocks;
    int16_t* const blockBuf = state.BlockBuf.data();
    for (int16_t i = 0; i < n; ++i) {
        acq.ADResult(blockBuf); // fills elements 1..block
        std::copy_n(blockBuf + 1, block, state.RingBuf.data() + state.RingPtr);
        state.RingPtr += block;
        if (state.RingPtr >= ringEnd) state.RingPtr = 0;
    }
}

void averageChannels(const AcquisitionState& state, ChannelTables& tables)
{
    const int chans = state.ChanCount;
    const int32_t scans = state.ScanCount;
    const int16_t* const samples = state.BlockBuf.data() + 1;
    for (int c = 0; c < chans; ++c) {
        float* const row = tables.ChanSamples.data() + static_cast<size_t>(c) * ChannelTables::kSamples;
        // The mean is defined on a single-precision sum; every partial sum of
        // up to 512 16-bit codes is an integer that float holds exactly, so an
        // integer sum gives the same value.
        int32_t sum = 0;
        for (int32_t s = 0; s < scans; ++s) {
            const int16_t x = samples[s * chans + c];
            row[s] = static_cast<float>(x);
            sum += x;
        }
        const double mean = static_cast<double>(static_cast<float>(sum)) / scans;
        tables.ChanCode[static_cast<size_t>(c)] = static_cast<int32_t>(roundHalfEven(mean));
        tables.ChanVolt[static_cast<size_t>(c)] = codeToVolts(tables.ChanCode[static_cast<size_t>(c)]);
    }
}

std::string counterText(int64_t value)
{
    std::string digits = std::to_string(value);
    return value < 0 ? digits : ' ' + digits;
}

} // namespace kx
