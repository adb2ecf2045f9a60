// The D/A walk's plan, and what the block means of its levels say about
// each D/A, each of its bits and the channels' isolation.
#include "check/steps/DaWalk.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "check/base/Format.h"
#include "check/model/CheckSettings.h"
#include "check/steps/DaJudges.h"
#include "check/steps/WalkMeans.h"
#include "common/Volts.h"

namespace kx::check {
namespace {

// The D/A walk: from mid-scale each bit set alone (and from 7FF each bit
// cleared alone), and the two ends. DA1 walks the complement of DA0 in the
// same blocks, so that the two channels never read alike on a good card.
std::vector<int> walkCodes()
{
    // The list holds 28 codes and is closed under the complement: 800 pairs with 7FF, 801 with
    // 7FE, 400 with BFF, 000 with FFF. DA1, which is given 0xFFF ^ code, therefore visits the same
    // set as DA0, and one walk serves both. A code added without its complement would give that
    // level to one D/A only.
    std::vector<int> c{0x800};
    for (int b = 0; b < 11; ++b) c.push_back(0x800 | (1 << b));
    c.push_back(0x7FF);
    for (int b = 0; b < 11; ++b) c.push_back(0x7FF & ~(1 << b));
    // Bit 11 set and cleared away from the rails, where the A/D shows any error.
    c.push_back(0x400);
    // BFF differs from 3FF, set in the second loop, in bit 11 alone, and 400 likewise from C00 of
    // the first loop. Each pair is 2048 codes apart with neither code at an end of the scale.
    c.push_back(0xBFF);
    c.push_back(0x000);
    c.push_back(0xFFF);
    return c;
}

// After the walk, each D/A to its two ends alone while the other holds
// mid-scale: the channel of the one that holds must stay put.
constexpr std::array<std::pair<int, int>, 4> kAloneLevels{
    std::pair{0x000, 0x800}, std::pair{0xFFF, 0x800}, std::pair{0x800, 0x000}, std::pair{0x800, 0xFFF}};

// A channel that no D/A drives, level by level: its spread is judged, so
// the levels farthest apart are the ones off when it is too wide.
IsolationSeries stillChannelSeries(const std::vector<WalkLevel>& levels, int ch, double allowed)
{
    const auto [lo, hi] = meansRange(levels, ch);
    const bool tooWide = hi - lo > allowed;
    const double middle = (lo + hi) / 2;
    // The -1 stands where the series of a D/A swinging alone carries the number of that D/A: here
    // there is no single source.
    IsolationSeries series{ch + 1, -1, {}, allowed};
    for (size_t i = 0; i < levels.size(); ++i) {
        const double mean = levels[i].ch[static_cast<size_t>(ch)].mean();
        const double movement = mean - middle;
        // Nothing is marked while the spread is within the limit. Past it, a level is off when it
        // lies more than half the limit from the middle: with allowed 2, lo 10 and hi 13 the
        // middle is 11.5, so 12.6 is off and 12.4 is not. The comparisons with lo and hi keep
        // rounding from dropping the extremes.
        const bool off = tooWide && (mean == lo || mean == hi || std::fabs(movement) > allowed / 2);
        // The first field is the level's index in the walk, not a code, because both D/As change
        // from level to level.
        series.points.push_back({static_cast<int>(i), mean, movement, off});
    }
    return series;
}

} // namespace

std::vector<WalkLevel> walkPlan()
{
    // The plan comes to 28 + 4 = 32 levels, with the statistics still empty. Neighbouring levels
    // differ in at least one code, which LevelStart relies on to tell a new level from the one
    // before by its content.
    std::vector<WalkLevel> plan;
    for (int c : walkCodes()) plan.push_back(WalkLevel{c, 0xFFF ^ c, false, {}});
    // The flag is needed because 000, 800 and FFF also occur in the paired walk, so one D/A's code
    // does not tell the two kinds of level apart.
    for (const auto& [c0, c1] : kAloneLevels) plan.push_back(WalkLevel{c0, c1, true, {}});
    return plan;
}

bool resolvesLowBits(const WalkLevel& l)
{
    // The levels with DA0 held at 800 would match the list below, but they serve the isolation
    // judgement and need no extra blocks for the low bits.
    if (l.alone) return false;
    // Testing DA0 alone covers DA1 as well: the complements of 800, 801 and 802 are 7FF, 7FE and
    // 7FD, so whenever one D/A is in this set the other is too.
    for (int code : {0x800, 0x801, 0x802, 0x7FF, 0x7FE, 0x7FD})
        if (l.code0 == code) return true;
    return false;
}

int lowBitBlockCount(double sigma, const CheckLimits& limits)
{
    // Enough samples a level that a one-code step's tolerance stays within half a code.
    const double rootSamples = 2 * limits.daStepSigmas * sigma * std::sqrt(2.0);
    // A step is the difference of two means, so its tolerance is daStepSigmas * sigma * sqrt(2 /
    // n), and holding that to 0.5 gives n = rootSamples squared. With daStepSigmas 4 and sigma 1
    // that is 128 samples, divided by kWalkScans and rounded up to blocks. Zero noise still takes
    // one block; with high noise the cap wins and the tolerance can exceed half a code.
    return std::clamp(static_cast<int>(std::ceil(rootSamples * rootSamples / kWalkScans)), 1, kMaxBlocksPerLevel);
}

int levelBlockCount(double sigma, const CheckLimits& limits)
{
    // The standard error of a mean is sigma / sqrt(n), set here to a tenth of the level limit:
    // with a limit of 2 codes and sigma 1 the root is 5, so 25 samples. The limit must be above
    // zero, as it divides.
    const double rootSamples = sigma / (limits.daLevelErrorCodes / 10);
    return std::clamp(static_cast<int>(std::ceil(rootSamples * rootSamples / kWalkScans)), 1, kMaxBlocksPerLevel);
}

std::optional<double> walkReading(const std::vector<WalkLevel>& levels, int da, int code)
{
    // The index da is passed twice because a D/A and the channel that reads it share the same
    // index.
    const SampleStats* level = levelAt(levels, da, code, da);
    // A missing level must stay distinct from a reading of 0, which is a valid mean at code 000.
    if (!level) return std::nullopt;
    return level->mean();
}

// The first three judges can each end the step, and the result then carries only the measurements
// pushed so far. Past them the level, gain and bit judges all run and add their findings to one
// details list, so a single result can show several faults.
StepResult daStep(int da, const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    StepResult s{da == 0 ? Step::Da0 : Step::Da1, Outcome::Pass};
    // The lambda changes s by reference and returns a copy of it, so what was pushed before the
    // call goes out with the failure. Only a Bench suspect also passes the summary to
    // pointAtBench.
    const auto fail = [&s](const Sentence& summary, Suspect suspect = Suspect::Card) {
        s.outcome = Outcome::Fail;
        s.summary = summary;
        if (suspect == Suspect::Bench) s.pointAtBench(s.summary);
        return s;
    };
    const ChannelMoves moves = judgeChannelMoves(da, levels, limits);
    if (moves.failure) {
        // The spread is reported only when it ends the step; a channel that moves enough leaves no
        // such row.
        s.measurements.push_back({"spread_codes", moves.spreadCodes});
        // No signal at all: as likely a loose wire as a dead channel.
        return fail(*moves.failure, Suspect::Bench);
    }
    // The A/D first: a converter's stuck bit would be taken for the D/A's.
    const AdBitsMove adBits = judgeAdBits(da, levels);
    // The row is present either way, but it gets its upper limit of 0 only when the bits were
    // judged. Otherwise a plain 0 would look like a measured pass.
    s.measurements.push_back({"ad_bits_never_changed", 0});
    if (adBits.judged)
        s.measurements.back() = {"ad_bits_never_changed", static_cast<double>(adBits.neverChanged), {}, 0.0};
    if (!adBits.failures.empty()) {
        s.details.assign(adBits.failures.begin(), adBits.failures.end());
        return fail(s.details.front());
    }
    const FollowsOwnDa follows = judgeFollowsOwnDa(da, levels, limits);
    s.measurements.push_back({"rms_error_codes", follows.rmsErrorCodes});
    // The other D/A's levels on this channel: the fixture's wires crossed.
    if (follows.failure) return fail(*follows.failure, Suspect::Bench);

    const double lim = limits.daLevelErrorCodes;
    const LevelsWithin lv = judgeLevels(da, levels, limits);
    s.series.daLevelLimitCodes = lim;
    s.series.daLevels = lv.points;
    // Details are still empty here, since A/D bit failures have already returned, so assign
    // overwrites nothing. Gain and bit findings are appended after the levels.
    s.details.assign(lv.failures.begin(), lv.failures.end());
    s.measurements.push_back({"worst_level_error_codes", lv.worstErrorCodes, -lim, lim});

    const GainWithin g = judgeGain(da, levels, limits);
    s.measurements.push_back({"offset_codes", g.offsetCodes});
    s.measurements.push_back({"gain_error_codes", g.gainErrorCodes});
    s.measurements.push_back({"error_at_000_codes", g.errorAt000, -lim, lim});
    s.measurements.push_back({"error_at_FFF_codes", g.errorAtFff, -lim, lim});
    if (g.failure) s.details.push_back(*g.failure);

    // Bits at the D/A's own gain, which is judged above.
    const BitsStep bits = judgeBits(da, levels, limits, g.linear ? 1 + g.gainErrorCodes / kZeroCode : 1.0);
    // The bits were judged at the fitted gain only if the levels lie on a line; otherwise at gain
    // 1, so that a meaningless slope does not shift the step expected of every bit.
    s.measurements.insert(s.measurements.end(), bits.measurements.begin(), bits.measurements.end());
    s.details.insert(s.details.end(), bits.failures.begin(), bits.failures.end());

    // The verdict uses the judges' counts rather than the length of the details, because the level
    // failures are cut to the worst six and a remainder line.
    if (lv.offLevels > 0 || bits.badBits > 0 || g.failure) s.outcome = Outcome::Fail;
    s.summary = Sentence(KX_TEXT("{levels} levels on channel {channel}: worst error {worst} codes (limit {limit}), gain "
                                 "error {gain} and offset {offset} codes; {badBits} of 12 bits step wrong, worst step "
                                 "off by {worstStep} codes"),
                         {{"levels", std::to_string(levels.size())},
                          {"channel", std::to_string(da + 1)},
                          {"worst", signedFixed(lv.worstErrorCodes, 3)},
                          {"limit", fixed(lim, 3)},
                          {"gain", signedFixed(g.gainErrorCodes, 3)},
                          {"offset", signedFixed(g.offsetCodes, 3)},
                          {"badBits", std::to_string(bits.badBits)},
                          {"worstStep", fixed(bits.worstStepErrorCodes, 3)}});
    return s;
}

StepResult isolationStep(const std::vector<WalkLevel>& levels, const CheckLimits& limits, bool countersHeldLow,
                         std::array<bool, 2> miswired)
{
    StepResult s{Step::Isolation, Outcome::Pass};
    const double tolerance = limits.daLevelErrorCodes;
    // Two channels that read alike at every level are one signal.
    double maxDiff = 0;
    // The largest difference is what counts, since sound channels are only one code apart at 800
    // and 7FF but nearly the full scale apart at 000 and FFF.
    for (const WalkLevel& l : levels) maxDiff = std::max(maxDiff, std::fabs(l.ch[0].mean() - l.ch[1].mean()));
    // Both directions must match for a swap. If both channels carry DA1, channel 1 follows DA1 but
    // channel 2 does not follow DA0, and the case falls through to the test for a short.
    if (rmsAgainst(levels, 0, 1) <= tolerance && rmsAgainst(levels, 1, 0) <= tolerance) {
        s.details.push_back(KX_TEXT("channel 1 follows DA1 and channel 2 follows DA0: channels 1 and 2 swapped?"));
        s.pointAtBench(s.details.back());
    } else if (maxDiff <= tolerance) {
        s.details.push_back(Sentence(KX_TEXT("channels 1 and 2 read alike at every level (within {difference} codes): "
                                             "channels 1 and 2 shorted?"),
                                     {{"difference", fixed(maxDiff, 3)}}));
        s.pointAtBench(s.details.back());
    }
    // With a swap or a short already found, each swing would only show the same cause again, so no
    // swing is measured.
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
                // For da 0 this keeps (000, 800) and (FFF, 800) and drops (800, 000) and (800,
                // FFF), where DA1 is the one that swings.
                if (held != 0x800) continue;
                if (moving == 0x000) lo = &l.ch[static_cast<size_t>(holder)];
                if (moving == 0xFFF) hi = &l.ch[static_cast<size_t>(holder)];
            }
            // Without both ends there is no swing to measure, and the D/A adds neither a
            // measurement nor a failure.
            if (!lo || !hi) continue;
            const double moved = hi->mean() - lo->mean();
            // The variances add because the movement is a difference of two means. With
            // isolationCodes 1, daStepSigmas 4 and a variance of 0.02 at each end, the allowance
            // is 1 + 4 * 0.2 = 1.8 codes.
            const double allowed =
                limits.isolationCodes + limits.daStepSigmas * std::sqrt(hi->varianceOfMean() + lo->varianceOfMean());
            // picksUpTheOtherChannel finds this row by its name, so the format must stay the same
            // in both places.
            s.measurements.push_back({format("channel%d_from_da%d_codes", holder + 1, da), moved, -allowed, allowed});
            const bool off = std::fabs(moved) > allowed;
            // Measured from the middle, the two points show half the movement each: a swing of 3
            // codes gives -1.5 and +1.5. Both carry the verdict on the whole swing.
            const double middle = (lo->mean() + hi->mean()) / 2;
            s.series.isolation.push_back({holder + 1, da,
                                          {{0x000, lo->mean(), lo->mean() - middle, off},
                                           {0xFFF, hi->mean(), hi->mean() - middle, off}},
                                          allowed});
            if (off)
                s.details.push_back(Sentence(KX_TEXT("channel {channel} moves by {moved} codes while {da} swings alone "
                                                     "from 000 to FFF (limit {limit} + {uncertainty} measurement "
                                                     "uncertainty): crosstalk from channel {source}?"),
                                             {{"channel", std::to_string(holder + 1)},
                                              {"moved", signedFixed(moved, 3)},
                                              {"da", format("DA%d", da)},
                                              {"limit", fixed(limits.isolationCodes, 3)},
                                              {"uncertainty", fixed(allowed - limits.isolationCodes, 3)},
                                              {"source", std::to_string(da + 1)}}));
        }
    }
    Sentence checked;
    if (countersHeldLow) {
        checked = KX_TEXT("channels 1 and 2 apart, neither picks up the other's D/A; channels 3 and 4 still");
        for (int ch = 2; ch < 4; ++ch) {
            // Index 2 is channel 3, which belongs to miswired[0] and counter1. The note wraps the
            // text so far, so two miswired channels give two notes in turn.
            if (miswired[static_cast<size_t>(ch - 2)]) {
                const Sentence note(KX_TEXT("channel {channel} not judged: it carries no counter's square wave, see "
                                            "{step}"),
                                    {{"channel", std::to_string(ch + 1)}, {"step", format("counter%d", ch - 1)}});
                checked = Sentence(KX_TEXT("{checked} ({note})"), {{"checked", checked}, {"note", note}});
                continue;
            }
            const double spread = spreadOf(levels, ch);
            // A still channel's level means scatter with its noise too.
            double scatter = 0;
            // The noisiest level sets the allowance, so one level with fewer samples or more noise
            // does not by itself fail the channel.
            for (const WalkLevel& l : levels) scatter = std::max(scatter, l.ch[static_cast<size_t>(ch)].varianceOfMean());
            const double allowed = limits.isolationCodes + limits.daStepSigmas * std::sqrt(scatter);
            // The row and the series are pushed before the limit is tested, so a channel that
            // passes is reported too.
            s.measurements.push_back({format("channel%d_spread_codes", ch + 1), spread, {}, allowed});
            s.series.isolation.push_back(stillChannelSeries(levels, ch, allowed));
            if (spread <= allowed) continue;
            bool named = false;
            for (int da = 0; da < 2 && !named; ++da) {
                // The first D/A that fits ends the search, and only a named match points at the
                // bench; movement that follows neither D/A is reported as plain movement.
                if (rmsAgainst(levels, ch, da) <= tolerance) {
                    s.details.push_back(Sentence(KX_TEXT("channel {channel} follows {da}: channels {other} and {channel} "
                                                         "shorted?"),
                                                 {{"channel", std::to_string(ch + 1)},
                                                  {"da", format("DA%d", da)},
                                                  {"other", std::to_string(da + 1)}}));
                    s.pointAtBench(s.details.back());
                    named = true;
                }
            }
            if (!named)
                s.details.push_back(Sentence(KX_TEXT("channel {channel} moves by {spread} codes while the D/As walk "
                                                     "(limit {limit} + {uncertainty} measurement uncertainty)"),
                                             {{"channel", std::to_string(ch + 1)},
                                              {"spread", fixed(spread, 3)},
                                              {"limit", fixed(limits.isolationCodes, 3)},
                                              {"uncertainty", fixed(allowed - limits.isolationCodes, 3)}}));
        }
    } else {
        checked = KX_TEXT("channels 1 and 2 apart, neither picks up the other's D/A; channels 3 and 4 not "
                          "(--skip-counter)");
    }
    if (!s.details.empty()) s.outcome = Outcome::Fail;
    // Findings are in the order of the tests, so a fault between channels 1 and 2 becomes the
    // summary ahead of one on channels 3 or 4.
    s.summary = s.details.empty() ? checked : s.details.front();
    return s;
}

std::array<bool, 2> picksUpTheOtherChannel(const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    // The isolation step's own verdict on the D/As swinging alone (channels 3 and 4 aside).
    std::array<bool, 2> picks{false, false};
    // Passing false leaves out channels 3 and 4. If the channels are swapped or shorted, the step
    // has no swing rows, both flags stay false, and daStep still judges the D/As.
    const StepResult isolation = isolationStep(levels, limits, false);
    for (int holder = 0; holder < 2; ++holder)
        for (const Measurement& m : isolation.measurements)
            if (m.name == format("channel%d_from_da%d_codes", holder + 1, 1 - holder) && !m.within())
                picks[static_cast<size_t>(holder)] = true;
    return picks;
}

std::array<StepResult, 2> daSteps(const std::vector<WalkLevel>& levels, const CheckLimits& limits)
{
    // The flags are indexed by channel, which is also the index of the D/A driving it. In the text
    // below, 2 - da names the other channel: 2 for DA0, 1 for DA1.
    const std::array<bool, 2> picksUp = picksUpTheOtherChannel(levels, limits);
    std::array<StepResult, 2> steps;
    for (int da = 0; da < 2; ++da)
        steps[static_cast<size_t>(da)] =
            picksUp[static_cast<size_t>(da)]
                ? StepResult{da == 0 ? Step::Da0 : Step::Da1, Outcome::NotJudged,
                             Sentence(KX_TEXT("not judged: channel {channel} picks up channel {other} (see isolation)"),
                                      {{"channel", std::to_string(da + 1)}, {"other", std::to_string(2 - da)}})}
                : daStep(da, levels, limits);
    return steps;
}

} // namespace kx::check
