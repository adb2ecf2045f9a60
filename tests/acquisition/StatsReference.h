#pragma once
// The statistics of a channel straight from their definitions: each sample in
// volts, then the smallest, the largest, their difference and the average.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "acquisition/BlockStats.h"

namespace kx::test {

inline double referenceVoltsOf(double code) { return (code - 2048) / 4095 * 10; }

// Channel c's mean code over a block of 200 scans of four channels.
inline double referenceMeanCode(const std::vector<int16_t>& block, int c)
{
    double sum = 0;
    for (int s = 0; s < 200; ++s) sum += block[static_cast<size_t>(4 * s + c)];
    return sum / 200;
}

inline double referenceMeanVolts(const std::vector<int16_t>& block, int c)
{
    return referenceVoltsOf(referenceMeanCode(block, c));
}

inline ChannelStats referenceStats(const std::vector<double>& codes)
{
    std::vector<double> v;
    for (double c : codes) v.push_back(referenceVoltsOf(c));
    ChannelStats r;
    r.min = *std::min_element(v.begin(), v.end());
    r.max = *std::max_element(v.begin(), v.end());
    r.peakToPeak = r.max - r.min;
    double sum = 0;
    for (double x : v) sum += x;
    r.mean = sum / static_cast<double>(v.size());
    return r;
}

} // namespace kx::test
