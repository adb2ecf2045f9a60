#include "check/steps/NoiseStep.h"

#include <algorithm>

#include "check/base/Format.h"
#include "check/steps/Measure.h"

namespace kx::check {
namespace {

// At most this many bars, whatever the spread of the codes.
constexpr int kMaxBins = 200;

CodeHistogram histogramOf(int channel, const std::vector<int>& samples, const NoiseFigures& n)
{
    CodeHistogram h;
    h.channel = channel;
    h.rms = n.rms;
    h.pp = n.pp;
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    h.firstCode = *lo;
    h.binCodes = (*hi - *lo) / kMaxBins + 1;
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
    StepResult s{Step::Noise, Outcome::Pass};
    s.series.noiseRmsMaxCodes = lim.noiseRmsMaxCodes;
    s.series.noisePpMaxCodes = lim.noisePpMaxCodes;
    std::string summary;
    std::vector<int> notMeasured;
    for (int c = 0; c < static_cast<int>(channels.size()); ++c) {
        const auto& samples = channels[static_cast<size_t>(c)];
        const bool steady = c < 2 ? analog : counter;
        if (!steady || samples.size() < 2) {
            notMeasured.push_back(c + 1);
            continue;
        }
        // Channels 1 and 2 hold a D/A level; 3 and 4 a square wave, measured on each level away from its edges.
        const NoiseFigures n = c < 2 ? steadyNoise(samples) : levelNoise(samples);
        if (c < 2) s.series.histograms.push_back(histogramOf(c + 1, samples, n));
        s.measurements.push_back({format("channel%d_rms_codes", c + 1), n.rms, {}, lim.noiseRmsMaxCodes});
        s.measurements.push_back({format("channel%d_pp_codes", c + 1), n.pp, {}, lim.noisePpMaxCodes});
        summary += format("%schannel %d %.3f rms / %.0f p-p", summary.empty() ? "" : ", ", c + 1, n.rms, n.pp);
        if (n.rms > lim.noiseRmsMaxCodes || n.pp > lim.noisePpMaxCodes) {
            s.outcome = Outcome::Fail;
            s.details.push_back(format("channel %d noise %.3f codes rms, %.0f codes p-p (limits %.3f rms, %.0f p-p)", c + 1,
                                       n.rms, n.pp, lim.noiseRmsMaxCodes, lim.noisePpMaxCodes));
        }
    }
    if (summary.empty()) {
        s.outcome = Outcome::Skip;
        s.summary = "not tested: no channel holds a steady level (--skip-analog, --skip-counter)";
        return s;
    }
    s.summary = summary + format(" codes (limits %.3f rms, %.0f p-p)", lim.noiseRmsMaxCodes, lim.noisePpMaxCodes);
    if (!notMeasured.empty()) {
        std::string list;
        for (int c : notMeasured) list += (list.empty() ? "" : ", ") + std::to_string(c);
        s.summary = s.summary.english() + "; channels " + list + " not measured";
    }
    return s;
}

} // namespace kx::check
