/*
 * Computes per-channel figures over the walk's levels, each taken afresh from the vector handed
 * in.
 */
#include "check/steps/WalkMeans.h"

#include <algorithm>
#include <cmath>

namespace kx::check {

const SampleStats* levelAt(const std::vector<WalkLevel>& levels, int da, int code, int ch)
{
    // A level marked alone is passed over even if its code matches. The pointer lives no longer
    // than the caller's vector.
    for (const WalkLevel& l : levels)
        if (!l.alone && codeOf(l, da) == code) return &l.ch[static_cast<size_t>(ch)];
    return nullptr;
}

double rmsAgainst(const std::vector<WalkLevel>& levels, int ch, int da)
{
    double sum = 0;
    for (const WalkLevel& l : levels) {
        const double e = l.ch[static_cast<size_t>(ch)].mean() - codeOf(l, da);
        sum += e * e;
    }
    return std::sqrt(sum / static_cast<double>(levels.size()));
}

std::pair<double, double> meansRange(const std::vector<WalkLevel>& levels, int ch)
{
    // Bounds that real means replace; with no levels they come back as they are, lo above hi.
    double lo = 1e9;
    double hi = -1e9;
    for (const WalkLevel& l : levels) {
        lo = std::min(lo, l.ch[static_cast<size_t>(ch)].mean());
        hi = std::max(hi, l.ch[static_cast<size_t>(ch)].mean());
    }
    return {lo, hi};
}

} // namespace kx::check
