#pragma once
// What one acquisition run delivered, tick by tick: the figures that show
// whether it had gaps, and the block rate. Kept by the check's acquisition
// step and by the acquisition window alike.
#include <cstdint>

namespace kx {

// What the scan clock says of the blocks a run saw: the one rule for more or
// fewer blocks than the clock allows.
struct ClockVerdict {
    int64_t missing = 0; // due by the clock beyond the allowance, and never came
    int64_t extra = 0;   // came beyond the allowance over what was due
    double ratio = 0;    // blocks seen per block due: the rate they arrive at, in
                         // times the programmed one; 0 while none was due
    bool offClock = false; // seen and due differ by more than the allowance
};

// `due` blocks the scan clock completed by the moment that `seen` blocks had
// come (received and overwritten alike: the driver saw them). A block of
// timing either way is allowed (its notice may be late or the clock read
// early), and where a rate fit gives a tolerance, `rateTolerance` of `due`
// besides (a fraction: 0.01 is 1 %). Beyond the allowance the difference is
// missing or extra blocks, less the whole blocks of the allowance, so that
// timing is never counted as loss. Pure: the same figures give the same
// verdict wherever it is asked.
ClockVerdict clockVerdict(int64_t due, int64_t seen, double rateTolerance = 0.0);

class RunRecord {
public:
    // A run starts at `now` (seconds): the scan clock gives `scanRate` scans
    // a second in blocks of `scansPerBlock`, into `driverBuffers` buffers.
    void start(double now, double scanRate, int32_t scansPerBlock, int16_t driverBuffers);

    // What one tick added: the distinct blocks taken, and those lost before
    // them (overwritten by the driver, or due by the scan clock and never
    // come).
    struct TickBlocks {
        int64_t received = 0;
        int64_t lost = 0;
    };

    // A tick at `now` at which the driver reported `waiting` blocks, all of
    // which are then taken, counted by countWaiting: of more than the
    // driver's buffers only as many as it has are distinct, the driver
    // overwrote the rest before they were taken. A negative count is a
    // driver fault and counts no blocks, but the tick still counts for the
    // intervals. The scan clock's verdict then counts the blocks due that
    // never came (see missing()).
    TickBlocks tick(double now, int16_t waiting);

    // Blocks the scan clock completed between the start and the last tick.
    int64_t expected() const;
    // Distinct blocks taken.
    int64_t received() const { return received_; }
    // Blocks overwritten in the driver before they were taken.
    int64_t lost() const { return lost_; }
    // Blocks the scan clock says were due and never came, beyond its
    // allowance of a block for timing: the most it has said at any tick, so
    // that a loss once told is not taken back.
    int64_t missing() const { return missing_; }
    // Every block lost: overwritten and missing.
    int64_t totalLost() const { return lost_ + missing_; }
    // The card's blocks since the start, lost ones included: the number of
    // the last block the run has seen, counted from 1.
    int64_t sequence() const { return received_ + lost_ + missing_; }
    // The scan clock's verdict on the blocks seen by the last tick, with the
    // allowance of a block for timing.
    ClockVerdict clock() const { return clockVerdict(expected(), received_ + lost_); }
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
    int64_t missing_ = 0;
    int largestWaiting_ = 0;
    double longestInterval_ = 0;
    int64_t ticks_ = 0;
};

} // namespace kx
