// A counter's square wave: frequency in scans against the scan clock (or
// the PC's clock where the scan clock is seen to run off), the high and the
// low half, and the TTL levels.
#include "check/steps/CounterStep.h"

#include <algorithm>
#include <cmath>

#include "check/base/Format.h"
#include "check/model/CheckSettings.h"
#include "check/steps/Measure.h"
#include "common/Volts.h"

namespace kx::check {
namespace {

// A square wave has its samples at its two levels, but for the odd one on an edge.
constexpr double kMaxBetweenShare = 0.1;
// A counter at a frequency further off than this share is not the one programmed.
constexpr double kMaxFrequencyOff = 0.1;

// What the channel shows, against a square wave of the programmed frequency with TTL levels.
struct Shape {
    SquareWave w;
    double betweenShare = 0; // of the samples away from both levels
    double hz = 0;           // by the scan clock asked for
    double loVolts = 0;
    double hiVolts = 0;
};

Shape shapeOf(const CounterRun& run, const std::vector<int>& samples)
{
    Shape s;
    s.w = analyseSquareWave(samples);
    const double band = 0.1 * s.w.swingCodes;
    long between = 0;
    for (int x : samples)
        if (std::fabs(x - s.w.lowMean) > band && std::fabs(x - s.w.highMean) > band) ++between;
    s.betweenShare = samples.empty() ? 0.0 : static_cast<double>(between) / static_cast<double>(samples.size());
    s.hz = s.w.cyclesPerScan() * run.scanRateAsked;
    // Half a millivolt either side of zero prints as 0.000, not -0.000.
    auto tidy = [](double v) { return std::fabs(v) < 0.0005 ? 0.0 : v; };
    s.loVolts = tidy(codeVolts(s.w.lowMean));
    s.hiVolts = tidy(codeVolts(s.w.highMean));
    return s;
}

bool flat(const Shape& s, const CheckLimits& lim)
{
    return codeStepsVolts(s.w.swingCodes) < lim.counterHighMinVolts - lim.counterLowMaxVolts;
}

// Why the channel carries no counter's square wave; empty when it does.
std::string notTheCounter(const CounterRun& run, const Shape& s, const CheckLimits& lim)
{
    const int ch = run.counter + 2;
    if (s.betweenShare > kMaxBetweenShare)
        return format("channel %d: %.0f %% of its samples lie between its two levels (%.3f V and %.3f V): no square "
                      "wave",
                      ch, s.betweenShare * 100, s.loVolts, s.hiVolts);
    if (s.loVolts < lim.counterLowMinVolts || s.loVolts > lim.counterLowMaxVolts || s.hiVolts < lim.counterHighMinVolts)
        return format("channel %d: levels %.3f V / %.3f V, where TTL is low %.3f..%.3f V and high above %.3f V", ch,
                      s.loVolts, s.hiVolts, lim.counterLowMinVolts, lim.counterLowMaxVolts, lim.counterHighMinVolts);
    // A square wave of TTL levels at any frequency the scans resolve is a
    // counter's: at a frequency not set, its clock or divisor is off, not the wiring.
    if (s.w.periods < 2) return format("channel %d: fewer than three rising edges", ch);
    return {};
}

} // namespace

std::string counterWiring(int counter)
{
    return format("J1 pin %d → channel %d", counter == 1 ? 20 : 23, counter + 2);
}

CounterSignal counterSignal(const CounterRun& run, const std::vector<int>& samples, const CheckLimits& lim)
{
    const Shape s = shapeOf(run, samples);
    if (flat(s, lim)) return CounterSignal::Flat;
    return notTheCounter(run, s, lim).empty() ? CounterSignal::SquareWave : CounterSignal::NotTheCounter;
}

namespace {
// The stretch of a channel the page draws: several periods at any divisor the bench uses.
constexpr size_t kTraceScans = 400;
} // namespace

StepResult counterStep(const CounterRun& run, const std::vector<int>& samples, const CheckLimits& lim)
{
    const int counter = run.counter;
    const int chNo = counter + 2;
    StepResult s{counter == 1 ? Step::Counter1 : Step::Counter2, Outcome::Fail};
    const double expected = run.clockHz / run.divisor;
    const double otherHz = run.clockHz / run.otherDivisor;
    s.measurements.push_back({"divisor", static_cast<double>(run.divisor)});
    s.measurements.push_back({"expected_hz", expected});
    const Shape shape = shapeOf(run, samples);
    const SquareWave& w = shape.w;
    CounterTrace& trace = s.series.counterTrace.emplace();
    for (size_t i = 0; i < std::min(samples.size(), kTraceScans); ++i) trace.volts.push_back(codeVolts(samples[i]));
    trace.lowMinVolts = lim.counterLowMinVolts;
    trace.lowMaxVolts = lim.counterLowMaxVolts;
    trace.highMinVolts = lim.counterHighMinVolts;
    if (flat(shape, lim)) {
        s.summary = format("counter %d: no square wave on channel %d (codes %d..%d), expected %.4f Hz", counter, chNo,
                           w.lo, w.hi, expected);
        s.details.push_back(format("counter %d does not count, or its output is not wired to channel %d (%s)", counter,
                                   chNo, counterWiring(counter).c_str()));
        // No signal at all: as likely a loose wire as a dead counter.
        s.pointAtBench(s.summary);
        return s;
    }
    // Wiring before blame: what is not this counter's square wave is not judged as the counter's.
    if (const std::string why = notTheCounter(run, shape, lim); !why.empty()) {
        s.summary = format("channel %d does not carry counter %d's square wave (%s)", chNo, counter,
                           counterWiring(counter).c_str());
        s.pointAtBench(s.summary);
        s.details.push_back(why);
        return s;
    }
    // Cycles per scan are exact on the samples. They are timed by the scan
    // clock asked for, unless the PC's clock shows that the scan clock runs
    // off that rate: then by the PC's clock, within the bounds it gives.
    const std::optional<BlockRateByPc>& pc = run.scanRateByPc;
    const double byScan = w.cyclesPerScan() * run.scanRateAsked;
    const double byPc = w.cyclesPerScan() * (pc ? pc->rate : run.scanRateAsked);
    const double pcUncertaintyPct = pc ? pc->uncertainty() * 100 : 0.0;
    const bool usePc = pc && !pc->allows(run.scanRateAsked);
    const double measured = usePc ? byPc : byScan;
    const double scanRate = usePc ? pc->rate : run.scanRateAsked;
    const double error = (measured - expected) / expected;
    const double resolution = 1.0 / static_cast<double>(w.lastRise - w.firstRise);
    // By the PC's clock its bounds widen the limit, within a bound.
    const double widening = usePc ? pcUncertaintyPct : 0.0;
    const double limitPct = lim.counterFreqTolPct + widening;
    const double highExpected = (run.divisor + 1) / 2 / run.clockHz * scanRate;
    const double lowExpected = run.divisor / 2 / run.clockHz * scanRate;
    const double loVolts = shape.loVolts;
    const double hiVolts = shape.hiVolts;
    trace.hz = measured;
    trace.highScans = w.highScans;
    trace.lowScans = w.lowScans;
    trace.lowVolts = loVolts;
    trace.highVolts = hiVolts;
    s.measurements.push_back({"hz_by_pc_clock", byPc});
    s.measurements.push_back({"hz_by_scan_clock", byScan});
    s.measurements.push_back({"error_pct", error * 100, -limitPct, limitPct});
    s.measurements.push_back({"uncertainty_pct", pcUncertaintyPct});
    s.measurements.push_back({"resolution_pct", resolution * 100});
    s.measurements.push_back({"high_scans", w.highScans, highExpected - lim.counterDutyTolScans,
                         highExpected + lim.counterDutyTolScans});
    s.measurements.push_back({"low_scans", w.lowScans, lowExpected - lim.counterDutyTolScans,
                         lowExpected + lim.counterDutyTolScans});
    s.measurements.push_back({"low_volts", loVolts, lim.counterLowMinVolts, lim.counterLowMaxVolts});
    s.measurements.push_back({"high_volts", hiVolts, lim.counterHighMinVolts, {}});
    const std::string limitText =
        widening > 0 ? format("limit %.3f %% + %.3f %% measurement uncertainty", lim.counterFreqTolPct, widening)
                     : format("limit %.3f %%", lim.counterFreqTolPct);
    s.summary = format("counter %d divisor %d: %.4f Hz by the %s (%.4f by the %s), expected %.4f Hz, error %+.3f %% "
                       "(%s, resolution %.3f %%); high %.2f / low %.2f scans, expected %.2f / %.2f; levels %.3f V / "
                       "%.3f V",
                       counter, run.divisor, measured, usePc ? "PC clock" : "scan clock", usePc ? byScan : byPc,
                       usePc ? "scan clock" : "PC clock", expected, error * 100,
                       limitText.c_str(), resolution * 100, w.highScans, w.lowScans, highExpected, lowExpected, loVolts,
                       hiVolts);
    // Far off the frequency set, and off the other counter's (channels swapped,
    // below): no unsteadiness of the PC's clock explains it.
    const double ratio = measured / expected;
    if (std::fabs(ratio - 1) > kMaxFrequencyOff && std::fabs(measured - otherHz) / otherHz > kMaxFrequencyOff) {
        const std::string times = std::fabs(ratio - 0.5) < 0.02 ? std::string("half")
                                  : std::fabs(ratio - 2) < 0.04 ? std::string("double")
                                                                : format("%.3f times", ratio);
        s.details.push_back(format("counter %d runs at %.3f Hz, %s the %.4g Hz set: its clock or divisor", counter,
                                   measured, times.c_str(), expected));
        return s;
    }
    if (widening > lim.counterUncertaintyMaxPct) {
        s.outcome = Outcome::NotJudged;
        s.details.push_back(format("the scan clock runs off the %.0f scans/s asked (see acquisition), and the PC's "
                                   "clock was too unsteady to time the counter instead: %.3f %% measurement "
                                   "uncertainty, at most %.3f %%",
                                   run.scanRateAsked, widening, lim.counterUncertaintyMaxPct));
        return s;
    }
    s.outcome = Outcome::Pass;
    if (std::fabs(error) * 100 > limitPct) {
        s.outcome = Outcome::Fail;
        if (std::fabs(measured - otherHz) / otherHz * 100 <= limitPct) {
            s.details.push_back(format("channel %d shows counter %d's %.4f Hz: channels 3 and 4 swapped?", chNo,
                                       3 - counter, otherHz));
            s.pointAtBench(s.details.back());
        } else if (!usePc && pc && std::fabs(error) * 100 <= lim.counterFreqTolPct + pcUncertaintyPct &&
                   !(run.otherErrorByScanClock && std::fabs(*run.otherErrorByScanClock) * 100 <= lim.counterFreqTolPct)) {
            // The scan clock may run off the rate asked by as much as the
            // PC's clock cannot see, and the other counter does not show it
            // on time: that alone could explain the error.
            s.outcome = Outcome::NotJudged;
            s.details.push_back(format("counter %d is %+.3f %% off the scan clock asked for, and the PC's clock tells "
                                       "the scan clock only within %.3f %%: the counter or the scan clock",
                                       counter, error * 100, pcUncertaintyPct));
        } else {
            s.details.push_back(format("counter %d runs at %.4f Hz, expected %.4f Hz (error %+.3f %%, %s)", counter,
                                       measured, expected, error * 100, limitText.c_str()));
        }
    }
    if (std::fabs(w.highScans - highExpected) > lim.counterDutyTolScans ||
        std::fabs(w.lowScans - lowExpected) > lim.counterDutyTolScans) {
        s.outcome = Outcome::Fail;
        s.details.push_back(format("counter %d high %.3f / low %.3f scans, expected %.3f / %.3f (+/-%.3f)", counter,
                                   w.highScans, w.lowScans, highExpected, lowExpected, lim.counterDutyTolScans));
    }
    return s;
}

CounterDivisors counterDivisors(double clockHz)
{
    const auto divisorFor = [&](double hz) {
        return static_cast<int>(std::clamp(std::lround(clockHz / hz), 2L, 65535L));
    };
    CounterDivisors d;
    d.counter2 = divisorFor(20.0);
    d.counter1 = std::clamp(static_cast<int>(std::lround(d.counter2 * 0.8)), 2, 65535);
    return d;
}

CounterRun counterRunOf(int counter, const CounterDivisors& divisors, double clockHz, const AcquisitionRun& run)
{
    CounterRun r;
    r.clockHz = clockHz;
    r.scanRateAsked = kScanRate;
    if (const std::optional<BlockRateByPc> byPc = run.blockRateByPc())
        r.scanRateByPc = BlockRateByPc{byPc->rate * kScans, byPc->low * kScans, byPc->high * kScans};
    r.counter = counter;
    r.divisor = counter == 1 ? divisors.counter1 : divisors.counter2;
    r.otherDivisor = counter == 1 ? divisors.counter2 : divisors.counter1;
    const size_t otherChannel = static_cast<size_t>(3 - counter + 2 - 1);
    if (otherChannel < run.channels.size()) {
        const SquareWave other = analyseSquareWave(run.channels[otherChannel]);
        if (other.periods >= 2 && codeStepsVolts(other.swingCodes) >= kMinSwingVolts)
            r.otherErrorByScanClock = other.cyclesPerScan() * r.scanRateAsked / (clockHz / r.otherDivisor) - 1;
    }
    return r;
}

} // namespace kx::check
