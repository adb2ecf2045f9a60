#include "check/steps/LevelStart.h"

#include <algorithm>
#include <cmath>

#include "check/model/CheckSettings.h"

namespace kx::check {

int64_t firstBlockAfter(double secondsSinceStart, double maxBlocksPerSecond)
{
    // Block k begins (k - 1) block periods after the card's start, which is not before StartIntr.
    return 1 + static_cast<int64_t>(std::ceil(std::max(0.0, secondsSinceStart) * maxBlocksPerSecond));
}

bool LevelStart::movedFromPrevious(const Block& block) const
{
    for (int ch = 0; ch < 2; ++ch) {
        const SampleStats& before = previous_->ch[static_cast<size_t>(ch)];
        const double sd = before.sd();
        const double seDiff = sd * std::sqrt(1.0 / kWalkScans + 1.0 / static_cast<double>(std::max(1L, before.count())));
        const double moved = std::fabs(channelMean(block, ch, kChans, kWalkScans) - before.mean());
        if (moved > std::max(limits_.daStepMinCodes, limits_.daStepSigmas * seDiff)) return true;
    }
    return false;
}

bool LevelStart::holdsLevel(const Block& block, int64_t number)
{
    if (found_ || number >= firstAfter_) return found_ = true;
    if (!previous_) return false;
    if (!passedWrite_) {
        // Still the level before: converted before the write. Else the write fell into it.
        if (movedFromPrevious(block)) passedWrite_ = true;
        return false;
    }
    return found_ = true;
}

} // namespace kx::check
