#include "common/RunRecord.h"

#include <algorithm>
#include <cmath>

#include "common/WaitingBlocks.h"

namespace kx {

void RunRecord::start(double now, double scanRate, int32_t scansPerBlock, int16_t driverBuffers)
{
    *this = RunRecord{};
    start_ = last_ = now;
    scanRate_ = scanRate;
    scansPerBlock_ = std::max<int32_t>(scansPerBlock, 1);
    driverBuffers_ = std::max<int16_t>(driverBuffers, 1);
}

void RunRecord::tick(double now, int16_t waiting)
{
    longestInterval_ = std::max(longestInterval_, now - last_);
    last_ = now;
    ++ticks_;
    largestWaiting_ = std::max<int>(largestWaiting_, waiting);
    const WaitingBlocks count = countWaiting(waiting, driverBuffers_);
    received_ += count.received;
    lost_ += count.lost;
}

int64_t RunRecord::expected() const
{
    // The k-th block is complete k block periods after the start; the slack
    // keeps one due exactly at the tick from being lost to rounding.
    const double blocks = elapsed() * scanRate_ / scansPerBlock_;
    return blocks > 0 ? static_cast<int64_t>(std::floor(blocks + 1e-9)) : 0;
}

double RunRecord::blockRate() const
{
    const double seconds = elapsed();
    return seconds > 0 ? static_cast<double>(received_) / seconds : 0.0;
}

} // namespace kx
