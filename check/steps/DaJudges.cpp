// The judges of one D/A's walk: its channel moving, its A/D's bits, which
// D/A its channel follows, its levels, its gain and offset, its bits.
#include "check/steps/DaJudges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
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
    if (b == 11) return {std::pair{0x400, 0xC00}, std::pair{0x3FF, 0xBFF}};
    return {std::pair{0x800, 0x800 | (1 << b)}, std::pair{0x7FF & ~(1 << b), 0x7FF}};
}

// A code whose output the A/D cannot show beyond the allowed error: the
// converters' ends, where an error past full scale reads as the rail.
bool atRail(int code, const CheckLimits& limits)
{
    return code <= limits.daLevelErrorCodes || code >= kTopCode - limits.daLevelErrorCodes;
}

// The D/A's offset at mid-scale and its gain error at full scale (codes),
// by a least-squares line through the levels inside the A/D's range.
struct GainOffset {
    double offset = 0;
    double gainAtFullScale = 0;
    double residualRms = 0; // of the levels about the line: within the level limit, the D/A is linear
    double errorAt(int code) const { return offset + gainAtFullScale * (code - kZeroCode) / kZeroCode; }
};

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
    const double d = n * sxx - sx * sx;
    if (n < 2 || !(d > 0)) return g;
    const double slope = (n * sxe - sx * se) / d;
    g.gainAtFullScale = slope * kZeroCode;
    g.offset = (se - slope * sx) / n;
    double sum = 0;
    for (const WalkLevel& l : levels) {
        const int code = codeOf(l, da);
        if (l.alone || atRail(code, limits)) continue;
        const double r = l.ch[static_cast<size_t>(da)].mean() - code - g.errorAt(code);
        sum += r * r;
    }
    g.residualRms = std::sqrt(sum / n);
    return g;
}

} // namespace

ChannelMoves judgeChannelMoves(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    const int ch = da; // DA0 -> channel 1, DA1 -> channel 2
    ChannelMoves j;
    j.spreadCodes = spreadOf(levels, ch);
    if (j.spreadCodes < limits.isolationCodes)
        j.failure = format("channel %d reads %.3f at every %s level: channel %d dead, or %s not wired to it", ch + 1,
                           levels.front().ch[static_cast<size_t>(ch)].mean(), daName(da).c_str(), ch + 1,
                           daName(da).c_str());
    return j;
}

AdBitsMove judgeAdBits(int da, const std::vector<WalkLevel>& levels)
{
    // A bit that never changes while the D/A walks end to end is the
    // converter's, told from a D/A's stuck bit by the noise, which moves
    // every bit of a sound A/D at one level or another.
    const int ch = da;
    AdBitsMove j;
    if (levels.front().ch[static_cast<size_t>(ch)].sd() < kMinNoiseForAdBits) return j;
    j.judged = true;
    SampleStats all;
    for (const WalkLevel& l : levels) all.merge(l.ch[static_cast<size_t>(ch)]);
    const int stuck0 = ~all.bitsSeenHigh() & 0xFFF;
    const int stuck1 = ~all.bitsSeenLow() & 0xFFF;
    j.neverChanged = std::popcount(static_cast<unsigned>(stuck0 | stuck1));
    const std::string name = daName(da);
    for (int b = 0; b < 12; ++b)
        if (((stuck0 | stuck1) >> b) & 1)
            j.failures.push_back(format("A/D channel %d bit %d stuck at %d: it reads %d in every sample while %s walks "
                                        "000 to FFF (an A/D fault, not %s's)",
                                        ch + 1, b, (stuck1 >> b) & 1, (stuck1 >> b) & 1, name.c_str(), name.c_str()));
    return j;
}

FollowsOwnDa judgeFollowsOwnDa(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    const int ch = da;
    FollowsOwnDa j;
    j.rmsErrorCodes = rmsAgainst(levels, ch, da);
    const double other = rmsAgainst(levels, ch, 1 - da);
    if (other <= limits.daLevelErrorCodes && j.rmsErrorCodes > limits.daLevelErrorCodes)
        j.failure = format("channel %d follows DA%d, not %s: channels 1 and 2 swapped?", ch + 1, 1 - da,
                           daName(da).c_str());
    return j;
}

LevelsWithin judgeLevels(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    const int ch = da;
    const std::string name = daName(da);
    const double lim = limits.daLevelErrorCodes;
    LevelsWithin j;
    std::vector<std::pair<double, std::string>> off;
    for (const WalkLevel& l : levels) {
        const int code = codeOf(l, da);
        const double mean = l.ch[static_cast<size_t>(ch)].mean();
        const std::string level =
            name + "=" + hex3(code) + (l.alone ? format(" (DA%d=%s)", 1 - da, hex3(codeOf(l, 1 - da)).c_str()) : "");
        if (atRail(code, limits)) {
            // By the median: hum or noise that the converter clips at the rail pulls the mean off it.
            const bool top = code >= kZeroCode;
            const std::optional<int> median = l.ch[static_cast<size_t>(ch)].medianNear(top);
            const double reached = median ? *median : mean;
            const double shortfall = top ? code - reached : reached - code;
            j.points.push_back({code, mean, mean - code, false, shortfall > lim});
            if (shortfall > lim)
                off.emplace_back(shortfall, format("%s: channel %d median %.0f (mean %.3f), short of the rail by %.3f "
                                                   "codes (limit %.3f)",
                                                   level.c_str(), ch + 1, reached, mean, shortfall, lim));
            continue;
        }
        const double e = mean - code;
        j.points.push_back({code, mean, e, true, std::fabs(e) > lim});
        if (std::fabs(e) > std::fabs(j.worstErrorCodes)) j.worstErrorCodes = e;
        if (std::fabs(e) > lim)
            off.emplace_back(std::fabs(e), format("%s: channel %d mean %.3f, error %+.3f codes (limit %.3f)",
                                                  level.c_str(), ch + 1, mean, e, lim));
    }
    std::stable_sort(off.begin(), off.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    j.offLevels = static_cast<int>(off.size());
    for (int i = 0; i < std::min(j.offLevels, 6); ++i) j.failures.push_back(off[static_cast<size_t>(i)].second);
    if (j.offLevels > 6) j.failures.push_back(format("... and %d more levels off", j.offLevels - 6));
    return j;
}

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
        j.failure = format("%s gain error %+.3f codes at full scale, offset %+.3f: %+.3f codes at 000 and %+.3f at "
                           "FFF (limit %.3f)",
                           daName(da).c_str(), g.gainAtFullScale, g.offset, j.errorAt000, j.errorAtFff, lim);
    return j;
}

BitsStep judgeBits(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits, double gain)
{
    const int ch = da;
    const std::string name = daName(da);
    BitsStep j;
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
            tols[k] = std::max(limits.daStepMinCodes, limits.daStepSigmas * se) + limits.daStepGainTolPct / 100 * expected;
            errorSum += (lo->mean() - loCode) + (hi->mean() - hiCode);
            const double e = steps[k] - expected;
            j.worstStepErrorCodes = std::max(j.worstStepErrorCodes, std::fabs(e));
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
        for (int k = 0; k < 12 && partner < 0; ++k)
            if (k != b && std::fabs(steps[0] - (expected + (1 << k) * gain)) <= tol) partner = k;
        if (partner >= 0) {
            const std::string pair =
                format("%s bits %d and %d shorted?", name.c_str(), std::min(b, partner), std::max(b, partner));
            const bool told = std::any_of(j.failures.begin(), j.failures.end(),
                                          [&](const std::string& d) { return d.rfind(pair, 0) == 0; });
            if (!told)
                j.failures.push_back(pair + format(" (setting bit %d alone steps %+.3f codes, expected %.0f +/- %.3f)",
                                                   b, steps[0], expected, tol));
        } else if (std::fabs(steps[0]) < expected / 2 && std::fabs(steps[1]) < expected / 2) {
            j.failures.push_back(format("%s bit %d stuck at %d (steps %+.3f and %+.3f codes, expected %.0f +/- %.3f)",
                                        name.c_str(), b, errorSum > 0 ? 1 : 0, steps[0], steps[1], expected, tol));
        } else {
            j.failures.push_back(format("%s bit %d steps %+.3f and %+.3f codes, expected %.0f +/- %.3f", name.c_str(),
                                        b, steps[0], steps[1], expected, tol));
        }
    }
    return j;
}

} // namespace kx::check
