#pragma once
// The D/A walk: both D/As step through the same levels in the same blocks,
// DA1 at the complement of DA0 (each bit set alone from 800, cleared alone
// from 7FF, 400 and BFF for bit 11 inside the range, and the ends), then each swings alone to its ends while the
// other holds mid-scale. From the block means of every channel at each
// level: each D/A's levels and bits, and the channels' isolation.
#include <array>
#include <optional>
#include <vector>

#include "check/model/CheckReport.h"
#include "check/model/Limits.h"
#include "check/steps/Measure.h"

namespace kx::check {

struct WalkLevel {
    int code0 = 0;      // DA0
    int code1 = 0;      // DA1
    bool alone = false; // one D/A moves while the other holds mid-scale
    std::array<SampleStats, 4> ch{}; // A/D channels 1..4 at this level
};

// The levels in the order they are set.
std::vector<WalkLevel> walkPlan();

// Levels that bits 0 and 1 are judged from, which take more blocks when the noise is high.
bool resolvesLowBits(const WalkLevel& level);

// Below this much noise (codes rms) a D/A's stuck bit would keep the A/D's
// bit still too, so the A/D's bits are judged only above it.
inline constexpr double kMinNoiseForAdBits = 0.5;

// Blocks each such level takes for a noise of `sigma` codes, 1..kMaxBlocksPerLevel.
inline constexpr int kMaxBlocksPerLevel = 8;
int lowBitBlockCount(double sigma, const CheckLimits& limits);

// Blocks every level takes for a noise of `sigma` codes, 1..kMaxBlocksPerLevel:
// enough that the level's mean is known to a tenth of its limit.
int levelBlockCount(double sigma, const CheckLimits& limits);

// What the walk read on the channel of D/A `da` (da + 1) while that D/A held
// `code`; none when no level held it.
std::optional<double> walkReading(const std::vector<WalkLevel>& levels, int da, int code);

// Step da0 or da1 (da 0 or 1; its channel is da + 1): every A/D bit of its
// channel changes; every level inside the A/D's range within
// limits.daLevelErrorCodes, and the rails reached; gain and offset from the
// levels inside the range within it at both ends of the scale; every bit's
// step within what the noise allows; a dead or swapped channel named.
StepResult daStep(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits);

// Channels 1 and 2 (index 0 and 1) that the isolation step finds picking up
// the other D/A's channel: their D/A's levels are not that D/A's alone.
std::array<bool, 2> picksUpTheOtherChannel(const std::vector<WalkLevel>& levels, const CheckLimits& limits);

// Steps da0 and da1: each by daStep, but for a D/A whose channel picks up the
// other's, which is not judged (one fault, one culprit: isolation names it).
std::array<StepResult, 2> daSteps(const std::vector<WalkLevel>& levels, const CheckLimits& limits);

// Step isolation: channels 1 and 2 neither swapped, shorted nor picking up
// each other's D/A; with the counters held low, channels 3 and 4 still, but
// for those `miswired` (they carry no counter's square wave).
StepResult isolationStep(const std::vector<WalkLevel>& levels, const CheckLimits& limits, bool countersHeldLow,
                         std::array<bool, 2> miswired = {false, false});

} // namespace kx::check
