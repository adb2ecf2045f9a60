#pragma once
// Which blocks after a D/A write of the walk hold the new level. A driver
// may notice a block late, so that a block the card completed before the
// write is handed over after it; the block the write fell into holds the
// old level and the new. Neither may count for the level. A block is known
// to be after the write by its number: the card cannot have begun it before
// the write at its fastest plausible scan clock. Before that number, by its
// content: blocks at the level before (every write of the walk moves a D/A)
// were converted before the write; the first that has moved is the one the
// write fell into, and the blocks after it are the new level's.
#include <cstdint>

#include "check/steps/DaWalk.h"
#include "check/model/Limits.h"
#include "check/steps/Measure.h"

namespace kx::check {

// The first block number (from 1) the card began after `secondsSinceStart`
// of its run at no more than `maxBlocksPerSecond`.
int64_t firstBlockAfter(double secondsSinceStart, double maxBlocksPerSecond);

class LevelStart {
public:
    // `previous`: the level before, as read (nullptr for the first level,
    // which is found by its number alone); `firstAfter` from firstBlockAfter.
    LevelStart(const WalkLevel* previous, int64_t firstAfter, const CheckLimits& limits)
        : previous_(previous), firstAfter_(firstAfter), limits_(limits)
    {
    }

    // Whether block `number` holds the new level (and so every block after it).
    bool holdsLevel(const Block& block, int64_t number);

    // Whether the block has moved from the level before on channel 1 or 2,
    // beyond what the noise of that level allows.
    bool movedFromPrevious(const Block& block) const;

private:
    const WalkLevel* previous_;
    int64_t firstAfter_;
    CheckLimits limits_;
    bool passedWrite_ = false; // the block the write fell into is behind
    bool found_ = false;
};

} // namespace kx::check
