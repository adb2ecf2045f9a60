#include "check/run/CardChecker.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/steps/AcquisitionCollect.h"
#include "check/steps/AcquisitionStep.h"
#include "check/steps/CardBench.h"
#include "check/steps/CounterStep.h"
#include "check/steps/DaWalk.h"
#include "check/steps/DigitalStep.h"
#include "check/steps/LookupStep.h"
#include "check/steps/NoiseStep.h"
#include "check/steps/WalkCollect.h"
#include "driver/CardOps.h"

namespace kx::check {
namespace {

constexpr Text kNotRunInterrupted = KX_TEXT("not judged: the check was interrupted");

// Runs the steps in their order on one card and keeps what they share: the
// card's base, whether Initial succeeded, the driver's faults before the
// acquisition, and what the walk found that the acquisition's steps read.
class CardChecker {
public:
    CardChecker(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress,
                const DriverAlarm* alarm, const PhaseWatch& watch)
        : raw_(driver), drv_(driver, alarm), bench_{drv_.io, drv_.slotScan, drv_.acq, pacer, progress},
          pacer_(pacer), s_(settings), lim_(settings.limits), progress_(progress), alarm_(alarm), watch_(watch)
    {
    }

    CheckReport run();

private:
    // The part's start time, its watcher told.
    double starting(const char* phase)
    {
        if (watch_.started) watch_.started(phase);
        return pacer_.now();
    }
    void timed(const char* phase, double since, const std::vector<StepResult>& steps)
    {
        phases_.push_back({phase, pacer_.now() - since});
        if (watch_.ended) watch_.ended(phase, phases_.back().seconds, steps);
    }

    // The card as a normal end leaves it, after a stop was requested.
    void leaveAsNormalEnd();
    // Initial; its result is the driver's to mean, kept for the faults it may explain.
    void initial();
    void walk(std::vector<StepResult>& out);
    void acquisition(std::vector<StepResult>& out);
    StepResult skipped(Step step, Sentence why) const { return StepResult{step, Outcome::Skip, std::move(why)}; }

    CardDriver raw_; // past the stopping layer, for the clean-up after a stop was requested
    StoppingDriver drv_;
    CardBench bench_; // on drv_; its base is the lookup's
    Pacer& pacer_;
    const CheckSettings& s_;
    const CheckLimits& lim_;
    const Progress& progress_;
    const DriverAlarm* alarm_;
    const PhaseWatch& watch_;
    std::vector<PhaseTime> phases_;
    bool initialCalled_ = false;
    int32_t initialResult_ = 0;
    // Faults of the driver before the acquisition step: the walk's block stream.
    std::vector<Sentence> earlierFaults_;
    // The walk's faulty blocks one by one, for the acquisition's figure.
    std::vector<BlockFault> walkBlockFaults_;
    int64_t walkBlockFaultsNotKept_ = 0;
    // Channels 1 and 2 whose A/D the walk found with a bit that never changes:
    // what they read says nothing about the layout or the noise.
    std::array<bool, 2> adFaulty_{false, false};
    // The walk's levels, and where the isolation step waits for the acquisition.
    std::vector<WalkLevel> levels_;
    std::optional<size_t> isolationAt_;
};

CheckReport CardChecker::run()
{
    CheckReport r;
    r.head.cardNo = s_.cardNo;
    r.requireAll = s_.requireAll;
    const double t0 = pacer_.now();
    try {
        double t = starting("lookup");
        StepResult found = lookupStep(bench_.slotScan, s_.cardNo, &bench_.base);
        if (found.pass()) r.steps.push_back(found);
        timed("lookup", t, r.steps);
        if (!found.pass()) {
            r.error = found.summary;
        } else {
            r.head.base = bench_.base;
            t = starting("digital");
            r.steps.push_back(s_.digital ? digitalStep(collectDigital(bench_))
                                         : skipped(Step::Digital,
                                                   KX_TEXT("not tested (--skip-digital): fit the loopback plug from "
                                                           "the digital output to the digital input")));
            timed("digital", t, r.steps);
            initial();
            t = starting("walk");
            walk(r.steps);
            timed("walk", t, r.steps);
            t = starting("acquisition");
            acquisition(r.steps);
            timed("acquisition", t, r.steps);
        }
    } catch (const DriverStopped&) {
        r.error = alarm_->text();
    } catch (const RunInterrupted& stop) {
        leaveAsNormalEnd();
        r.error = Sentence(KX_TEXT("interrupted ({request})"), {{"request", stop.request}});
        // No step reads as judged that was not: the one waiting for the
        // acquisition (the run's last driver calls are the acquisition's),
        // and those the run never reached, say so.
        if (isolationAt_) r.steps[*isolationAt_] = StepResult{Step::Isolation, Outcome::NotJudged, kNotRunInterrupted};
        for (const StepName& step : kSteps) {
            const bool reported = std::any_of(r.steps.begin(), r.steps.end(),
                                              [&step](const StepResult& s) { return s.step == step.step; });
            if (!reported) r.steps.push_back(StepResult{step.step, Outcome::NotJudged, kNotRunInterrupted});
        }
    }
    r.phases = phases_;
    r.seconds = pacer_.now() - t0;
    return r;
}

void CardChecker::leaveAsNormalEnd()
{
    // Past the stopping layer: a second request does not stop the clean-up.
    if (initialCalled_) raw_.acq.StopIntr();
    if (bench_.base == 0) return;
    const CardBench raw{raw_.io, raw_.slotScan, raw_.acq, pacer_, progress_, bench_.base};
    if (s_.digital) card::writeDigitalOut(raw.io, raw.base, 0);
    if (s_.analog) {
        raw.setDa(0, 0x800);
        raw.setDa(1, 0x800);
    }
    if (s_.counter) {
        const CounterDivisors divisors = counterDivisors(s_.counterClockHz);
        raw.squareWave(1, divisors.counter1);
        raw.squareWave(2, divisors.counter2);
    }
}

void CardChecker::initial()
{
    initialResult_ = card::initial(bench_.acq);
    initialCalled_ = true;
}

void CardChecker::walk(std::vector<StepResult>& steps)
{
    if (!s_.analog) {
        const Text wireDa = KX_TEXT("not tested (--skip-analog): wire {da} ({pin}) to A/D channel {channel}");
        steps.push_back(skipped(Step::Da0, Sentence(wireDa, {{"da", "DA0"}, {"pin", "J2 pin 28"}, {"channel", "1"}})));
        steps.push_back(skipped(Step::Da1, Sentence(wireDa, {{"da", "DA1"}, {"pin", "J2 pin 29"}, {"channel", "2"}})));
        steps.push_back(skipped(Step::Isolation,
                                KX_TEXT("not tested (--skip-analog): needs the D/As wired to channels 1 and 2")));
        return;
    }
    const WalkRun walked = collectWalk(bench_, lim_, initialResult_, s_.counter);
    for (const auto& f : walked.stream.faults) earlierFaults_.push_back(f);
    if (!walked.lostTrack.empty()) earlierFaults_.push_back(walked.lostTrack);
    if (!walked.shortCount.empty()) earlierFaults_.push_back(walked.shortCount);
    walkBlockFaults_ = walked.stream.blockFaults;
    walkBlockFaultsNotKept_ = walked.stream.blockFaultsNotKept;
    if (walked.stream.broken() || !walked.lostTrack.empty() || !walked.shortCount.empty()) {
        for (Step step : {Step::Da0, Step::Da1, Step::Isolation}) steps.push_back(notJudged(step));
        return;
    }
    for (StepResult& da : daSteps(walked.levels, lim_)) {
        steps.push_back(std::move(da));
        for (const Measurement& f : steps.back().measurements)
            if (f.name == "ad_bits_never_changed" && f.value > 0)
                adFaulty_[steps.back().step == Step::Da0 ? 0 : 1] = true;
    }
    // Isolation is judged once the acquisition has shown what channels 3 and 4 carry.
    levels_ = walked.levels;
    steps.push_back(StepResult{Step::Isolation, Outcome::Pass});
    isolationAt_ = steps.size() - 1;
}

void CardChecker::acquisition(std::vector<StepResult>& steps)
{
    const CounterDivisors divisors = counterDivisors(s_.counterClockHz);
    AcquisitionPlan plan;
    plan.analog = s_.analog;
    plan.counter = s_.counter;
    plan.divisor1 = divisors.counter1;
    plan.divisor2 = divisors.counter2;
    plan.durationSeconds = s_.durationSeconds;
    plan.initialResult = initialResult_;
    plan.walkLevels = &levels_;
    plan.adFaulty = adFaulty_;
    const AcquisitionRun run = collectAcquisition(bench_, plan);
    StepResult a = acquisitionStep(run, earlierFaults_, lim_, s_.analog);
    if (a.series.arrivals) {
        a.series.arrivals->walkFaults = walkBlockFaults_;
        a.series.arrivals->walkFaultsNotKept = walkBlockFaultsNotKept_;
    }
    const bool broken = !streamFaults(run, lim_).empty();
    const auto counterRun = [&](int counter) { return counterRunOf(counter, divisors, s_.counterClockHz, run); };

    // Channels 3 and 4 that carry no counter's square wave are the wiring's:
    // what else they show is not judged.
    std::array<bool, 4> unjudged{adFaulty_[0], adFaulty_[1], false, false};
    if (s_.counter && !broken)
        for (int counter : {1, 2})
            unjudged[static_cast<size_t>(counter + 1)] =
                counterSignal(counterRun(counter), run.channels[static_cast<size_t>(counter + 1)], lim_) ==
                CounterSignal::NotTheCounter;

    if (!s_.counter) {
        const Text wireCounter =
            KX_TEXT("not tested (--skip-counter): wire counter {counter}'s output ({pin}) to A/D channel {channel}");
        steps.push_back(
            skipped(Step::Counter1, Sentence(wireCounter, {{"counter", "1"}, {"pin", "J1 pin 20"}, {"channel", "3"}})));
        steps.push_back(
            skipped(Step::Counter2, Sentence(wireCounter, {{"counter", "2"}, {"pin", "J1 pin 23"}, {"channel", "4"}})));
    } else if (broken) {
        steps.push_back(notJudged(Step::Counter1));
        steps.push_back(notJudged(Step::Counter2));
    } else {
        for (int counter : {1, 2})
            steps.push_back(counterStep(counterRun(counter), run.channels[static_cast<size_t>(counter + 1)], lim_));
    }
    std::vector<std::vector<int>> measured = run.channels;
    for (size_t ch = 0; ch < measured.size(); ++ch)
        if (unjudged[ch]) measured[ch].clear();
    if (broken && (s_.analog || s_.counter))
        steps.push_back(notJudged(Step::Noise));
    else
        steps.push_back(noiseStep(measured, s_.analog, s_.counter, lim_));
    if (isolationAt_)
        steps[*isolationAt_] = isolationStep(levels_, lim_, s_.counter, {unjudged[2], unjudged[3]});

    // A channel order rotated shows on every channel at once: one fault, named once.
    if (s_.analog && s_.counter && !broken) {
        if (const std::optional<Sentence> rotated = channelRotation(run, lim_)) {
            a.outcome = Outcome::Fail;
            a.details.insert(a.details.begin(), *rotated);
            for (StepResult& st : steps)
                if (st.step != Step::Lookup && st.step != Step::Digital)
                    st = StepResult{st.step, Outcome::NotJudged, kChannelsRotated};
        }
    }
    steps.push_back(a);
}

} // namespace

CheckReport runCheck(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress,
                     const DriverAlarm* alarm, const PhaseWatch& watch)
{
    return CardChecker(driver, pacer, settings, progress, alarm, watch).run();
}

} // namespace kx::check
