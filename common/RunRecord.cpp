/*
 * Counts a run's blocks and sets them against the scan clock. start() must come first, as it sets
 * the time origin and the rates; each tick() then moves the last tick's time and the counts on,
 * and expected(), clock() and blockRate() work from those.
 */
#include "common/RunRecord.h"

#include <algorithm>
#include <cmath>

#include "common/WaitingBlocks.h"

namespace kx {

ClockVerdict clockVerdict(int64_t due, int64_t seen, double rateTolerance)
{
    ClockVerdict v;
    const double allowance = 1.0 + std::max(rateTolerance, 0.0) * static_cast<double>(std::max<int64_t>(due, 0));
    const auto wholeAllowance = static_cast<int64_t>(std::floor(allowance));
    const int64_t shortfall = due - seen;
    v.offClock = std::fabs(static_cast<double>(shortfall)) > allowance;
    // With due 500, seen 496 and a tolerance of 0.005 the allowance is 3.5: the shortfall of 4
    // exceeds it, and 4 - 3 leaves 1 missing.
    if (v.offClock && shortfall > 0) v.missing = shortfall - wholeAllowance;
    if (v.offClock && shortfall < 0) v.extra = -shortfall - wholeAllowance;
    v.ratio = due > 0 ? static_cast<double>(seen) / static_cast<double>(due) : 0.0;
    return v;
}

void RunRecord::start(double now, double scanRate, int32_t scansPerBlock, int16_t driverBuffers)
{
    *this = RunRecord{};
    start_ = last_ = now;
    scanRate_ = scanRate;
    // At least 1, since expected() divides by it.
    scansPerBlock_ = std::max<int32_t>(scansPerBlock, 1);
    driverBuffers_ = std::max<int16_t>(driverBuffers, 1);
}

RunRecord::TickBlocks RunRecord::tick(double now, int16_t waiting)
{
    longestInterval_ = std::max(longestInterval_, now - last_);
    last_ = now;
    ++ticks_;
    largestWaiting_ = std::max<int>(largestWaiting_, waiting);
    const WaitingBlocks count = countWaiting(waiting, driverBuffers_);
    received_ += count.received;
    lost_ += count.lost;
    const int64_t missingBefore = missing_;
    // clock() reads last_, received_ and lost_, so all three must be updated before this.
    missing_ = std::max(missing_, clock().missing);
    // Only the growth of missing_ is reported, so the ticks' losses add up to totalLost().
    return {count.received, count.lost + missing_ - missingBefore};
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
