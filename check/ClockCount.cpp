/*
 * Judges from timed polls of a block count whether whole blocks went missing or came extra against
 * the scan clock.
 */
#include "check/ClockCount.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx::check {

ClockCount clockCount(const std::vector<ClockPoll>& polls, double scanRate, int32_t scansPerBlock, double tolPct)
{
    ClockCount c;
    // Written as a negation so that a NaN rate is refused too.
    if (polls.empty() || !(scanRate > 0) || scansPerBlock < 1) return c;
    const double blockSeconds = scansPerBlock / scanRate;
    const double end = polls.back().seconds;
    c.expected = end / blockSeconds;
    c.toleranceBlocks = tolPct / 100 * c.expected + 0.5;
    double minLag = std::numeric_limits<double>::infinity();
    // The last poll always qualifies, so minLag ends finite.
    for (const ClockPoll& p : polls)
        if (p.seconds >= end - blockSeconds) minLag = std::min(minLag, p.seconds / blockSeconds - static_cast<double>(p.counted));
    // With 100 blocks expected and tolPct 0.1 the tolerance is 0.6: a lag of 1.2 gives 1 missing.
    if (minLag > c.toleranceBlocks) c.missing = static_cast<int64_t>(std::lround(minLag));
    if (minLag < -c.toleranceBlocks) c.extra = static_cast<int64_t>(std::lround(-minLag));
    return c;
}

} // namespace kx::check
