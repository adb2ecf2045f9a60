#pragma once
// Step noise: each A/D channel's noise where it holds a level, from the
// longest unbroken run of blocks of the acquisition step.
#include <vector>

#include "check/model/CheckReport.h"
#include "check/model/Limits.h"

namespace kx::check {

// channels[c]: channel c + 1's samples. Channels 1 and 2 hold a D/A level
// when `analog`, 3 and 4 a square wave when `counter`.
StepResult noiseStep(const std::vector<std::vector<int>>& channels, bool analog, bool counter,
                     const CheckLimits& limits);

} // namespace kx::check
