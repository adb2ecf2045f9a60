#pragma once
// Statistics the acquisition window shows beside the waveform: each channel
// of the newest block in volts, and the run since Start. Free of Qt, so that
// the arithmetic can be checked on its own.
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

// What the run since Start has received and lost, and its block rate.
class RunStats {
public:
    // A new run begins at `now`, in seconds of the window's clock.
    void start(double now);

    // One tick in which the driver reported n waiting blocks: as many as
    // exceed the driver's buffers were lost (overwritten), and the rest
    // received; the repeats that stand in for the lost ones count as
    // neither (see tickCount). A negative count is a driver fault and counts
    // nothing.
    void tick(int16_t n, int16_t drvBufCount);

    int64_t received() const { return received_; }
    int64_t lost() const { return lost_; }
    // The card's blocks since Start, lost ones included: the number of the
    // last block the run has seen, counted from 1.
    int64_t sequence() const { return received_ + lost_; }

    // Blocks received per second since Start; 0 before any time has passed.
    double blockRate(double now) const;

private:
    double start_ = 0;
    int64_t received_ = 0;
    int64_t lost_ = 0;
};

} // namespace kx
