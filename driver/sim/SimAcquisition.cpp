// The acquisition's scan clock, block completion and the driver's ring, produced on demand from the clock.
#include "driver/sim/SimAcquisition.h"

#include <algorithm>
#include <cmath>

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
    const double rate = config_.scanRate > 0.0 ? config_.scanRate : static_cast<double>(scansPerSecond);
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

int16_t SimAcquisition::waitingBlocks()
{
    catchUp();
    return static_cast<int16_t>(std::min<int64_t>(deliveredBlocks() - taken_, 32767));
}

int32_t SimAcquisition::takeBlock(int16_t* buf)
{
    catchUp();
    if (buf == nullptr) return acq::kNullBuffer;
    const int64_t delivered = deliveredBlocks();
    if (delivered - taken_ <= 0) return acq::kNoBlock;
    // A lapped reader skips the overwritten blocks: it gets the surviving
    // ones oldest first, then the newest again for each overwritten one, so
    // the last block of the count is always the newest.
    read_ = std::max(read_, delivered - bufs_);
    const int64_t block = read_ < delivered ? read_++ : delivered - 1;
    const size_t n = block_.size();
    const auto slot = static_cast<size_t>(block % bufs_);
    std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(slot * n), n, buf + 1);
    ++taken_;
    return acq::kOk;
}

bool SimAcquisition::lost(int64_t block) const
{
    const int every = config_.faults.dropEveryNthBlock;
    return every > 0 && (block + 1) % every == 0;
}

int64_t SimAcquisition::deliveredBefore(int64_t block) const
{
    const int every = config_.faults.dropEveryNthBlock;
    return every > 0 ? block - block / every : block;
}

void SimAcquisition::catchUp()
{
    if (!running_) return;
    const double elapsed = (clock_.now() - start_) * rate_ + kTickSlack;
    if (elapsed < 0.0) return;
    // Scan g is converted at start + g / rate; block b completes one scan
    // period after its last scan, at start + (b + 1) x scans / rate.
    const auto ticks = static_cast<int64_t>(std::min(std::floor(elapsed), 4.0e18));
    const int64_t scansDue = ticks + 1;
    const int64_t blocksDue = ticks / scans_;

    // Of a backlog only the newest blocks can still be in the ring; older ones
    // are counted without being converted. Enough are kept to fill the ring
    // even when the driver loses blocks.
    const int64_t keep = static_cast<int64_t>(bufs_) * (config_.faults.dropEveryNthBlock > 0 ? 2 : 1) + 1;
    if (blocksDue - blocksDone_ > keep) {
        blocksDone_ = blocksDue - keep;
        scansDone_ = std::max(scansDone_, blocksDone_ * scans_);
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
}

void SimAcquisition::sampleScan(int64_t scan)
{
    const int64_t block = scan / scans_;
    const auto s = static_cast<int>(scan % scans_);
    const double t = start_ + static_cast<double>(scan) / rate_;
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
            code = adCode(inputs_.inputVolts(c, t), noise);
        }
        block_[static_cast<size_t>(s) * static_cast<size_t>(chans_) + static_cast<size_t>(c)] = code;
    }
}

void SimAcquisition::completeBlock(int64_t block)
{
    if (lost(block)) return;
    const auto slot = static_cast<size_t>(deliveredBefore(block) % bufs_);
    std::copy(block_.begin(), block_.end(), ring_.begin() + static_cast<std::ptrdiff_t>(slot * block_.size()));
}

} // namespace kx::sim
