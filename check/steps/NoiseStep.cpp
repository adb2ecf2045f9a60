/*
 * Judges each channel's noise against the limits and words the result. A channel is measured only
 * if its signal source was on and it has at least two samples; the others are listed as not
 * measured. One channel over a limit fails the whole step, and with no channel measured the step
 * is skipped. Histograms are made only for the first two channels, whose single level fits one
 * plot.
 */
#include "check/steps/NoiseStep.h"

#include <algorithm>
#include <string>
#include <vector>

#include "check/base/Format.h"
#include "check/steps/Measure.h"

namespace kx::check {
namespace {

// At most this many bars, whatever the spread of the codes.
constexpr int kMaxBins = 200;

// `samples` must not be empty, since the lowest and highest are dereferenced and the mean divides
// by the size; the caller passes two or more.
CodeHistogram histogramOf(int channel, const std::vector<int>& samples, const NoiseFigures& n)
{
    CodeHistogram h;
    h.channel = channel;
    h.rms = n.rms;
    h.pp = n.pp;
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    h.firstCode = *lo;
    // Whole codes per bar, rounded so that the bars never exceed kMaxBins: a spread of 199 gives
    // 200 bars of 1 code, 200 gives 101 bars of 2, and 450 gives 151 bars of 3.
    h.binCodes = (*hi - *lo) / kMaxBins + 1;
    // The + 1 makes room for the highest code, which would otherwise index one past the end.
    h.counts.assign(static_cast<size_t>((*hi - *lo) / h.binCodes + 1), 0);
    double sum = 0;
    for (int v : samples) {
        ++h.counts[static_cast<size_t>((v - h.firstCode) / h.binCodes)];
        sum += v;
    }
    h.mean = sum / static_cast<double>(samples.size());
    return h;
}

} // namespace

StepResult noiseStep(const std::vector<std::vector<int>>& channels, bool analog, bool counter, const CheckLimits& lim)
{
    // Starts as a pass and is only ever lowered, so a later quiet channel cannot undo a failure.
    StepResult s{Step::Noise, Outcome::Pass};
    s.series.noiseRmsMaxCodes = lim.noiseRmsMaxCodes;
    s.series.noisePpMaxCodes = lim.noisePpMaxCodes;
    const std::string rmsLimit = format("%.3f", lim.noiseRmsMaxCodes);
    const std::string ppLimit = format("%.0f", lim.noisePpMaxCodes);
    std::vector<Sentence> measured;
    std::vector<Sentence> notMeasured;
    for (int c = 0; c < static_cast<int>(channels.size()); ++c) {
        const auto& samples = channels[static_cast<size_t>(c)];
        const bool steady = c < 2 ? analog : counter;
        if (!steady || samples.size() < 2) {
            notMeasured.push_back(Sentence::verbatim(std::to_string(c + 1)));
            continue;
        }
        // Channels 1 and 2 hold a D/A level; 3 and 4 a square wave, measured on each level away from its edges.
        const NoiseFigures n = c < 2 ? steadyNoise(samples) : levelNoise(samples);
        if (c < 2) s.series.histograms.push_back(histogramOf(c + 1, samples, n));
        s.measurements.push_back({format("channel%d_rms_codes", c + 1), n.rms, {}, lim.noiseRmsMaxCodes});
        s.measurements.push_back({format("channel%d_pp_codes", c + 1), n.pp, {}, lim.noisePpMaxCodes});
        const std::string channel = std::to_string(c + 1);
        const std::string rms = format("%.3f", n.rms);
        const std::string pp = format("%.0f", n.pp);
        measured.push_back(Sentence(KX_TEXT("channel {channel} {rms} rms / {pp} p-p"),
                                    {{"channel", channel}, {"rms", rms}, {"pp", pp}}));
        // A reading equal to its limit passes; either figure above its own limit is enough to
        // fail.
        if (n.rms > lim.noiseRmsMaxCodes || n.pp > lim.noisePpMaxCodes) {
            s.outcome = Outcome::Fail;
            s.details.push_back(
                Sentence(KX_TEXT("channel {channel} noise {rms} codes rms, {pp} codes p-p (limits {rmsLimit} rms, "
                                 "{ppLimit} p-p)"),
                         {{"channel", channel}, {"rms", rms}, {"pp", pp}, {"rmsLimit", rmsLimit}, {"ppLimit", ppLimit}}));
        }
    }
    // Without this, a run that measured nothing would keep the initial pass.
    if (measured.empty()) {
        s.outcome = Outcome::Skip;
        s.summary = KX_TEXT("not tested: no channel holds a steady level (--skip-analog, --skip-counter)");
        return s;
    }
    s.summary = Sentence(KX_TEXT("{readings} codes (limits {rmsLimit} rms, {ppLimit} p-p)"),
                         {{"readings", Sentence::list(measured, KX_TEXT(", "))}, {"rmsLimit", rmsLimit}, {"ppLimit", ppLimit}});
    if (!notMeasured.empty())
        s.summary = Sentence(KX_TEXT("{measured}; channels {channels} not measured"),
                             {{"measured", s.summary}, {"channels", Sentence::list(notMeasured, KX_TEXT(", "))}});
    return s;
}

} // namespace kx::check
