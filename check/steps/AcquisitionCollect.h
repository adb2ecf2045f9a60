#pragma once
// The acquisition's collection: the program's own acquisition for the set
// duration, with the D/As at two distinct levels and the counters' square
// waves on, every block kept per channel and its channel order checked.
#include <array>
#include <cstdint>
#include <vector>

#include "check/steps/AcquisitionStep.h"
#include "check/steps/CardBench.h"
#include "check/steps/DaWalk.h"

namespace kx::check {

struct AcquisitionPlan {
    bool analog = true;  // the D/As wired to channels 1 and 2
    bool counter = true; // the counters wired to channels 3 and 4
    int divisor1 = 2;
    int divisor2 = 2;
    double durationSeconds = 3.0;
    int32_t initialResult = 0; // what Initial returned, the driver's to mean
    // What the walk read of the D/As' levels, and the channels whose A/D it
    // found with a bit that never changes (their blocks say nothing of the order).
    const std::vector<WalkLevel>* walkLevels = nullptr;
    std::array<bool, 2> adFaulty{false, false};
};

AcquisitionRun collectAcquisition(const CardBench& bench, const AcquisitionPlan& plan);

} // namespace kx::check
