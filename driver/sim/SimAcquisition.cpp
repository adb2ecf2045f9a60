// The acquisition's scan clock, block completion and the driver's ring, produced on demand from the clock.
#include "driver/sim/SimAcquisition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/Volts.h"
#include "driver/sim/Noise.h"
#include "driver/sim/SimAdc.h"
#include "driver/sim/TestPattern.h"

namespace kx::sim {
namespace {

// Times within a millionth of a scan period of a tick count as at the tick,
// so that sums of decimal seconds do not land one scan early.
constexpr double kTickSlack = 1e-6;

} // namespace

SimAcquisition::SimAcquisition(const SimConfig& config, const Clock& clock, const AnalogInputs& inputs)
    : config_(config), clock_(clock), inputs_(inputs)
{
}

int32_t SimAcquisition::initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
    initialArgs_ = {arg1, arg2, arg3, arg4};
    initialised_ = true;
    return acq::kOk;
}

int32_t SimAcquisition::start(int16_t bufs, int32_t scans, int16_t chans, int32_t scansPerSecond)
{
    if (!initialised_) return acq::kNotInitialised;
    if (config_.faults.maxScanRate > 0.0 && scansPerSecond > config_.faults.maxScanRate) return acq::kBadParameter;
    const double rate = (config_.scanRate > 0.0 ? config_.scanRate : static_cast<double>(scansPerSecond)) *
                        config_.faults.scanClockFactor;
    if (bufs < 1 || scans < 1 || chans < 1 || chans > acq::kMaxChannels ||
        static_cast<int64_t>(scans) * chans > acq::kMaxBlockSamples || !(rate > 0.0) || !std::isfinite(rate))
        return acq::kBadParameter;

    // The noise goes on where the last run left it (its partial block
    // included), so that a new Start does not replay the same noise.
    if (started_) noiseBlocks_ += blocksDone_ + 1;
    started_ = true;
    running_ = true;
    start_ = clock_.now();
    rate_ = rate;
    bufs_ = bufs;
    scans_ = scans;
    chans_ = chans;
    scansDone_ = 0;
    blocksDone_ = 0;
    taken_ = 0;
    read_ = 0;
    queries_ = 0;
    burstScans_ = 0;
    lastScanTime_ = start_;
    unnoticed_.clear();
    noticed_ = 0;
    handed_.clear();
    const auto n = static_cast<size_t>(scans) * static_cast<size_t>(chans);
    block_.assign(n, 0);
    ring_.assign(n * static_cast<size_t>(bufs), 0);
    return acq::kOk;
}

int32_t SimAcquisition::stop()
{
    catchUp();
    running_ = false; // the block in progress is abandoned
    return acq::kOk;
}

int64_t SimAcquisition::handOvers() const
{
    const int64_t delivered = deliveredBlocks();
    const int twice = config_.faults.twiceEveryNthBlock;
    return twice > 0 ? delivered + delivered / twice : delivered;
}

int64_t SimAcquisition::blockOfHandOver(int64_t h) const
{
    const int twice = config_.faults.twiceEveryNthBlock;
    if (twice <= 0) return h;
    // Each group of `twice` blocks takes twice + 1 hand-overs, its last block twice.
    return h / (twice + 1) * twice + std::min<int64_t>(h % (twice + 1), twice - 1);
}

void SimAcquisition::overrun()
{
    const int64_t waiting = handOvers() - taken_;
    const int64_t more = bufs_ + 2 - waiting;
    if (more <= 0) return;
    burstScans_ += more * scans_;
    catchUp();
}

int16_t SimAcquisition::waitingBlocks()
{
    catchUp();
    ++queries_;
    if (queries_ == config_.faults.failNthQuery) return -1;
    if (queries_ == config_.faults.overrunAtNthQuery && running_) overrun();
    return static_cast<int16_t>(std::min<int64_t>(handOvers() - taken_, 32767));
}

int32_t SimAcquisition::takeBlock(int16_t* buf)
{
    const int32_t r = handOver(buf);
    // A slow driver returns late, whatever it handed over; the card converts meanwhile.
    if (config_.faults.adResultDelayMs > 0) clock_.spend(config_.faults.adResultDelayMs / 1000.0);
    return r;
}

int32_t SimAcquisition::handOver(int16_t* buf)
{
    catchUp();
    if (buf == nullptr) return acq::kNullBuffer;
    const int64_t delivered = deliveredBlocks();
    const int64_t available = handOvers();
    if (available - taken_ <= 0) return acq::kNoBlock;
    // A lapped reader skips the overwritten blocks: it gets the surviving
    // ones oldest first, then the newest again for each overwritten one, so
    // the last block of the count is always the newest.
    read_ = std::max(read_, available - bufs_);
    const int64_t block = read_ < available ? std::max(blockOfHandOver(read_++), delivered - bufs_) : delivered - 1;
    const size_t n = block_.size();
    const auto slot = static_cast<size_t>(block % bufs_);
    ++taken_;
    const SimFaults& f = config_.faults;
    if (taken_ == f.emptyNthTake) return acq::kOk; // says it handed the block over, and wrote nothing
    if (f.repeatEveryNthBlock > 0 && taken_ % f.repeatEveryNthBlock == 0 && !handed_.empty()) {
        std::copy(handed_.begin(), handed_.end(), buf + 1);
        return acq::kOk;
    }
    handed_.assign(ring_.begin() + static_cast<std::ptrdiff_t>(slot * n),
                   ring_.begin() + static_cast<std::ptrdiff_t>((slot + 1) * n));
    std::copy(handed_.begin(), handed_.end(), buf + 1);
    return acq::kOk;
}

bool SimAcquisition::lost(int64_t block) const
{
    const int every = config_.faults.dropEveryNthBlock;
    return (every > 0 && (block + 1) % every == 0) || block + 1 == config_.faults.dropBlock;
}

int64_t SimAcquisition::deliveredBefore(int64_t block) const
{
    const int every = config_.faults.dropEveryNthBlock;
    const int64_t one = config_.faults.dropBlock;
    // The one block dropped, where the every-Nth rule does not drop it already.
    const bool oneMore = one > 0 && block >= one && !(every > 0 && one % every == 0);
    return (every > 0 ? block - block / every : block) - (oneMore ? 1 : 0);
}

void SimAcquisition::catchUp()
{
    if (!running_) return;
    const double elapsed = (clock_.now() - start_) * rate_ + kTickSlack;
    if (elapsed < 0.0) return;
    // Scan g is converted at start + g / rate; block b completes one scan
    // period after its last scan, at start + (b + 1) x scans / rate.
    const auto ticks = static_cast<int64_t>(std::min(std::floor(elapsed), 4.0e18)) + burstScans_;
    const int64_t scansDue = ticks + 1;
    const int64_t blocksDue = ticks / scans_;

    // Of a backlog only the newest blocks can still be in the ring; older ones
    // are counted without being converted. Enough are kept to fill the ring
    // even when the driver loses blocks.
    // A late driver has yet to notice the blocks of its delay: those are kept too.
    const int64_t keep = static_cast<int64_t>(bufs_) * (config_.faults.dropEveryNthBlock > 0 || config_.faults.dropBlock > 0 ? 2 : 1) + 1 +
                         static_cast<int64_t>(std::ceil(config_.faults.noticeDelayMaxMs / 1000 * rate_ / scans_));
    if (blocksDue - blocksDone_ > keep) {
        blocksDone_ = blocksDue - keep;
        scansDone_ = std::max(scansDone_, blocksDone_ * scans_);
        // Long past: whatever was waiting to be noticed has been.
        notice(1e300);
        noticed_ = blocksDone_;
    }

    while (true) {
        if (blocksDone_ < blocksDue && scansDone_ >= (blocksDone_ + 1) * scans_) {
            completeBlock(blocksDone_++);
        } else if (scansDone_ < scansDue) {
            sampleScan(scansDone_++);
        } else {
            break;
        }
    }
    notice(clock_.now());
}

void SimAcquisition::sampleScan(int64_t scan)
{
    const int64_t block = scan / scans_;
    const auto s = static_cast<int>(scan % scans_);
    // Scans converted ahead of the clock in an overrun take the time of the scan before.
    const double t = std::max(start_ + static_cast<double>(scan - burstScans_) / rate_, lastScanTime_);
    lastScanTime_ = t;
    const SimFaults& faults = config_.faults;
    for (int c = 0; c < chans_; ++c) {
        int16_t code = 0;
        if (config_.testPattern) {
            code = testPatternSample(block, s, c, chans_);
        } else if (faults.deadAdChannel == c + 1) {
            code = faults.deadAdCode;
        } else {
            const double noise =
                config_.noiseCodes > 0.0
                    ? config_.noiseCodes * standardNormal(sampleHash(config_.seed, noiseBlocks_ + block, s, c))
                    : 0.0;
            const double hum = faults.humChannel == c + 1
                                   ? faults.humCodes * std::sin(2.0 * std::numbers::pi * std::fmod(faults.humHz * t, 1.0))
                                   : 0.0;
            // Hum reaches the input as a voltage: the converter clips it at its ends.
            code = adCode(inputs_.inputVolts(c, t) + codeStepsVolts(hum), noise);
            const auto ch = static_cast<size_t>(c);
            code = static_cast<int16_t>((code | faults.adStuckHigh[ch]) & ~faults.adStuckLow[ch] & 0xFFF);
        }
        block_[static_cast<size_t>(s) * static_cast<size_t>(chans_) + static_cast<size_t>(c)] = code;
    }
}

void SimAcquisition::completeBlock(int64_t block)
{
    // Its last scan's period ends it (an overrun's scans come ahead of the clock).
    const double completed =
        std::max(start_ + static_cast<double>((block + 1) * scans_ - burstScans_) / rate_, lastScanTime_);
    Unnoticed u{block, noticeTime(block, completed), {}};
    if (!unnoticed_.empty()) u.noticeAt = std::max(u.noticeAt, unnoticed_.back().noticeAt);
    if (!lost(block)) u.samples = block_;
    unnoticed_.push_back(std::move(u));
}

double SimAcquisition::noticeTime(int64_t block, double completed) const
{
    const SimFaults& f = config_.faults;
    if (f.noticeDelayMaxMs <= 0) return std::numeric_limits<double>::lowest(); // noticed as it completes
    // A reproducible draw per block, apart from the noise's.
    const double u = static_cast<double>(sampleHash(config_.seed, noiseBlocks_ + block, -1, -1) >> 11) * 0x1p-53;
    return completed + (f.noticeDelayMinMs + u * (f.noticeDelayMaxMs - f.noticeDelayMinMs)) / 1000.0;
}

void SimAcquisition::notice(double t)
{
    while (!unnoticed_.empty() && unnoticed_.front().noticeAt <= t) {
        const Unnoticed& u = unnoticed_.front();
        if (!u.samples.empty()) {
            const auto slot = static_cast<size_t>(deliveredBefore(u.block) % bufs_);
            std::copy(u.samples.begin(), u.samples.end(), ring_.begin() + static_cast<std::ptrdiff_t>(slot * u.samples.size()));
        }
        noticed_ = u.block + 1;
        unnoticed_.pop_front();
    }
}

} // namespace kx::sim
