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

namespace kx::check {

struct WalkRun {
    std::vector<WalkLevel> levels; // those read before the stream broke or stalled, in the plan's order
    StreamRecord stream;
    std::string lostTrack; // a level not found in its time; the walk is then not judged
};

// initialResult is what Initial returned, the driver's to mean. With the
// counters wired, their outputs are held low meanwhile: channels 3 and 4
// must stay put.
WalkRun collectWalk(const CardBench& bench, const CheckLimits& limits, int32_t initialResult, bool countersWired);

} // namespace kx::check
