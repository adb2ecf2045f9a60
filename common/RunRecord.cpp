#include "common/RunRecord.h"

#include <algorithm>
#include <cmath>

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
    if (waiting <= 0) return;
    received_ += std::min(waiting, driverBuffers_);
    lost_ += std::max(waiting - driverBuffers_, 0);
}

int64_t RunRecord::expected() const
{
    // The k-th block is complete k block periods after the start; the slack
    // keeps one due exactly at the tick from being lost to rounding.
    const double blocks = elapsed() * scanRate_ / scansPerBlock_;
    return blocks > 0 ? static_cast<int64_t>(std::floor(blocks + 1e-9)) : 0;
}

} // namespace kx
