#pragma once
// Arithmetic over the D/A walk's level means, shared by the D/A judges and
// the isolation step.
#include <utility>
#include <vector>

#include "check/steps/DaWalk.h"
#include "check/steps/Measure.h"

namespace kx::check {

// The code D/A `da` (0 or 1) held at a level.
inline int codeOf(const WalkLevel& level, int da) { return da == 0 ? level.code0 : level.code1; }

// Channel `ch` (0..3) at the level where D/A `da` held `code` while both
// walked; nullptr when no level held it.
const SampleStats* levelAt(const std::vector<WalkLevel>& levels, int da, int code, int ch);

// Root-mean-square difference of channel `ch`'s level means from the codes D/A `da` held.
double rmsAgainst(const std::vector<WalkLevel>& levels, int ch, int da);

// The lowest and the highest of channel `ch`'s level means.
std::pair<double, double> meansRange(const std::vector<WalkLevel>& levels, int ch);

inline double spreadOf(const std::vector<WalkLevel>& levels, int ch)
{
    const auto [lo, hi] = meansRange(levels, ch);
    return hi - lo;
}

} // namespace kx::check
