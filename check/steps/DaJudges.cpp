// The judges of one D/A's walk: its channel moving, its A/D's bits, which
// D/A its channel follows, its levels, its gain and offset, its bits.
#include "check/steps/DaJudges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "check/base/Format.h"
#include "check/steps/WalkMeans.h"
#include "common/Volts.h"

namespace kx::check {
namespace {

std::string daName(int da) { return format("DA%d", da); }

// The two pairs of codes that differ in bit b alone: setting it, clearing it.
std::array<std::pair<int, int>, 2> bitPairs(int b)
{
    // Each pair is {low code, high code}, the high one being the low plus 1 << b. Bit 3 gives 800
    // to 808 and 7F7 to 7FF, so it is tried once with bits 0 to 10 otherwise clear and once with
    // them set. Bit 11 needs pairs of its own: the general form below would give 800 to 800 and
    // 7FF to 7FF, no step at all, and 000 to 800 or 7FF to FFF would use the codes at the very
    // ends.
    if (b == 11) return {std::pair{0x400, 0xC00}, std::pair{0x3FF, 0xBFF}};
    return {std::pair{0x800, 0x800 | (1 << b)}, std::pair{0x7FF & ~(1 << b), 0x7FF}};
}

// A code whose output the A/D cannot show beyond the allowed error: the
// converters' ends, where an error past full scale reads as the rail.
bool atRail(int code, const CheckLimits& limits)
{
    // Both bounds are inclusive: with a limit of 3 codes, code 3 counts as the rail and code 4
    // does not.
    return code <= limits.daLevelErrorCodes || code >= kTopCode - limits.daLevelErrorCodes;
}

// The D/A's offset at mid-scale and its gain error at full scale (codes),
// by a least-squares line through the levels inside the A/D's range.
struct GainOffset {
    // All fields stay zero when no line could be fitted, which errorAt then turns into an error of
    // 0 at every code.
    double offset = 0;
    double gainAtFullScale = 0;
    double residualRms = 0; // of the levels about the line: within the level limit, the D/A is linear
    // The gain term is zero at kZeroCode and reaches minus the full gain error at code 000: an
    // offset of 1 with a gain error of 3 gives 1 - 3 = -2 there.
    double errorAt(int code) const { return offset + gainAtFullScale * (code - kZeroCode) / kZeroCode; }
};

// Fits error against distance from mid-scale, in two passes: the first gathers the sums and solves
// for the line, the second measures how far the level means scatter about it. Both passes must
// skip the same levels, those marked alone and those at the rail, or n would not match the
// residuals summed.
GainOffset gainOffset(const std::vector<WalkLevel>& levels, int da, const CheckLimits& limits)
{
    double n = 0, sx = 0, se = 0, sxx = 0, sxe = 0;
    for (const WalkLevel& l : levels) {
        const int code = codeOf(l, da);
        if (l.alone || atRail(code, limits)) continue;
        const double x = code - kZeroCode;
        const double e = l.ch[static_cast<size_t>(da)].mean() - code;
        n += 1;
        sx += x;
        se += e;
        sxx += x * x;
        sxe += x * e;
    }
    GainOffset g;
    // d is zero when all the levels used share one code, which leaves no slope to find; that case
    // and fewer than two levels return the zeros before anything is divided.
    const double d = n * sxx - sx * sx;
    if (n < 2 || !(d > 0)) return g;
    const double slope = (n * sxe - sx * se) / d;
    // The slope is codes of error per code of input, so multiplying by kZeroCode gives the error
    // gained from mid-scale to the end of the range.
    g.gainAtFullScale = slope * kZeroCode;
    g.offset = (se - slope * sx) / n;
    double sum = 0;
    for (const WalkLevel& l : levels) {
        const int code = codeOf(l, da);
        if (l.alone || atRail(code, limits)) continue;
        // The deviation from the fitted line, not from the ideal code: a pure gain or offset error
        // leaves it near zero, while a bad bit does not.
        const double r = l.ch[static_cast<size_t>(da)].mean() - code - g.errorAt(code);
        sum += r * r;
    }
    g.residualRms = std::sqrt(sum / n);
    return g;
}

} // namespace

// Fails when the channel's spread over the walk stays under the isolation limit. The sentence
// quotes the first level's mean as the reading for all of them, so levels must not be empty.
ChannelMoves judgeChannelMoves(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    const int ch = da; // DA0 -> channel 1, DA1 -> channel 2
    ChannelMoves j;
    j.spreadCodes = spreadOf(levels, ch);
    if (j.spreadCodes < limits.isolationCodes)
        j.failure = Sentence(KX_TEXT("channel {channel} reads {mean} at every {da} level: channel {channel} dead, or "
                                     "{da} not wired to it"),
                             {{"channel", std::to_string(ch + 1)},
                              {"mean", fixed(levels.front().ch[static_cast<size_t>(ch)].mean(), 3)},
                              {"da", daName(da)}});
    return j;
}

// Merges the samples of every level on this channel and looks for bits that held one value
// throughout. One sentence is added for each such bit, and neverChanged counts them.
AdBitsMove judgeAdBits(int da, const std::vector<WalkLevel>& levels)
{
    // A bit that never changes while the D/A walks end to end is the
    // converter's, told from a D/A's stuck bit by the noise, which moves
    // every bit of a sound A/D at one level or another.
    const int ch = da;
    AdBitsMove j;
    // On a channel this quiet the noise cannot be relied on to move the bits, so a bit held by the
    // D/A would look like one held by the A/D. The result goes back with judged left unset and no
    // failures.
    if (levels.front().ch[static_cast<size_t>(ch)].sd() < kMinNoiseForAdBits) return j;
    j.judged = true;
    SampleStats all;
    for (const WalkLevel& l : levels) all.merge(l.ch[static_cast<size_t>(ch)]);
    // A bit never seen high is stuck at 0, one never seen low is stuck at 1. If bit 3 always reads
    // 0, 008 is set in stuck0 and clear in stuck1, and the sentence takes its value, 0, from
    // stuck1.
    const int stuck0 = ~all.bitsSeenHigh() & 0xFFF;
    const int stuck1 = ~all.bitsSeenLow() & 0xFFF;
    j.neverChanged = std::popcount(static_cast<unsigned>(stuck0 | stuck1));
    const std::string name = daName(da);
    for (int b = 0; b < 12; ++b)
        if (((stuck0 | stuck1) >> b) & 1)
            j.failures.push_back(Sentence(KX_TEXT("A/D channel {channel} bit {bit} stuck at {value}: it reads {value} "
                                                  "in every sample while {da} walks 000 to FFF (an A/D fault, not "
                                                  "{da}'s)"),
                                          {{"channel", std::to_string(ch + 1)},
                                           {"bit", std::to_string(b)},
                                           {"value", std::to_string((stuck1 >> b) & 1)},
                                           {"da", name}}));
    return j;
}

// Compares the channel with the codes of both D/As. It fails only when the other one fits within
// the limit and its own does not; a channel that fits neither, or both, gets no failure here, and
// its levels are left to judgeLevels.
FollowsOwnDa judgeFollowsOwnDa(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    const int ch = da;
    FollowsOwnDa j;
    j.rmsErrorCodes = rmsAgainst(levels, ch, da);
    const double other = rmsAgainst(levels, ch, 1 - da);
    if (other <= limits.daLevelErrorCodes && j.rmsErrorCodes > limits.daLevelErrorCodes)
        j.failure = Sentence(KX_TEXT("channel {channel} follows {other}, not {da}: channels 1 and 2 swapped?"),
                             {{"channel", std::to_string(ch + 1)}, {"other", daName(1 - da)}, {"da", daName(da)}});
    return j;
}

// Judges every level of the walk, those marked alone included, and records a point for each.
// Levels at the rail are judged by how far they fall short of their code, the others by the error
// of their mean in either direction.
LevelsWithin judgeLevels(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    const int ch = da;
    const std::string name = daName(da);
    const double lim = limits.daLevelErrorCodes;
    LevelsWithin j;
    std::vector<std::pair<double, Sentence>> off;
    for (const WalkLevel& l : levels) {
        const int code = codeOf(l, da);
        const double mean = l.ch[static_cast<size_t>(ch)].mean();
        const std::string level =
            name + "=" + hex3(code) + (l.alone ? format(" (DA%d=%s)", 1 - da, hex3(codeOf(l, 1 - da)).c_str()) : "");
        if (atRail(code, limits)) {
            // By the median: hum or noise that the converter clips at the rail pulls the mean off it.
            const bool top = code >= kZeroCode;
            // Where there is no median, the mean stands in for it, in the judgement and in the
            // sentence alike.
            const std::optional<int> median = l.ch[static_cast<size_t>(ch)].medianNear(top);
            const double reached = median ? *median : mean;
            // Positive only on the inner side of the code: FFF with a median of 4090 is 5 short,
            // and 000 with a median of 5 is also 5 short. Rail levels skip worstErrorCodes, which
            // covers just the levels judged by their mean.
            const double shortfall = top ? code - reached : reached - code;
            j.points.push_back({code, mean, mean - code, false, shortfall > lim});
            if (shortfall > lim)
                off.emplace_back(shortfall,
                                 Sentence(KX_TEXT("{written}: channel {channel} median {median} (mean {mean}), short of "
                                                  "the rail by {shortfall} codes (limit {limit})"),
                                          {{"written", level},
                                           {"channel", std::to_string(ch + 1)},
                                           {"median", fixed(reached, 0)},
                                           {"mean", fixed(mean, 3)},
                                           {"shortfall", fixed(shortfall, 3)},
                                           {"limit", fixed(lim, 3)}}));
            continue;
        }
        const double e = mean - code;
        j.points.push_back({code, mean, e, true, std::fabs(e) > lim});
        if (std::fabs(e) > std::fabs(j.worstErrorCodes)) j.worstErrorCodes = e;
        if (std::fabs(e) > lim)
            off.emplace_back(std::fabs(e),
                             Sentence(KX_TEXT("{written}: channel {channel} mean {mean}, error {error} codes (limit {limit})"),
                                      {{"written", level},
                                       {"channel", std::to_string(ch + 1)},
                                       {"mean", fixed(mean, 3)},
                                       {"error", signedFixed(e, 3)},
                                       {"limit", fixed(lim, 3)}}));
    }
    // Worst first, ties kept in the order of the walk. Six are spelled out and the rest counted:
    // eight levels off give six sentences and "2 more", while offLevels still says 8.
    std::stable_sort(off.begin(), off.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    j.offLevels = static_cast<int>(off.size());
    for (int i = 0; i < std::min(j.offLevels, 6); ++i) j.failures.push_back(off[static_cast<size_t>(i)].second);
    if (j.offLevels > 6)
        j.failures.push_back(
            Sentence(KX_TEXT("... and {count} more levels off"), {{"count", std::to_string(j.offLevels - 6)}}));
    return j;
}

// Judges the fitted line at its two ends rather than gain and offset singly, since they can add up
// at one end and cancel at the other. The end errors are the line carried on to 000 and FFF,
// because rail levels take no part in the fit.
GainWithin judgeGain(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    const double lim = limits.daLevelErrorCodes;
    const GainOffset g = gainOffset(levels, da, limits);
    GainWithin j;
    j.offsetCodes = g.offset;
    j.gainErrorCodes = g.gainAtFullScale;
    j.errorAt000 = g.errorAt(0x000);
    j.errorAtFff = g.errorAt(0xFFF);
    // A D/A that the line does not describe has no gain to speak of: its levels and bits say what is wrong.
    j.linear = g.residualRms <= lim;
    if (j.linear && (std::fabs(j.errorAt000) > lim || std::fabs(j.errorAtFff) > lim))
        j.failure = Sentence(KX_TEXT("{da} gain error {gain} codes at full scale, offset {offset}: {at000} codes at "
                                     "000 and {atFff} at FFF (limit {limit})"),
                             {{"da", daName(da)},
                              {"gain", signedFixed(g.gainAtFullScale, 3)},
                              {"offset", signedFixed(g.offset, 3)},
                              {"at000", signedFixed(j.errorAt000, 3)},
                              {"atFff", signedFixed(j.errorAtFff, 3)},
                              {"limit", fixed(lim, 3)}});
    return j;
}

// Measures each bit's step twice, from the pairs of bitPairs, and names the kind of fault when a
// step is off. The walk has to hold every code those pairs use for this D/A. The gain scales the
// expected steps, so that a plain gain error is not charged to the bits.
BitsStep judgeBits(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits, double gain)
{
    const int ch = da;
    const std::string name = daName(da);
    BitsStep j;
    std::set<std::pair<int, int>> shortsTold; // one line a pair, found from either bit
    for (int b = 0; b < 12; ++b) {
        const double expected = (1 << b) * gain;
        std::array<double, 2> steps{};
        std::array<double, 2> tols{};
        double errorSum = 0; // of the four levels: a stuck-at-1 bit reads high, a stuck-at-0 one low
        size_t worse = 0;
        for (size_t k = 0; k < 2; ++k) {
            const auto [loCode, hiCode] = bitPairs(b)[k];
            const SampleStats* lo = levelAt(levels, da, loCode, ch);
            const SampleStats* hi = levelAt(levels, da, hiCode, ch);
            steps[k] = hi->mean() - lo->mean();
            const double se = std::sqrt(hi->varianceOfMean() + lo->varianceOfMean());
            // The noise part has a floor: at 4 sigmas of a standard error of 0.1 it would be 0.4,
            // so a minimum of 1 code wins. The gain part grows with the bit's weight, since the
            // same gain error moves a high bit's step by more codes.
            tols[k] = std::max(limits.daStepMinCodes, limits.daStepSigmas * se) + limits.daStepGainTolPct / 100 * expected;
            errorSum += (lo->mean() - loCode) + (hi->mean() - hiCode);
            const double e = steps[k] - expected;
            j.worstStepErrorCodes = std::max(j.worstStepErrorCodes, std::fabs(e));
            // Ranked by error over tolerance, not by error alone, because the two pairs can have
            // different noise. If the worse step is within its tolerance, so is the other, and the
            // single test further down is enough for both.
            if (std::fabs(e) / tols[k] > std::fabs(steps[worse] - expected) / tols[worse]) worse = k;
        }
        // The step farther off its tolerance, against it: what the text counts, the figure shows.
        j.measurements.push_back(
            {format("bit%d_step_codes", b), steps[worse], expected - tols[worse], expected + tols[worse]});
        if (std::fabs(steps[worse] - expected) <= tols[worse]) continue;
        ++j.badBits;
        const double tol = std::max(tols[0], tols[1]);
        // A bit that brings another along when set is shorted to it.
        int partner = -1;
        // Looks for a first step too large by another bit's weight: at a gain of 1, bit 2 stepping
        // 36 codes instead of 4 is 32 over, which points to bit 5. The lowest matching bit is
        // taken.
        for (int k = 0; k < 12 && partner < 0; ++k)
            if (k != b && std::fabs(steps[0] - (expected + (1 << k) * gain)) <= tol) partner = k;
        const std::vector<Sentence::Place> stepPlaces{{"da", name},
                                                  {"bit", std::to_string(b)},
                                                  {"step0", signedFixed(steps[0], 3)},
                                                  {"step1", signedFixed(steps[1], 3)},
                                                  {"expected", fixed(expected, 0)},
                                                  {"tolerance", fixed(tol, 3)}};
        if (partner >= 0) {
            // Ordering the two bits makes 2 with 5 and 5 with 2 the same entry, so the second find
            // adds no sentence, though badBits has counted both bits.
            if (shortsTold.insert({std::min(b, partner), std::max(b, partner)}).second) {
                std::vector<Sentence::Place> places = stepPlaces;
                places.emplace_back("low", std::to_string(std::min(b, partner)));
                places.emplace_back("high", std::to_string(std::max(b, partner)));
                j.failures.push_back(Sentence(KX_TEXT("{da} bits {low} and {high} shorted? (setting bit {bit} alone "
                                                      "steps {step0} codes, expected {expected} +/- {tolerance})"),
                                              std::move(places)));
            }
        } else if (std::fabs(steps[0]) < expected / 2 && std::fabs(steps[1]) < expected / 2) {
            // Neither pair moves by half the bit's weight: for bit 4 at a gain of 1, both steps
            // are under 8 codes where 16 are due.
            std::vector<Sentence::Place> places = stepPlaces;
            // With bit 4 stuck at 1, the two low codes read 16 high and the two high codes are
            // right, a sum of +32; stuck at 0 gives -32.
            places.emplace_back("value", errorSum > 0 ? "1" : "0");
            j.failures.push_back(Sentence(KX_TEXT("{da} bit {bit} stuck at {value} (steps {step0} and {step1} codes, "
                                                  "expected {expected} +/- {tolerance})"),
                                          std::move(places)));
        } else {
            // What is left is a bit that moves, but by the wrong amount or in one pair only, so
            // the steps are reported without naming a cause.
            j.failures.push_back(Sentence(
                KX_TEXT("{da} bit {bit} steps {step0} and {step1} codes, expected {expected} +/- {tolerance}"), stepPlaces));
        }
    }
    return j;
}

} // namespace kx::check
