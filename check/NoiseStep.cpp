/*
 * Measures the noise of each channel that holds a steady level and turns the readings into one
 * step result. A measured channel adds two figures and a piece of the summary; the others are only
 * listed by number. One channel over a limit fails the whole step, and a run where nothing could
 * be measured is a skip, not a pass.
 */
#include "check/NoiseStep.h"

#include "check/Format.h"
#include "check/Measure.h"

namespace kx::check {

StepResult noiseStep(const std::vector<std::vector<int>>& channels, bool analog, bool counter, const CheckLimits& lim)
{
    StepResult s{"noise", Outcome::Pass, {}, {}, {}, "acquisition", {}};
    std::string summary;
    std::vector<int> notMeasured;
    for (int c = 0; c < static_cast<int>(channels.size()); ++c) {
        const auto& samples = channels[static_cast<size_t>(c)];
        const bool steady = c < 2 ? analog : counter;
        // A capture of fewer than two samples is treated like a channel without a steady level, so
        // it is reported as not measured instead of passing or failing.
        if (!steady || samples.size() < 2) {
            notMeasured.push_back(c + 1);
            continue;
        }
        // Channels 1 and 2 hold a D/A level; 3 and 4 a square wave, measured on each level away from its edges.
        const NoiseFigures n = c < 2 ? steadyNoise(samples) : levelNoise(samples);
        s.figures.push_back({format("channel%d_rms_codes", c + 1), n.rms, {}, lim.noiseRmsMaxCodes});
        s.figures.push_back({format("channel%d_pp_codes", c + 1), n.pp, {}, lim.noisePpMaxCodes});
        summary += format("%schannel %d %.3f rms / %.0f p-p", summary.empty() ? "" : ", ", c + 1, n.rms, n.pp);
        // A reading equal to its limit passes. The outcome is only ever lowered here, so a later
        // quiet channel cannot undo a failure.
        if (n.rms > lim.noiseRmsMaxCodes || n.pp > lim.noisePpMaxCodes) {
            s.outcome = Outcome::Fail;
            s.details.push_back(format("channel %d noise %.3f codes rms, %.0f codes p-p (limits %.3f rms, %.0f p-p)", c + 1,
                                       n.rms, n.pp, lim.noiseRmsMaxCodes, lim.noisePpMaxCodes));
        }
    }
    // Each measured channel adds to the summary, so an empty one means that none was measured.
    if (summary.empty()) {
        s.outcome = Outcome::Skip;
        s.summary = "not tested: no channel holds a steady level (--skip-analog, --skip-counter)";
        return s;
    }
    s.summary = summary + format(" codes (limits %.3f rms, %.0f p-p)", lim.noiseRmsMaxCodes, lim.noisePpMaxCodes);
    // With four channels and only the analog ones steady, this adds "; channels 3, 4 not
    // measured".
    if (!notMeasured.empty()) {
        std::string list;
        for (int c : notMeasured) list += (list.empty() ? "" : ", ") + std::to_string(c);
        s.summary += "; channels " + list + " not measured";
    }
    return s;
}

} // namespace kx::check
