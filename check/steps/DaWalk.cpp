// The D/A walk's plan, and what the block means of its levels say about
// each D/A, each of its bits and the channels' isolation.
#include "check/steps/DaWalk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "check/base/Format.h"
#include "check/model/CheckSettings.h"

namespace kx::check {
namespace {

// The D/A walk: from mid-scale each bit set alone (and from 7FF each bit
// cleared alone), and the two ends. DA1 walks the complement of DA0 in the
// same blocks, so that the two channels never read alike on a good card.
std::vector<int> walkCodes()
{
    std::vector<int> c{0x800};
    for (int b = 0; b < 11; ++b) c.push_back(0x800 | (1 << b));
    c.push_back(0x7FF);
    for (int b = 0; b < 11; ++b) c.push_back(0x7FF & ~(1 << b));
    // Bit 11 set and cleared away from the rails, where the A/D shows any error.
    c.push_back(0x400);
    c.push_back(0xBFF);
    c.push_back(0x000);
    c.push_back(0xFFF);
    return c;
}

// The two pairs of codes that differ in bit b alone: setting it, clearing it.
std::array<std::pair<int, int>, 2> bitPairs(int b)
{
    if (b == 11) return {std::pair{0x400, 0xC00}, std::pair{0x3FF, 0xBFF}};
    return {std::pair{0x800, 0x800 | (1 << b)}, std::pair{0x7FF & ~(1 << b), 0x7FF}};
}

// After the walk, each D/A to its two ends alone while the other holds
// mid-scale: the channel of the one that holds must stay put.
constexpr std::array<std::pair<int, int>, 4> kAloneLevels{
    std::pair{0x000, 0x800}, std::pair{0xFFF, 0x800}, std::pair{0x800, 0x000}, std::pair{0x800, 0xFFF}};

// The mean of channel `ch` at the level where the D/A `da` held `code`.
const SampleStats* at(const std::vector<WalkLevel>& levels, int da, int code, int ch)
{
    for (const WalkLevel& l : levels)
        if (!l.alone && (da == 0 ? l.code0 : l.code1) == code) return &l.ch[static_cast<size_t>(ch)];
    return nullptr;
}

// Root-mean-square difference of a channel's level means from the codes one D/A held.
double rmsAgainst(const std::vector<WalkLevel>& levels, int ch, int da)
{
    double sum = 0;
    for (const WalkLevel& l : levels) {
        const double e = l.ch[static_cast<size_t>(ch)].mean() - (da == 0 ? l.code0 : l.code1);
        sum += e * e;
    }
    return std::sqrt(sum / static_cast<double>(levels.size()));
}

// A code whose output the A/D cannot show beyond the allowed error: the
// converters' ends, where an error past full scale reads as the rail.
bool atRail(int code, const CheckLimits& limits)
{
    return code <= limits.daLevelErrorCodes || code >= 4095 - limits.daLevelErrorCodes;
}

// The D/A's offset at mid-scale and its gain error at full scale (codes),
// by a least-squares line through the levels inside the A/D's range.
struct GainOffset {
    double offset = 0;
    double gainAtFullScale = 0;
    double residualRms = 0; // of the levels about the line: within the level limit, the D/A is linear
    double errorAt(int code) const { return offset + gainAtFullScale * (code - 2048) / 2048.0; }
};

GainOffset gainOffset(const std::vector<WalkLevel>& levels, int da, const CheckLimits& limits)
{
    double n = 0, sx = 0, se = 0, sxx = 0, sxe = 0;
    for (const WalkLevel& l : levels) {
        const int code = da == 0 ? l.code0 : l.code1;
        if (l.alone || atRail(code, limits)) continue;
        const double x = code - 2048.0;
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
    g.gainAtFullScale = slope * 2048;
    g.offset = (se - slope * sx) / n;
    double sum = 0;
    for (const WalkLevel& l : levels) {
        const int code = da == 0 ? l.code0 : l.code1;
        if (l.alone || atRail(code, limits)) continue;
        const double r = l.ch[static_cast<size_t>(da)].mean() - code - g.errorAt(code);
        sum += r * r;
    }
    g.residualRms = std::sqrt(sum / n);
    return g;
}

// The lowest and the highest of a channel's level means.
std::pair<double, double> meansRange(const std::vector<WalkLevel>& levels, int ch)
{
    double lo = 1e9;
    double hi = -1e9;
    for (const WalkLevel& l : levels) {
        lo = std::min(lo, l.ch[static_cast<size_t>(ch)].mean());
        hi = std::max(hi, l.ch[static_cast<size_t>(ch)].mean());
    }
    return {lo, hi};
}

double spreadOf(const std::vector<WalkLevel>& levels, int ch)
{
    const auto [lo, hi] = meansRange(levels, ch);
    return hi - lo;
}

// A channel that no D/A drives, level by level: its spread is judged, so
// the levels farthest apart are the ones off when it is too wide.
IsolationSeries stillChannelSeries(const std::vector<WalkLevel>& levels, int ch, double allowed)
{
    const auto [lo, hi] = meansRange(levels, ch);
    const bool tooWide = hi - lo > allowed;
    const double middle = (lo + hi) / 2;
    IsolationSeries series{ch + 1, -1, {}, allowed};
    for (size_t i = 0; i < levels.size(); ++i) {
        const double mean = levels[i].ch[static_cast<size_t>(ch)].mean();
        const double movement = mean - middle;
        const bool off = tooWide && (mean == lo || mean == hi || std::fabs(movement) > allowed / 2);
        series.points.push_back({static_cast<int>(i), mean, movement, off});
    }
    return series;
}

} // namespace

std::vector<WalkLevel> walkPlan()
{
    std::vector<WalkLevel> plan;
    for (int c : walkCodes()) plan.push_back(WalkLevel{c, 0xFFF ^ c, false, {}});
    for (const auto& [c0, c1] : kAloneLevels) plan.push_back(WalkLevel{c0, c1, true, {}});
    return plan;
}

bool resolvesLowBits(const WalkLevel& l)
{
    if (l.alone) return false;
    for (int code : {0x800, 0x801, 0x802, 0x7FF, 0x7FE, 0x7FD})
        if (l.code0 == code) return true;
    return false;
}

int lowBitBlockCount(double sigma, const CheckLimits& limits)
{
    // Enough samples a level that a one-code step's tolerance stays within half a code.
    const double rootSamples = 2 * limits.daStepSigmas * sigma * std::sqrt(2.0);
    return std::clamp(static_cast<int>(std::ceil(rootSamples * rootSamples / kWalkScans)), 1, kMaxBlocksPerLevel);
}

int levelBlockCount(double sigma, const CheckLimits& limits)
{
    const double rootSamples = sigma / (limits.daLevelErrorCodes / 10);
    return std::clamp(static_cast<int>(std::ceil(rootSamples * rootSamples / kWalkScans)), 1, kMaxBlocksPerLevel);
}

std::optional<double> walkReading(const std::vector<WalkLevel>& levels, int da, int code)
{
    const SampleStats* level = at(levels, da, code, da);
    if (!level) return std::nullopt;
    return level->mean();
}

StepResult daStep(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    const int ch = da; // DA0 -> channel 1, DA1 -> channel 2
    StepResult s{da == 0 ? Step::Da0 : Step::Da1, Outcome::Pass};
    const std::string name = format("DA%d", da);
    const int chNo = ch + 1;

    const double spread = spreadOf(levels, ch);
    if (spread < limits.isolationCodes) {
        s.outcome = Outcome::Fail;
        s.summary = format("channel %d reads %.3f at every %s level: channel %d dead, or %s not wired to it", chNo,
                           levels.front().ch[static_cast<size_t>(ch)].mean(), name.c_str(), chNo, name.c_str());
        s.figures.push_back({"spread_codes", spread});
        return s;
    }
    // The A/D first: a bit that never changes while the D/A walks end to end
    // is the converter's, told from a D/A's stuck bit by the noise, which
    // moves every bit of a sound A/D at one level or another.
    SampleStats all;
    for (const WalkLevel& l : levels) all.merge(l.ch[static_cast<size_t>(ch)]);
    const double noise = levels.front().ch[static_cast<size_t>(ch)].sd();
    s.figures.push_back({"ad_bits_never_changed", 0});
    if (noise >= kMinNoiseForAdBits) {
        const int stuck0 = ~all.bitsSeenHigh() & 0xFFF;
        const int stuck1 = ~all.bitsSeenLow() & 0xFFF;
        s.figures.back() = {"ad_bits_never_changed", static_cast<double>(std::popcount(static_cast<unsigned>(stuck0 | stuck1))), {}, 0.0};
        for (int b = 0; b < 12; ++b)
            if (((stuck0 | stuck1) >> b) & 1)
                s.details.push_back(format("A/D channel %d bit %d stuck at %d: it reads %d in every sample while %s walks "
                                           "000 to FFF (an A/D fault, not %s's)",
                                           chNo, b, (stuck1 >> b) & 1, (stuck1 >> b) & 1, name.c_str(), name.c_str()));
        if (!s.details.empty()) {
            s.outcome = Outcome::Fail;
            s.summary = s.details.front();
            return s;
        }
    }

    const double own = rmsAgainst(levels, ch, da);
    const double other = rmsAgainst(levels, ch, 1 - da);
    s.figures.push_back({"rms_error_codes", own});
    if (other <= limits.daLevelErrorCodes && own > limits.daLevelErrorCodes) {
        s.outcome = Outcome::Fail;
        s.summary = format("channel %d follows DA%d, not %s: channels 1 and 2 swapped?", chNo, 1 - da, name.c_str());
        return s;
    }

    // Levels inside the A/D's range: the block mean against the code
    // written, the worst first. At the rails only that the output reaches them.
    const double lim = limits.daLevelErrorCodes;
    s.series.daLevelLimitCodes = lim;
    double worst = 0;
    std::vector<std::pair<double, std::string>> offLevels;
    for (const WalkLevel& l : levels) {
        const int code = da == 0 ? l.code0 : l.code1;
        const double mean = l.ch[static_cast<size_t>(ch)].mean();
        const std::string level =
            name + "=" + hex3(code) + (l.alone ? format(" (DA%d=%s)", 1 - da, hex3(da == 0 ? l.code1 : l.code0).c_str()) : "");
        if (atRail(code, limits)) {
            const double shortfall = code < 2048 ? mean - code : code - mean;
            s.series.daLevels.push_back({code, mean, mean - code, false, shortfall > lim});
            if (shortfall > lim)
                offLevels.emplace_back(shortfall, format("%s: channel %d mean %.3f, short of the rail by %.3f codes (limit "
                                                      "%.3f)",
                                                      level.c_str(), chNo, mean, shortfall, lim));
            continue;
        }
        const double e = mean - code;
        s.series.daLevels.push_back({code, mean, e, true, std::fabs(e) > lim});
        if (std::fabs(e) > std::fabs(worst)) worst = e;
        if (std::fabs(e) > lim)
            offLevels.emplace_back(std::fabs(e), format("%s: channel %d mean %.3f, error %+.3f codes (limit %.3f)",
                                                        level.c_str(), chNo, mean, e, lim));
    }
    std::stable_sort(offLevels.begin(), offLevels.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const int bad = static_cast<int>(offLevels.size());
    for (int i = 0; i < std::min(bad, 6); ++i) s.details.push_back(offLevels[static_cast<size_t>(i)].second);
    if (bad > 6) s.details.push_back(format("... and %d more levels off", bad - 6));
    s.figures.push_back({"worst_level_error_codes", worst, -lim, lim});

    // Gain and offset from the levels inside the range, carried to both ends
    // of the scale, where an error beyond full scale would read as the rail.
    const GainOffset g = gainOffset(levels, da, limits);
    const double at000 = g.errorAt(0x000);
    const double atFff = g.errorAt(0xFFF);
    s.figures.push_back({"offset_codes", g.offset});
    s.figures.push_back({"gain_error_codes", g.gainAtFullScale});
    s.figures.push_back({"error_at_000_codes", at000, -lim, lim});
    s.figures.push_back({"error_at_FFF_codes", atFff, -lim, lim});
    // A D/A that the line does not describe has no gain to speak of: its levels and bits say what is wrong.
    const bool linear = g.residualRms <= lim;
    const bool gainOff = linear && (std::fabs(at000) > lim || std::fabs(atFff) > lim);
    if (gainOff)
        s.details.push_back(format("%s gain error %+.3f codes at full scale, offset %+.3f: %+.3f codes at 000 and %+.3f at "
                                   "FFF (limit %.3f)",
                                   name.c_str(), g.gainAtFullScale, g.offset, at000, atFff, lim));

    // Bits: each bit's two steps against 2^bit at the D/A's own gain (which
    // is judged above), within what the noise allows.
    const double gain = linear ? 1 + g.gainAtFullScale / 2048 : 1.0;
    double worstStep = 0;
    int badBits = 0;
    for (int b = 0; b < 12; ++b) {
        const double expected = (1 << b) * gain;
        std::array<double, 2> steps{};
        std::array<double, 2> tols{};
        double errorSum = 0; // of the four levels: a stuck-at-1 bit reads high, a stuck-at-0 one low
        size_t worse = 0;
        for (size_t k = 0; k < 2; ++k) {
            const auto [loCode, hiCode] = bitPairs(b)[k];
            const SampleStats* lo = at(levels, da, loCode, ch);
            const SampleStats* hi = at(levels, da, hiCode, ch);
            steps[k] = hi->mean() - lo->mean();
            const double se = std::sqrt(hi->varianceOfMean() + lo->varianceOfMean());
            tols[k] = std::max(limits.daStepMinCodes, limits.daStepSigmas * se) + limits.daStepGainTolPct / 100 * expected;
            errorSum += (lo->mean() - loCode) + (hi->mean() - hiCode);
            const double e = steps[k] - expected;
            worstStep = std::max(worstStep, std::fabs(e));
            if (std::fabs(e) / tols[k] > std::fabs(steps[worse] - expected) / tols[worse]) worse = k;
        }
        // The step farther off its tolerance, against it: what the text counts, the figure shows.
        s.figures.push_back({format("bit%d_step_codes", b), steps[worse], expected - tols[worse], expected + tols[worse]});
        const bool off = std::fabs(steps[worse] - expected) > tols[worse];
        if (!off) continue;
        ++badBits;
        const double tol = std::max(tols[0], tols[1]);
        // A bit that brings another along when set is shorted to it.
        int partner = -1;
        for (int k = 0; k < 12 && partner < 0; ++k)
            if (k != b && std::fabs(steps[0] - (expected + (1 << k) * gain)) <= tol) partner = k;
        if (partner >= 0) {
            const std::string line = format("%s bits %d and %d shorted? (setting bit %d alone steps %+.3f codes, expected "
                                            "%.0f +/- %.3f)",
                                            name.c_str(), std::min(b, partner), std::max(b, partner), b, steps[0],
                                            expected, tol);
            const std::string pair = format("%s bits %d and %d shorted?", name.c_str(), std::min(b, partner),
                                            std::max(b, partner));
            const bool told = std::any_of(s.details.begin(), s.details.end(),
                                          [&](const std::string& d) { return d.rfind(pair, 0) == 0; });
            if (!told) s.details.push_back(line);
        } else if (std::fabs(steps[0]) < expected / 2 && std::fabs(steps[1]) < expected / 2) {
            s.details.push_back(format("%s bit %d stuck at %d (steps %+.3f and %+.3f codes, expected %.0f +/- %.3f)",
                                       name.c_str(), b, errorSum > 0 ? 1 : 0, steps[0], steps[1], expected, tol));
        } else {
            s.details.push_back(format("%s bit %d steps %+.3f and %+.3f codes, expected %.0f +/- %.3f", name.c_str(),
                                       b, steps[0], steps[1], expected, tol));
        }
    }
    if (bad > 0 || badBits > 0 || gainOff) s.outcome = Outcome::Fail;
    s.summary = format("%zu levels on channel %d: worst error %+.3f codes (limit %.3f), gain error %+.3f and offset "
                       "%+.3f codes; %d of 12 bits step wrong, worst step off by %.3f codes",
                       levels.size(), chNo, worst, lim, g.gainAtFullScale, g.offset, badBits, worstStep);
    return s;
}

StepResult isolationStep(const std::vector<WalkLevel>& levels, const CheckLimits& limits, bool countersHeldLow,
                         std::array<bool, 2> miswired)
{
    StepResult s{Step::Isolation, Outcome::Pass};
    const double tolerance = limits.daLevelErrorCodes;
    // Two channels that read alike at every level are one signal.
    double maxDiff = 0;
    for (const WalkLevel& l : levels) maxDiff = std::max(maxDiff, std::fabs(l.ch[0].mean() - l.ch[1].mean()));
    if (rmsAgainst(levels, 0, 1) <= tolerance && rmsAgainst(levels, 1, 0) <= tolerance) {
        s.details.push_back("channel 1 follows DA1 and channel 2 follows DA0: channels 1 and 2 swapped?");
    } else if (maxDiff <= tolerance) {
        s.details.push_back(format("channels 1 and 2 read alike at every level (within %.3f codes): channels 1 and 2 "
                                   "shorted?",
                                   maxDiff));
    }
    if (s.details.empty()) {
        // The channel of the D/A that holds stays put while the other D/A swings end to end.
        for (int da = 0; da < 2; ++da) {
            const int holder = 1 - da;
            const SampleStats* lo = nullptr;
            const SampleStats* hi = nullptr;
            for (const WalkLevel& l : levels) {
                if (!l.alone) continue;
                const int moving = da == 0 ? l.code0 : l.code1;
                const int held = da == 0 ? l.code1 : l.code0;
                if (held != 0x800) continue;
                if (moving == 0x000) lo = &l.ch[static_cast<size_t>(holder)];
                if (moving == 0xFFF) hi = &l.ch[static_cast<size_t>(holder)];
            }
            if (!lo || !hi) continue;
            const double moved = hi->mean() - lo->mean();
            const double allowed =
                limits.isolationCodes + limits.daStepSigmas * std::sqrt(hi->varianceOfMean() + lo->varianceOfMean());
            s.figures.push_back({format("channel%d_from_da%d_codes", holder + 1, da), moved, -allowed, allowed});
            const bool off = std::fabs(moved) > allowed;
            const double middle = (lo->mean() + hi->mean()) / 2;
            s.series.isolation.push_back({holder + 1, da,
                                          {{0x000, lo->mean(), lo->mean() - middle, off},
                                           {0xFFF, hi->mean(), hi->mean() - middle, off}},
                                          allowed});
            if (off)
                s.details.push_back(format("channel %d moves by %+.3f codes while DA%d swings alone from 000 to FFF "
                                           "(limit %.3f + %.3f measurement uncertainty): crosstalk from channel %d?",
                                           holder + 1, moved, da, limits.isolationCodes,
                                           allowed - limits.isolationCodes, da + 1));
        }
    }
    std::string checked = "channels 1 and 2 apart, neither picks up the other's D/A";
    if (countersHeldLow) {
        checked += "; channels 3 and 4 still";
        for (int ch = 2; ch < 4; ++ch) {
            if (miswired[static_cast<size_t>(ch - 2)]) {
                checked += format(" (channel %d not judged: it carries no counter's square wave, see counter%d)", ch + 1,
                                  ch - 1);
                continue;
            }
            const double spread = spreadOf(levels, ch);
            // A still channel's level means scatter with its noise too.
            double scatter = 0;
            for (const WalkLevel& l : levels) scatter = std::max(scatter, l.ch[static_cast<size_t>(ch)].varianceOfMean());
            const double allowed = limits.isolationCodes + limits.daStepSigmas * std::sqrt(scatter);
            s.figures.push_back({format("channel%d_spread_codes", ch + 1), spread, {}, allowed});
            s.series.isolation.push_back(stillChannelSeries(levels, ch, allowed));
            if (spread <= allowed) continue;
            bool named = false;
            for (int da = 0; da < 2 && !named; ++da) {
                if (rmsAgainst(levels, ch, da) <= tolerance) {
                    s.details.push_back(format("channel %d follows DA%d: channels %d and %d shorted?", ch + 1, da, da + 1,
                                               ch + 1));
                    named = true;
                }
            }
            if (!named)
                s.details.push_back(format("channel %d moves by %.3f codes while the D/As walk (limit %.3f + %.3f "
                                           "measurement uncertainty)",
                                           ch + 1, spread, limits.isolationCodes, allowed - limits.isolationCodes));
        }
    } else {
        checked += "; channels 3 and 4 not (--skip-counter)";
    }
    if (!s.details.empty()) s.outcome = Outcome::Fail;
    s.summary = s.details.empty() ? checked : s.details.front();
    return s;
}

} // namespace kx::check
