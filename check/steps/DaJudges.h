#pragma once
// What the D/A walk's levels say about one D/A, one question at a time:
// each judge reads the levels and the limits only, and says what it
// measured and which lines fail the D/A. daStep asks them in order, the
// first whose answer leaves nothing more to judge ending the step.
#include <optional>
#include <vector>

#include "check/model/CheckReport.h"
#include "check/model/Limits.h"
#include "check/steps/DaWalk.h"

namespace kx::check {

// The D/A's channel moves over the walk: less than the isolation limit from
// its lowest level mean to its highest, it is dead or not wired.
struct ChannelMoves {
    double spreadCodes = 0.0;
    std::optional<Sentence> failure;
};
ChannelMoves judgeChannelMoves(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits);

// Every bit of the D/A's A/D channel is seen both 0 and 1 over the walk.
// Judged only where the first level's noise would move a sound A/D's bits.
struct AdBitsMove {
    bool judged = false;
    int neverChanged = 0; // bits; 0 where not judged
    std::vector<Sentence> failures;
};
AdBitsMove judgeAdBits(int da, const std::vector<WalkLevel>& levels);

// The D/A's channel follows that D/A, not the other one.
struct FollowsOwnDa {
    double rmsErrorCodes = 0.0; // of the channel's level means from the codes its D/A held
    std::optional<Sentence> failure;
};
FollowsOwnDa judgeFollowsOwnDa(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits);

// Each level's mean against the code written, inside the A/D's range; at
// the rails only that the output reaches them.
struct LevelsWithin {
    std::vector<DaLevelPoint> points; // every level, in the walk's order
    double worstErrorCodes = 0.0;     // of the levels inside the range, signed
    int offLevels = 0;
    std::vector<Sentence> failures; // the worst six, then how many more
};
LevelsWithin judgeLevels(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits);

// Gain and offset from a least-squares line through the levels inside the
// range, carried to both ends of the scale; judged only where the line
// describes the levels (the D/A is linear).
struct GainWithin {
    double offsetCodes = 0.0;
    double gainErrorCodes = 0.0; // at full scale
    double errorAt000 = 0.0;
    double errorAtFff = 0.0;
    bool linear = false;
    std::optional<Sentence> failure;
};
GainWithin judgeGain(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits);

// Each bit's two steps (setting it alone, clearing it alone) against 2^bit
// at the D/A's gain `gain` (1 + its error as a share), within what the
// noise allows; a bit off is named shorted, stuck or stepping wrong.
struct BitsStep {
    std::vector<Measurement> measurements; // bit0_step_codes .. bit11_step_codes
    int badBits = 0;
    double worstStepErrorCodes = 0.0;
    std::vector<Sentence> failures;
};
BitsStep judgeBits(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits, double gain);

} // namespace kx::check
