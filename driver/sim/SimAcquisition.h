#pragma once
// The card's interrupt-driven acquisition as its driver runs it: the A/D
// converts a scan of channels 1..chans at every tick of the scan clock; at
// the end of each block of scans the interrupt handler puts the block into
// the next of the driver's buffers, used as a ring with a write and a read
// index. A reader that falls behind by more than the ring is lapped: the
// waiting count goes on growing (count - bufs blocks were overwritten), and
// the count's ADResult calls hand over the bufs surviving blocks oldest
// first, then the newest block once more for each overwritten one (as long
// as no block completes during those calls). So the last block of a count
// is the newest, and a reader that knows the count can tell the repeats.
//
// Time-driven, no threads: whatever is due by the clock is produced when the
// driver is called, and before every register write (the card calls
// catchUp()), so that a register change only affects later samples.
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "driver/Clock.h"
#include "driver/sim/SimConfig.h"

namespace kx::sim {

// What the A/D inputs see: channel 0..3 (A/D channels 1..4) at time t.
class AnalogInputs {
public:
    virtual double inputVolts(int channel, double t) const = 0;

protected:
    ~AnalogInputs() = default;
};

// The driver's results: 0 is success.
namespace acq {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kNotInitialised = -1; // StartIntr before Initial
inline constexpr int32_t kBadParameter = -2;   // StartIntr arguments out of range
inline constexpr int32_t kNoBlock = -3;        // ADResult with nothing waiting
inline constexpr int32_t kNullBuffer = -4;     // ADResult without an array
inline constexpr int32_t kNoCard = -5;         // no card in the table
inline constexpr int kMaxChannels = 4;
inline constexpr int kMaxBlockSamples = 800;   // ADResult's array holds elements 1..800
} // namespace acq

class SimAcquisition {
public:
    SimAcquisition(const SimConfig& config, const Clock& clock, const AnalogInputs& inputs);

    int32_t initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4);
    // scansPerSecond is the rate asked for; config.scanRate > 0 overrides it.
    int32_t start(int16_t bufs, int32_t scans, int16_t chans, int32_t scansPerSecond);
    int16_t waitingBlocks();    // saturates at 32767
    int32_t takeBlock(int16_t* buf); // buf: element 0 of an array of 802
    int32_t stop();

    // Produces every scan and block due by the clock's present time.
    void catchUp();

    // As of the last driver call or register write.
    bool initialised() const { return initialised_; }
    const std::array<int32_t, 4>& initialArgs() const { return initialArgs_; }
    bool running() const { return running_; }
    double scanRate() const { return rate_; }
    int blockSamples() const { return chans_ * scans_; } // of the last start
    int64_t completedBlocks() const { return blocksDone_; } // by the card, lost ones included
    // Counted and copied into the ring: the blocks the driver has noticed.
    int64_t deliveredBlocks() const { return deliveredBefore(noticed_); }
    // The hand-overs the delivered blocks make: more than the blocks where
    // the driver hands some over twice.
    int64_t handOvers() const;
    int64_t takenBlocks() const { return taken_; }

private:
    bool lost(int64_t block) const;
    // ADResult less its delay.
    int32_t handOver(int16_t* buf);
    // The delivered block of hand-over h (0 is the first since the start).
    int64_t blockOfHandOver(int64_t h) const;
    // The ring overruns at once: the card completes what it takes for two
    // blocks more than the ring holds to be waiting.
    void overrun();
    int64_t deliveredBefore(int64_t block) const;
    void sampleScan(int64_t scan);
    void completeBlock(int64_t block);
    // Copies into the ring the completed blocks the driver has noticed by `t`.
    void notice(double t);
    // When a late driver notices block `block` that the card completed at `completed`.
    double noticeTime(int64_t block, double completed) const;

    const SimConfig& config_;
    const Clock& clock_;
    const AnalogInputs& inputs_;

    bool initialised_ = false;
    std::array<int32_t, 4> initialArgs_{};

    bool running_ = false;
    double start_ = 0.0;
    double rate_ = 0.0;
    int bufs_ = 0;
    int scans_ = 0;
    int chans_ = 0;
    int64_t scansDone_ = 0;  // scans converted (or skipped) since the start
    int64_t blocksDone_ = 0; // blocks completed since the start
    int64_t taken_ = 0;      // ADResult calls that took a block
    int64_t read_ = 0;       // the next hand-over ADResult makes
    int64_t queries_ = 0;    // QueryBuf calls since the start
    int64_t burstScans_ = 0; // scans the card converted at once, ahead of its clock
    double lastScanTime_ = 0.0;
    std::vector<int16_t> handed_; // the block ADResult handed over last
    bool started_ = false;
    int64_t noiseBlocks_ = 0; // blocks of noise used by earlier runs
    std::vector<int16_t> block_; // the block being filled
    std::vector<int16_t> ring_;  // bufs blocks
    // Blocks the card completed that the driver has not noticed yet, oldest
    // first (a lost block holds no samples), and the blocks noticed so far.
    struct Unnoticed {
        int64_t block = 0;
        double noticeAt = 0.0;
        std::vector<int16_t> samples;
    };
    std::deque<Unnoticed> unnoticed_;
    int64_t noticed_ = 0;
};

} // namespace kx::sim
