#pragma once
// Statistics the acquisition window shows beside the waveform: each channel
// of the newest block in volts. Free of Qt, so that the arithmetic can be
// checked on its own.
#include <cstdint>

namespace kx {

// One channel of a block, in volts.
struct ChannelStats {
    double min = 0;
    double max = 0;
    double mean = 0;
    double peakToPeak = 0;
};

// The statistics of `scans` codes of one channel (a row of ChanSamples). The
// mean is that of the codes, not rounded to a code as the channel labels are.
// No scans give all zero.
ChannelStats channelStats(const float* codes, int32_t scans);

} // namespace kx
