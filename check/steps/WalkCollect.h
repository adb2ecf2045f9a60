#pragma once
// The D/A walk's collection: both D/As set to each level of the plan in
// turn and the blocks of that level read, on a block stream of its own,
// faster than the acquisition's; the D/As are left at mid-scale.
#include <cstdint>
#include <string>
#include <vector>

#include "check/model/Limits.h"
#include "check/steps/BlockStream.h"
#include "check/steps/CardBench.h"
#include "check/steps/DaWalk.h"
#include "common/Sentence.h"

namespace kx::check {

struct WalkRun {
    std::vector<WalkLevel> levels; // those read before the stream broke or stalled, in the plan's order
    StreamRecord stream;
    Sentence lostTrack;  // a level not found in its time; the walk is then not judged
    Sentence shortCount; // the walk's count fell behind its own scan clock; the walk is then not judged
};

// Blocks the walk's stream counted fewer than its scan clock allows: the
// blocks the clock had completed a measured notice delay before the last
// count (the least lateness of any count, less a poll) against that count,
// and how far the counts fell behind the clock from the least lateness of
// all to the least of their last third, less the clock's tolerance over the
// run; the larger, in blocks. A notice delay that varies by less than the
// last third's least lateness loses none.
int64_t walkBlocksShort(const ArrivalLog& arrivals, double startSeconds, double blocksPerSecond, double pollSeconds,
                        double rateTolerance);

// initialResult is what Initial returned, the driver's to mean. With the
// counters wired, their outputs are held low meanwhile: channels 3 and 4
// must stay put.
WalkRun collectWalk(const CardBench& bench, const CheckLimits& limits, int32_t initialResult, bool countersWired);

} // namespace kx::check
