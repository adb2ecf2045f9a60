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
    // The levels, swing and edges as analyseSquareWave() found them; the fields below are derived
    // from these.
    SquareWave w;
    double betweenShare = 0; // of the samples away from both levels
    double hz = 0;           // by the scan clock asked for
    double loVolts = 0;
    double hiVolts = 0;
};

// Both counterSignal() and counterStep() start from this, so the two judge a channel by the same
// figures.
Shape shapeOf(const CounterRun& run, const std::vector<int>& samples)
{
    Shape s;
    s.w = analyseSquareWave(samples);
    // A tenth of the swing around each level counts as being at that level. With levels 1000 and
    // 3000 and a swing of 2000, the band is 200 and samples from 1201 to 2799 lie between. A
    // sample more than the band outside the two levels is counted as well.
    const double band = 0.1 * s.w.swingCodes;
    long between = 0;
    for (int x : samples)
        if (std::fabs(x - s.w.lowMean) > band && std::fabs(x - s.w.highMean) > band) ++between;
    // No samples give a share of 0 instead of a division by zero.
    s.betweenShare = samples.empty() ? 0.0 : static_cast<double>(between) / static_cast<double>(samples.size());
    // Cycles per scan times scans per second: 0.02 cycles per scan at 1000 scans/s is 20 Hz.
    s.hz = s.w.cyclesPerScan() * run.scanRateAsked;
    // Half a millivolt either side of zero prints as 0.000, not -0.000.
    auto tidy = [](double v) { return std::fabs(v) < 0.0005 ? 0.0 : v; };
    // The tidied voltages are also the ones compared with the limits later, not just the ones
    // printed.
    s.loVolts = tidy(codeVolts(s.w.lowMean));
    s.hiVolts = tidy(codeVolts(s.w.highMean));
    return s;
}

bool flat(const Shape& s, const CheckLimits& lim)
{
    // A swing smaller than the distance between the highest allowed low and the lowest allowed
    // high cannot reach both TTL levels. With limits of 0.8 V and 2.4 V, anything under 1.6 V is
    // flat.
    return codeStepsVolts(s.w.swingCodes) < lim.counterHighMinVolts - lim.counterLowMaxVolts;
}

std::string volts(double v) { return format("%.3f", v); }

// Why the channel carries no counter's square wave; nullopt when it does.
std::optional<Sentence> notTheCounter(const CounterRun& run, const Shape& s, const CheckLimits& lim)
{
    // Counter 1 is read on channel 3 and counter 2 on channel 4.
    const std::string ch = std::to_string(run.counter + 2);
    // Tested before the levels, because the two means describe a signal only if its samples really
    // sit at them. Of 400 samples, 40 in between still pass and 41 do not.
    if (s.betweenShare > kMaxBetweenShare)
        return Sentence(KX_TEXT("channel {channel}: {share} % of its samples lie between its two levels ({low} V and "
                                "{high} V): no square wave"),
                        {{"channel", ch},
                         {"share", format("%.0f", s.betweenShare * 100)},
                         {"low", volts(s.loVolts)},
                         {"high", volts(s.hiVolts)}});
    // The low level is bounded on both sides, the high level only from below.
    if (s.loVolts < lim.counterLowMinVolts || s.loVolts > lim.counterLowMaxVolts || s.hiVolts < lim.counterHighMinVolts)
        return Sentence(KX_TEXT("channel {channel}: levels {low} V / {high} V, where TTL is low {lowMin}..{lowMax} V "
                                "and high above {highMin} V"),
                        {{"channel", ch},
                         {"low", volts(s.loVolts)},
                         {"high", volts(s.hiVolts)},
                         {"lowMin", volts(lim.counterLowMinVolts)},
                         {"lowMax", volts(lim.counterLowMaxVolts)},
                         {"highMin", volts(lim.counterHighMinVolts)}});
    // A square wave of TTL levels at any frequency the scans resolve is a
    // counter's: at a frequency not set, its clock or divisor is off, not the wiring.
    if (s.w.periods < 2) return Sentence(KX_TEXT("channel {channel}: fewer than three rising edges"), {{"channel", ch}});
    return std::nullopt;
}

} // namespace

Sentence counterWiring(int counter)
{
    return Sentence(KX_TEXT("J1 pin {pin} → channel {channel}"),
                    {{"pin", counter == 1 ? "20" : "23"}, {"channel", std::to_string(counter + 2)}});
}

// Applies the same tests in the same order as counterStep(), so a channel called a square wave
// here is also one that the step goes on to time.
CounterSignal counterSignal(const CounterRun& run, const std::vector<int>& samples, const CheckLimits& lim)
{
    const Shape s = shapeOf(run, samples);
    // Must come first: a channel without a swing would fail the level test too and be taken for a
    // wrong signal instead of none.
    if (flat(s, lim)) return CounterSignal::Flat;
    return notTheCounter(run, s, lim) ? CounterSignal::NotTheCounter : CounterSignal::SquareWave;
}

namespace {
// The stretch of a channel the page draws: several periods at any divisor the bench uses.
constexpr size_t kTraceScans = 400;
} // namespace

// Judges in stages: is there a signal, is it a counter's square wave, is its frequency far off,
// can it be timed well enough, and last its exact frequency and its two halves. The outcome starts
// as Fail, so a stage that returns early without setting it reports a failure. Both divisors in
// the run must be nonzero.
StepResult counterStep(const CounterRun& run, const std::vector<int>& samples, const CheckLimits& lim)
{
    const int counter = run.counter;
    const int chNo = counter + 2;
    StepResult s{counter == 1 ? Step::Counter1 : Step::Counter2, Outcome::Fail};
    const double expected = run.clockHz / run.divisor;
    // What the other counter should run at, needed to recognise channels 3 and 4 swapped.
    const double otherHz = run.clockHz / run.otherDivisor;
    s.measurements.push_back({"divisor", static_cast<double>(run.divisor)});
    s.measurements.push_back({"expected_hz", expected});
    const Shape shape = shapeOf(run, samples);
    const SquareWave& w = shape.w;
    // The trace is created inside the result and filled through this reference, so even a flat or
    // miswired channel can be drawn. Its frequency, half lengths and levels are set only once the
    // signal has passed the wiring tests.
    CounterTrace& trace = s.series.counterTrace.emplace();
    for (size_t i = 0; i < std::min(samples.size(), kTraceScans); ++i) trace.volts.push_back(codeVolts(samples[i]));
    trace.lowMinVolts = lim.counterLowMinVolts;
    trace.lowMaxVolts = lim.counterLowMaxVolts;
    trace.highMinVolts = lim.counterHighMinVolts;
    if (flat(shape, lim)) {
        s.summary = Sentence(KX_TEXT("counter {counter}: no square wave on channel {channel} (codes {lo}..{hi}), "
                                     "expected {expected} Hz"),
                             {{"counter", std::to_string(counter)},
                              {"channel", std::to_string(chNo)},
                              {"lo", std::to_string(w.lo)},
                              {"hi", std::to_string(w.hi)},
                              {"expected", format("%.4f", expected)}});
        s.details.push_back(Sentence(KX_TEXT("counter {counter} does not count, or its output is not wired to channel "
                                             "{channel} ({wire})"),
                                     {{"counter", std::to_string(counter)},
                                      {"channel", std::to_string(chNo)},
                                      {"wire", counterWiring(counter)}}));
        // No signal at all: as likely a loose wire as a dead counter.
        s.pointAtBench(s.summary);
        return s;
    }
    // Wiring before blame: what is not this counter's square wave is not judged as the counter's.
    if (const std::optional<Sentence> why = notTheCounter(run, shape, lim)) {
        s.summary = Sentence(KX_TEXT("channel {channel} does not carry counter {counter}'s square wave ({wire})"),
                             {{"channel", std::to_string(chNo)},
                              {"counter", std::to_string(counter)},
                              {"wire", counterWiring(counter)}});
        s.pointAtBench(s.summary);
        s.details.push_back(*why);
        return s;
    }
    // Cycles per scan are exact on the samples. They are timed by the scan
    // clock asked for, unless the PC's clock shows that the scan clock runs
    // off that rate: then by the PC's clock, within the bounds it gives.
    const std::optional<BlockRateByPc>& pc = run.scanRateByPc;
    const double byScan = w.cyclesPerScan() * run.scanRateAsked;
    // Without a fit to the PC's clock this falls back to the rate asked for. Both readings are
    // then equal, and the uncertainty of 0 below means that there was no PC measurement, not that
    // it was exact.
    const double byPc = w.cyclesPerScan() * (pc ? pc->rate : run.scanRateAsked);
    const double pcUncertaintyPct = pc ? pc->uncertainty() * 100 : 0.0;
    // The PC's clock takes over only when its bounds exclude the rate asked for. Bounds of
    // 998..1002 around 1000 scans/s keep the scan clock; bounds of 1003..1007 make the PC's rate
    // the one used.
    const bool usePc = pc && !pc->allows(run.scanRateAsked);
    const double measured = usePc ? byPc : byScan;
    const double scanRate = usePc ? pc->rate : run.scanRateAsked;
    const double error = (measured - expected) / expected;
    // One scan as a share of the span between the first and last rising edge: edges 5000 scans
    // apart resolve 0.02 %. The test for three rising edges in notTheCounter() keeps this span
    // from being zero. The figure is reported but does not widen the limit.
    const double resolution = 1.0 / static_cast<double>(w.lastRise - w.firstRise);
    // By the PC's clock its bounds widen the limit, within a bound.
    const double widening = usePc ? pcUncertaintyPct : 0.0;
    // In percent, like the error it is compared with: a tolerance of 0.05 and an uncertainty of
    // 0.03 allow 0.08.
    const double limitPct = lim.counterFreqTolPct + widening;
    // The halves are whole clock counts, and an odd divisor gives the extra count to the high
    // half, so the integer division matters. Divisor 50001 at 1 MHz and 1000 scans/s gives 25001
    // and 25000 counts, or 25.001 and 25.000 scans. The scan rate must be the one used for the
    // frequency, or the two checks would contradict each other.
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
    // The empty upper bound matches notTheCounter(), which sets no highest voltage either.
    s.measurements.push_back({"high_volts", hiVolts, lim.counterHighMinVolts, {}});
    const std::string counterNo = std::to_string(counter);
    const std::string errorPct = format("%+.3f", error * 100);
    const Sentence limitText =
        widening > 0 ? Sentence(KX_TEXT("limit {limit} % + {widening} % measurement uncertainty"),
                                {{"limit", format("%.3f", lim.counterFreqTolPct)}, {"widening", format("%.3f", widening)}})
                     : Sentence(KX_TEXT("limit {limit} %"), {{"limit", format("%.3f", lim.counterFreqTolPct)}});
    constexpr Text kPcClock = KX_TEXT("PC clock");
    constexpr Text kScanClock = KX_TEXT("scan clock");
    // Written before any verdict on the frequency, so each return below carries the full figures.
    s.summary = Sentence(KX_TEXT("counter {counter} divisor {divisor}: {hz} Hz by the {clock} ({otherHz} by the "
                                 "{otherClock}), expected {expected} Hz, error {error} % ({allowed}, resolution "
                                 "{resolution} %); high {high} / low {low} scans, expected {highExpected} / "
                                 "{lowExpected}; levels {lowVolts} V / {highVolts} V"),
                         {{"counter", counterNo},
                          {"divisor", std::to_string(run.divisor)},
                          {"hz", format("%.4f", measured)},
                          {"clock", usePc ? kPcClock : kScanClock},
                          {"otherHz", format("%.4f", usePc ? byScan : byPc)},
                          {"otherClock", usePc ? kScanClock : kPcClock},
                          {"expected", format("%.4f", expected)},
                          {"error", errorPct},
                          {"allowed", limitText},
                          {"resolution", format("%.3f", resolution * 100)},
                          {"high", format("%.2f", w.highScans)},
                          {"low", format("%.2f", w.lowScans)},
                          {"highExpected", format("%.2f", highExpected)},
                          {"lowExpected", format("%.2f", lowExpected)},
                          {"lowVolts", volts(loVolts)},
                          {"highVolts", volts(hiVolts)}});
    // Far off the frequency set, and off the other counter's (channels swapped,
    // below): no unsteadiness of the PC's clock explains it.
    const double ratio = measured / expected;
    // Both conditions are needed. With 20 Hz set and 25 Hz on the other counter, 40 Hz is far from
    // both and is named as double, while 25 Hz goes on to the test for swapped channels.
    if (std::fabs(ratio - 1) > kMaxFrequencyOff && std::fabs(measured - otherHz) / otherHz > kMaxFrequencyOff) {
        const Sentence times = std::fabs(ratio - 0.5) < 0.02 ? Sentence(KX_TEXT("half"))
                               : std::fabs(ratio - 2) < 0.04 ? Sentence(KX_TEXT("double"))
                                                             : Sentence(KX_TEXT("{ratio} times"),
                                                                        {{"ratio", format("%.3f", ratio)}});
        s.details.push_back(Sentence(KX_TEXT("counter {counter} runs at {hz} Hz, {times} the {set} Hz set: its clock or "
                                             "divisor"),
                                     {{"counter", counterNo},
                                      {"hz", format("%.3f", measured)},
                                      {"times", times},
                                      {"set", format("%.4g", expected)}}));
        // Returns with the initial Fail, ahead of the uncertainty test, so an unsteady PC clock
        // cannot turn an error this large into NotJudged.
        return s;
    }
    // The widening is 0 when the scan clock is used, so this concerns only a counter timed by the
    // PC's clock.
    if (widening > lim.counterUncertaintyMaxPct) {
        s.outcome = Outcome::NotJudged;
        s.details.push_back(Sentence(KX_TEXT("the scan clock runs off the {asked} scans/s asked (see acquisition), and "
                                             "the PC's clock was too unsteady to time the counter instead: {widening} % "
                                             "measurement uncertainty, at most {max} %"),
                                     {{"asked", format("%.0f", run.scanRateAsked)},
                                      {"widening", format("%.3f", widening)},
                                      {"max", format("%.3f", lim.counterUncertaintyMaxPct)}}));
        return s;
    }
    // A pass for now; the frequency and half-length checks below can each take it back.
    s.outcome = Outcome::Pass;
    if (std::fabs(error) * 100 > limitPct) {
        s.outcome = Outcome::Fail;
        // Comes before the other explanations, since a swap fits exactly: 25 Hz where 20 Hz was
        // set is 25 % off, yet on the other counter's frequency.
        if (std::fabs(measured - otherHz) / otherHz * 100 <= limitPct) {
            s.details.push_back(Sentence(KX_TEXT("channel {channel} shows counter {other}'s {hz} Hz: channels 3 and 4 "
                                                 "swapped?"),
                                         {{"channel", std::to_string(chNo)},
                                          {"other", std::to_string(3 - counter)},
                                          {"hz", format("%.4f", otherHz)}}));
            s.pointAtBench(s.details.back());
        } else if (!usePc && pc && std::fabs(error) * 100 <= lim.counterFreqTolPct + pcUncertaintyPct &&
                   !(run.otherErrorByScanClock && std::fabs(*run.otherErrorByScanClock) * 100 <= lim.counterFreqTolPct)) {
            // The scan clock may run off the rate asked by as much as the
            // PC's clock cannot see, and the other counter does not show it
            // on time: that alone could explain the error.
            s.outcome = Outcome::NotJudged;
            // With a tolerance of 0.05 % and an uncertainty of 0.2 %, an error of 0.15 % lands
            // here, as the scan clock alone could cause it. If the other counter is within 0.05 %
            // by the same scan clock, that clock is on time and the error is this counter's. An
            // unknown error of the other counter gives no such proof.
            s.details.push_back(Sentence(KX_TEXT("counter {counter} is {error} % off the scan clock asked for, and the "
                                                 "PC's clock tells the scan clock only within {uncertainty} %: the "
                                                 "counter or the scan clock"),
                                         {{"counter", counterNo},
                                          {"error", errorPct},
                                          {"uncertainty", format("%.3f", pcUncertaintyPct)}}));
        } else {
            s.details.push_back(Sentence(KX_TEXT("counter {counter} runs at {hz} Hz, expected {expected} Hz (error "
                                                 "{error} %, {allowed})"),
                                         {{"counter", counterNo},
                                          {"hz", format("%.4f", measured)},
                                          {"expected", format("%.4f", expected)},
                                          {"error", errorPct},
                                          {"allowed", limitText}}));
        }
    }
    // The right frequency does not imply the right halves: 26 high and 24 low scans make the same
    // period as 25 and 25. The tolerance is in scans, not percent. A failure here also replaces a
    // NotJudged from the frequency check, and its detail is added after any earlier one.
    if (std::fabs(w.highScans - highExpected) > lim.counterDutyTolScans ||
        std::fabs(w.lowScans - lowExpected) > lim.counterDutyTolScans) {
        s.outcome = Outcome::Fail;
        s.details.push_back(Sentence(KX_TEXT("counter {counter} high {high} / low {low} scans, expected {highExpected} "
                                             "/ {lowExpected} (+/-{tolerance})"),
                                     {{"counter", counterNo},
                                      {"high", format("%.3f", w.highScans)},
                                      {"low", format("%.3f", w.lowScans)},
                                      {"highExpected", format("%.3f", highExpected)},
                                      {"lowExpected", format("%.3f", lowExpected)},
                                      {"tolerance", format("%.3f", lim.counterDutyTolScans)}}));
    }
    return s;
}

CounterDivisors counterDivisors(double clockHz)
{
    const auto divisorFor = [&](double hz) {
        // 65535 is the largest value that survives the 16-bit cast in CardBench::squareWave(). A 1
        // MHz clock gives 50000 for 20 Hz; 2 MHz would need 100000 and is held at 65535, about
        // 30.5 Hz.
        return static_cast<int>(std::clamp(std::lround(clockHz / hz), 2L, 65535L));
    };
    CounterDivisors d;
    d.counter2 = divisorFor(20.0);
    // Derived from the clamped divisor of counter 2, so the frequencies keep their ratio at the
    // upper limit too: 50000 and 40000 give 20 and 25 Hz, 65535 gives 52428. The gap is wider than
    // kMaxFrequencyOff, which lets counterStep() tell swapped channels from a counter running
    // slightly off.
    d.counter1 = std::clamp(static_cast<int>(std::lround(d.counter2 * 0.8)), 2, 65535);
    return d;
}

CounterRun counterRunOf(int counter, const CounterDivisors& divisors, double clockHz, const AcquisitionRun& run)
{
    CounterRun r;
    r.clockHz = clockHz;
    r.scanRateAsked = kScanRate;
    // Blocks per second become scans per second, and the bounds scale alike, so the uncertainty as
    // a share stays the same: 5 blocks/s of 200 scans is 1000 scans/s. With too few arrivals the
    // field stays empty and counterStep() uses the scan clock.
    if (const std::optional<BlockRateByPc> byPc = run.blockRateByPc())
        r.scanRateByPc = BlockRateByPc{byPc->rate * kScans, byPc->low * kScans, byPc->high * kScans};
    r.counter = counter;
    r.divisor = counter == 1 ? divisors.counter1 : divisors.counter2;
    r.otherDivisor = counter == 1 ? divisors.counter2 : divisors.counter1;
    // 3 - counter is the other counter, + 2 its channel and - 1 the index from 0: for counter 1
    // that is channel 4 at index 3, for counter 2 channel 3 at index 2.
    const size_t otherChannel = static_cast<size_t>(3 - counter + 2 - 1);
    if (otherChannel < run.channels.size()) {
        const SquareWave other = analyseSquareWave(run.channels[otherChannel]);
        // The error is set only from a wave with three rising edges and enough swing; otherwise it
        // stays empty, which counterStep() takes as no evidence about the scan clock. At 0.025
        // cycles per scan and 1000 scans/s, a counter set to 25 Hz has an error of 0.
        if (other.periods >= 2 && codeStepsVolts(other.swingCodes) >= kMinSwingVolts)
            r.otherErrorByScanClock = other.cyclesPerScan() * r.scanRateAsked / (clockHz / r.otherDivisor) - 1;
    }
    return r;
}

} // namespace kx::check
