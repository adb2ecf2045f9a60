#pragma once
// The data path of one TimerAD tick: take the waiting blocks from the driver,
// append them to the ring and average the newest block per channel. Free of
// widgets, so that it can be measured on its own.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/AcquisitionState.h"
#include "driver/DllDef.h"

namespace kx {

// The acquisition window's per-channel tables, rewritten from the newest
// block of each tick that drained one.
struct ChannelTables {
    static constexpr int kChannels = 33; // channels 0..32
    static constexpr int kSamples = 1001; // samples 0..1000 of each channel

    std::array<int32_t, kChannels> ChanCode{}; // averaged A/D code
    std::array<float, kChannels> ChanVolt{};   // its voltage
    // The newest block split by channel: (c, s) at c * kSamples + s.
    std::vector<float> ChanSamples = std::vector<float>(static_cast<size_t>(kChannels) * kSamples);

    float sample(int c, int s) const { return ChanSamples[static_cast<size_t>(c) * kSamples + s]; }
};

// Sees each drained block (ChanCount x ScanCount samples) before the next
// one overwrites BlockBuf; the ring alone would lose a tick's blocks beyond
// its 20.
using BlockSink = std::function<void(const int16_t* samples)>;

// Takes n blocks from the driver, each into BlockBuf and then into the ring at
// RingPtr, which moves on a block and wraps at the ring's end. A count of zero
// or less takes nothing. Needs the arrays and parameters as Start sets them.
void drainBlocks(DllDef& acq, AcquisitionState& state, int16_t n, const BlockSink& eachBlock = {});

// Splits the block in BlockBuf by channel and rewrites the tables with each
// channel's mean code (halves to even) and its voltage.
void averageChannels(const AcquisitionState& state, ChannelTables& tables);

// A counter as its label shows it: a blank before zero and up, "-" below.
std::string counterText(int64_t value);

} // namespace kx
