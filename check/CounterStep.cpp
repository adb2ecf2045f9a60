// A counter's square wave: frequency against the PC's clock, the high and
// the low half, and the TTL levels.
#include "check/CounterStep.h"

#include <cmath>

#include "check/Format.h"
#include "check/Measure.h"
#include "common/Volts.h"

namespace kx::check {

// Judges one counter's square wave, sampled on its A/D channel, against the frequency, duty and
// level limits. The outcome starts as Fail, so the two early returns for a flat signal or too few
// edges report a failure. Past them the wave's cycles per scan become hertz through a scan rate,
// the figures and summary are recorded, and only then is a verdict set. An unsteady PC clock
// therefore ends as NotJudged with its figures in place. The last three checks each can turn Pass
// into Fail and each add their own detail.
StepResult counterStep(const CounterRun& run, const std::vector<int>& samples, const CheckLimits& lim)
{
    const int counter = run.counter;
    const int chNo = counter + 2;
    StepResult s{format("counter%d", counter), Outcome::Fail, {}, {}, {}, "acquisition"};
    const double expected = run.clockHz / run.divisor;
    const double otherHz = run.clockHz / run.otherDivisor;
    s.figures.push_back({"divisor", static_cast<double>(run.divisor)});
    s.figures.push_back({"expected_hz", expected});
    const SquareWave w = analyseSquareWave(samples);
    // The swing must at least span the gap between the highest low level and the lowest high
    // level. With limits of 0.4 V and 2.4 V a swing under 2 V is no square wave, whatever its
    // absolute levels.
    if (codeStepsVolts(w.swingCodes) < lim.counterHighMinVolts - lim.counterLowMaxVolts) {
        s.summary = format("counter %d: no square wave on channel %d (codes %d..%d), expected %.4f Hz", counter, chNo,
                           w.lo, w.hi, expected);
        s.details.push_back(format("counter %d does not count, or its output is not wired to channel %d", counter, chNo));
        return s;
    }
    // Two whole periods are needed, and the scans between the first and the last rise are divided
    // by further down.
    if (w.periods < 2) {
        s.summary = format("counter %d: fewer than three rising edges on channel %d, expected %.4f Hz", counter, chNo,
                           expected);
        return s;
    }
    // Cycles counted per scan: against the scan clock asked for, and against
    // the PC's clock through the block arrivals.
    const double byScan = w.cyclesPerScan() * run.scanRateAsked;
    // Without a rate from the PC's clock both figures come out the same, and useScanClock makes
    // the wording and the limit follow the scan clock.
    const double byPc = w.cyclesPerScan() * run.scanRateByPc.value_or(run.scanRateAsked);
    const bool useScanClock = !run.scanRateByPc;
    const double measured = useScanClock ? byScan : byPc;
    const double scanRate = useScanClock ? run.scanRateAsked : *run.scanRateByPc;
    const double error = (measured - expected) / expected;
    // One scan's share of the measured span: rises 1000 scans apart resolve 0.1 %.
    const double resolution = 1.0 / static_cast<double>(w.lastRise - w.firstRise);
    // By the PC's clock the arrival times' uncertainty widens the limit, within a bound.
    const double widening = useScanClock ? 0.0 : 3 * run.scanRateRelativeError * 100;
    // Three times the relative error, in percent, is added to the limit: an error of 0.0001 widens
    // it by 0.03 %.
    const double limitPct = lim.counterFreqTolPct + widening;
    // The integer divisions give an odd divisor's extra clock to the high half. Divisor 5 is 3
    // clocks high and 2 low, which at a 1000 Hz clock and 10000 scans a second is 30 and 20 scans.
    const double highExpected = (run.divisor + 1) / 2 / run.clockHz * scanRate;
    const double lowExpected = run.divisor / 2 / run.clockHz * scanRate;
    // Half a millivolt either side of zero prints as 0.000, not -0.000.
    auto tidy = [](double v) { return std::fabs(v) < 0.0005 ? 0.0 : v; };
    const double loVolts = tidy(codeVolts(w.lowMean));
    const double hiVolts = tidy(codeVolts(w.highMean));
    s.figures.push_back({"hz_by_pc_clock", byPc});
    s.figures.push_back({"hz_by_scan_clock", byScan});
    s.figures.push_back({"error_pct", error * 100, -limitPct, limitPct});
    s.figures.push_back({"uncertainty_pct", widening});
    s.figures.push_back({"resolution_pct", resolution * 100});
    s.figures.push_back({"high_scans", w.highScans, highExpected - lim.counterDutyTolScans,
                         highExpected + lim.counterDutyTolScans});
    s.figures.push_back({"low_scans", w.lowScans, lowExpected - lim.counterDutyTolScans,
                         lowExpected + lim.counterDutyTolScans});
    s.figures.push_back({"low_volts", loVolts, {}, lim.counterLowMaxVolts});
    s.figures.push_back({"high_volts", hiVolts, lim.counterHighMinVolts, {}});
    const std::string limitText =
        widening > 0 ? format("limit %.3f %% + %.3f %% measurement uncertainty", lim.counterFreqTolPct, widening)
                     : format("limit %.3f %%", lim.counterFreqTolPct);
    s.summary = format("counter %d divisor %d: %.4f Hz by the %s (%.4f by the %s), expected %.4f Hz, error %+.3f %% "
                       "(%s, resolution %.3f %%); high %.2f / low %.2f scans, expected %.2f / %.2f; levels %.3f V / "
                       "%.3f V",
                       counter, run.divisor, measured, useScanClock ? "scan clock" : "PC clock",
                       useScanClock ? byPc : byScan, useScanClock ? "PC clock" : "scan clock", expected, error * 100,
                       limitText.c_str(), resolution * 100, w.highScans, w.lowScans, highExpected, lowExpected, loVolts,
                       hiVolts);
    // This comes before every check, so neither the duty nor the levels are judged under an
    // unsteady clock.
    if (widening > lim.counterUncertaintyMaxPct) {
        s.outcome = Outcome::NotJudged;
        s.details.push_back(format("the PC's clock was too unsteady to measure: %.3f %% measurement uncertainty, at "
                                   "most %.3f %%",
                                   widening, lim.counterUncertaintyMaxPct));
        return s;
    }
    s.outcome = Outcome::Pass;
    if (std::fabs(error) * 100 > limitPct) {
        s.outcome = Outcome::Fail;
        // A wrong frequency that matches the other counter's within the same limit points at
        // crossed wiring. The counters are 1 and 2, so 3 - counter names the other one.
        if (std::fabs(measured - otherHz) / otherHz * 100 <= limitPct)
            s.details.push_back(format("channel %d shows counter %d's %.4f Hz: channels 3 and 4 swapped?", chNo,
                                       3 - counter, otherHz));
        else
            s.details.push_back(format("counter %d runs at %.4f Hz, expected %.4f Hz (error %+.3f %%, %s)", counter,
                                       measured, expected, error * 100, limitText.c_str()));
    }
    if (std::fabs(w.highScans - highExpected) > lim.counterDutyTolScans ||
        std::fabs(w.lowScans - lowExpected) > lim.counterDutyTolScans) {
        s.outcome = Outcome::Fail;
        s.details.push_back(format("counter %d high %.3f / low %.3f scans, expected %.3f / %.3f (+/-%.3f)", counter,
                                   w.highScans, w.lowScans, highExpected, lowExpected, lim.counterDutyTolScans));
    }
    if (loVolts > lim.counterLowMaxVolts || hiVolts < lim.counterHighMinVolts) {
        s.outcome = Outcome::Fail;
        s.details.push_back(format("counter %d levels %.3f V / %.3f V on channel %d, expected below %.3f V / above %.3f V",
                                   counter, loVolts, hiVolts, chNo, lim.counterLowMaxVolts, lim.counterHighMinVolts));
    }
    return s;
}

} // namespace kx::check
