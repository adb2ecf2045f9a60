#pragma once
// What one acquisition run delivered, tick by tick: the figures that show
// whether it had gaps, and the block rate. Kept by the check's acquisition
// step and by the acquisition window alike.
#include <cstdint>

namespace kx {

class RunRecord {
public:
    // A run starts at `now` (seconds): the scan clock gives `scanRate` scans
    // a second in blocks of `scansPerBlock`, into `driverBuffers` buffers.
    void start(double now, double scanRate, int32_t scansPerBlock, int16_t driverBuffers);

    // A tick at `now` at which the driver reported `waiting` blocks, all of
    // which are then taken, counted by countWaiting: of more than the
    // driver's buffers only as many as it has are distinct, the driver
    // overwrote the rest before they were taken. A negative count is a
    // driver fault and counts no blocks, but the tick still counts for the
    // intervals.
    void tick(double now, int16_t waiting);

    // Blocks the scan clock completed between the start and the last tick.
    int64_t expected() const;
    // Distinct blocks taken.
    int64_t received() const { return received_; }
    // Blocks overwritten in the driver before they were taken.
    int64_t lost() const { return lost_; }
    // The card's blocks since the start, lost ones included: the number of
    // the last block the run has seen, counted from 1.
    int64_t sequence() const { return received_ + lost_; }
    // Blocks received per second from the start to the last tick; 0 before
    // any time has passed.
    double blockRate() const;
    // The most blocks waiting at one tick.
    int largestWaiting() const { return largestWaiting_; }
    // The longest time between two ticks, in seconds; the start counts as
    // the first tick, so that a stall before the first tick shows too.
    double longestInterval() const { return longestInterval_; }
    int64_t ticks() const { return ticks_; }
    // From the start to the last tick.
    double elapsed() const { return last_ - start_; }

private:
    double start_ = 0;
    double last_ = 0;
    double scanRate_ = 0;
    int32_t scansPerBlock_ = 1;
    int16_t driverBuffers_ = 1;
    int64_t received_ = 0;
    int64_t lost_ = 0;
    int largestWaiting_ = 0;
    double longestInterval_ = 0;
    int64_t ticks_ = 0;
};

} // namespace kx
