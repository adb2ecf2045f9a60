#include "check/run/CardChecker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "check/base/Format.h"
#include "check/steps/AcquisitionStep.h"
#include "check/steps/BlockStream.h"
#include "check/steps/CounterStep.h"
#include "check/steps/DaWalk.h"
#include "check/steps/LevelStart.h"
#include "check/steps/Measure.h"
#include "check/steps/NoiseStep.h"
#include "check/steps/StoppingDriver.h"
#include "common/HexDisplay.h"
#include "common/PortAddress.h"
#include "common/Registers.h"
#include "common/RunRecord.h"
#include "common/Volts.h"
#include "common/WaitingBlocks.h"

namespace kx::check {
namespace {

// How often the check asks the driver what is waiting.
constexpr double kPollSeconds = 0.005;

// The walk's block rate at its fastest plausible: as asked or as its
// arrivals show, whichever is higher, and a scan clock's tolerance more.
double maxWalkBlockRate(const BlockStream& stream)
{
    const double asked = static_cast<double>(kWalkScanRate) / kWalkScans;
    return std::max(asked, stream.arrivals().rate().value_or(0.0)) * 1.02;
}

constexpr const char* kNotRunInterrupted = "not judged: the check was interrupted";

class CardChecker {
public:
    CardChecker(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress,
                const DriverAlarm* alarm)
        : raw_(driver), drv_(driver, alarm), io_(drv_.io), slotScan_(drv_.slotScan), acq_(drv_.acq), pacer_(pacer), s_(settings),
          lim_(settings.limits), progress_(progress), alarm_(alarm)
    {
    }

    CheckReport run();

private:
    void setDa(int channel, int code)
    {
        card::writeDa(io_, base_, channel == 0 ? card::DaChannel::Da0 : card::DaChannel::Da1,
                      card::bytesOf(static_cast<uint16_t>(code)));
    }
    void squareWave(int counter, int divisor)
    {
        card::squareWave(io_, base_, counter == 1 ? card::Counter::Counter1 : card::Counter::Counter2,
                         card::bytesOf(static_cast<uint16_t>(divisor)));
    }
    void holdCountersLow();
    void report(const char* step, double done, double total)
    {
        if (progress_) progress_(step, done, total);
    }
    void timed(const char* phase, double since) { phases_.push_back({phase, pacer_.now() - since}); }

    // The card as a normal end leaves it, after a stop was requested.
    void leaveAsNormalEnd();
    // The two counters' divisors of the acquisition: counter 2 at 20 Hz,
    // counter 1 at 0.8 of its divisor.
    std::pair<int, int> counterDivisors() const;
    StepResult lookup();
    StepResult digitalLoopback();
    // Initial; its result is the driver's to mean, kept for the faults it may explain.
    void initial();
    void walk(std::vector<StepResult>& out);
    AcquisitionRun collectAcquisition(int divisor1, int divisor2);
    void acquisition(std::vector<StepResult>& out);
    StepResult skipped(Step step, const std::string& why) const { return StepResult{step, Outcome::Skip, why}; }
    int divisorFor(double hz) const
    {
        return static_cast<int>(std::clamp(std::lround(s_.counterClockHz / hz), 2L, 65535L));
    }

    CardDriver raw_; // past the stopping layer, for the clean-up after a stop was requested
    StoppingDriver drv_;
    IoDef& io_;
    ModuleSlotScanDef& slotScan_;
    DllDef& acq_;
    Pacer& pacer_;
    const CheckSettings& s_;
    const CheckLimits& lim_;
    const Progress& progress_;
    const DriverAlarm* alarm_;
    int16_t base_ = 0;
    std::vector<PhaseTime> phases_;
    bool initialCalled_ = false;
    int32_t initialResult_ = 0;
    // Faults of the driver before the acquisition step: the walk's block stream.
    std::vector<std::string> earlierFaults_;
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
        double t = pacer_.now();
        StepResult found = lookup();
        timed("lookup", t);
        if (!found.pass()) {
            r.error = found.summary;
        } else {
            r.head.base = base_;
            r.steps.push_back(found);
            t = pacer_.now();
            r.steps.push_back(s_.digital ? digitalLoopback()
                                         : skipped(Step::Digital,
                                                   "not tested (--skip-digital): fit the loopback plug from the "
                                                   "digital output to the digital input"));
            timed("digital", t);
            initial();
            t = pacer_.now();
            walk(r.steps);
            timed("walk", t);
            t = pacer_.now();
            acquisition(r.steps);
            timed("acquisition", t);
        }
    } catch (const DriverStopped&) {
        r.error = alarm_->text();
    } catch (const RunInterrupted& stop) {
        leaveAsNormalEnd();
        r.error = "interrupted (" + stop.request + ")";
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
    if (base_ == 0) return;
    const auto setDaTo800 = [this](card::DaChannel channel) {
        card::writeDa(raw_.io, base_, channel, card::bytesOf(0x800));
    };
    if (s_.digital) card::writeDigitalOut(raw_.io, base_, 0);
    if (s_.analog) {
        setDaTo800(card::DaChannel::Da0);
        setDaTo800(card::DaChannel::Da1);
    }
    if (s_.counter) {
        const auto [divisor1, divisor2] = counterDivisors();
        card::squareWave(raw_.io, base_, card::Counter::Counter1, card::bytesOf(static_cast<uint16_t>(divisor1)));
        card::squareWave(raw_.io, base_, card::Counter::Counter2, card::bytesOf(static_cast<uint16_t>(divisor2)));
    }
}

std::pair<int, int> CardChecker::counterDivisors() const
{
    const int divisor2 = divisorFor(20.0);
    return {std::clamp(static_cast<int>(std::lround(divisor2 * 0.8)), 2, 65535), divisor2};
}

void CardChecker::initial()
{
    initialResult_ = card::initial(acq_);
    initialCalled_ = true;
}

StepResult CardChecker::lookup()
{
    StepResult s{Step::Lookup, Outcome::Fail};
    int16_t base = 0;
    int16_t spare = 0;
    if (slotScan_.GetIOBaseByCardNo(s_.cardNo, &base, &spare) == 0) {
        s.summary = format("card %d not found (card numbers are assigned with the maker's setup tool)", s_.cardNo);
        return s;
    }
    // A base whose ports reach the PC's own devices is refused before any port is touched.
    if (!isCardBase(base)) {
        s.summary = format("card %d reports base %04X, which is no card's base: its ports %04X..%04X do not all lie "
                           "within %04X..%04X (below %04X are the PC's own devices); a card's base lies within %s",
                           s_.cardNo, static_cast<uint16_t>(base), static_cast<uint16_t>(base),
                           static_cast<uint16_t>(portAddress(base, reg::kHighestOffsetUsed)), kFirstCardPort,
                           kLastPort, kFirstCardPort, cardBaseRange().c_str());
        return s;
    }
    base_ = base;
    s.outcome = Outcome::Pass;
    s.summary = "card " + std::to_string(s_.cardNo) + " at base " + hexDisplay(base);
    s.figures.push_back({"base", static_cast<double>(static_cast<uint16_t>(base))});
    return s;
}

StepResult CardChecker::digitalLoopback()
{
    StepResult s{Step::Digital, Outcome::Pass};
    std::vector<int> patterns;
    for (int b = 0; b < 8; ++b) patterns.push_back(1 << b);           // walking ones
    for (int b = 0; b < 8; ++b) patterns.push_back(0xFF ^ (1 << b));  // walking zeros
    for (int p : {0x00, 0xFF, 0x55, 0xAA}) patterns.push_back(p);

    std::vector<std::pair<int, int>> wroteRead;
    for (int p : patterns) {
        card::writeDigitalOut(io_, base_, static_cast<int16_t>(p));
        wroteRead.emplace_back(p, card::readDigitalIn(io_, base_));
    }
    card::writeDigitalOut(io_, base_, 0);
    for (const auto& [p, r] : wroteRead) s.series.patterns.push_back({p, r});

    int mismatches = 0;
    int stuckAt1 = 0xFF; // bits that read 1 every time they should read 0
    int stuckAt0 = 0xFF; // bits that read 0 every time they should read 1
    bool constant = true;
    for (const auto& [p, r] : wroteRead) {
        stuckAt1 &= r | p;
        stuckAt0 &= ~(r & p) & 0xFF;
        constant = constant && r == wroteRead.front().second;
        mismatches += r != p ? 1 : 0;
    }
    s.figures.push_back({"patterns", static_cast<double>(patterns.size())});
    s.figures.push_back({"mismatches", static_cast<double>(mismatches), {}, 0.0});
    if (constant) {
        // One cause, one line: nothing comes back from the output.
        s.outcome = Outcome::Fail;
        s.summary = "input reads " + hex2(wroteRead.front().second) +
                    " whatever is written: is the loopback plug fitted?";
        s.pointAtBench(s.summary);
        return s;
    }
    for (const auto& [p, r] : wroteRead) {
        if (r == p) continue;
        std::string bits;
        for (int b = 0; b < 8; ++b)
            if (((r ^ p) >> b) & 1) bits += format("%sbit %d reads %d", bits.empty() ? "" : ", ", b, (r >> b) & 1);
        s.details.push_back("wrote " + hex2(p) + ", read " + hex2(r) + ": " + bits);
    }
    for (int b = 0; b < 8; ++b) {
        if ((stuckAt1 >> b) & 1) s.details.push_back(format("bit %d stuck at 1", b));
        if ((stuckAt0 >> b) & 1) s.details.push_back(format("bit %d stuck at 0", b));
    }
    s.outcome = mismatches == 0 ? Outcome::Pass : Outcome::Fail;
    s.summary = format("%zu patterns, %d mismatches", patterns.size(), mismatches);
    return s;
}

void CardChecker::holdCountersLow()
{
    card::holdLow(io_, base_, card::Counter::Counter1);
    card::holdLow(io_, base_, card::Counter::Counter2);
}

void CardChecker::walk(std::vector<StepResult>& steps)
{
    if (!s_.analog) {
        steps.push_back(skipped(Step::Da0,
                                "not tested (--skip-analog): wire DA0 (J2 pin 28) to A/D channel 1"));
        steps.push_back(skipped(Step::Da1,
                                "not tested (--skip-analog): wire DA1 (J2 pin 29) to A/D channel 2"));
        steps.push_back(skipped(Step::Isolation,
                                "not tested (--skip-analog): needs the D/As wired to channels 1 and 2"));
        return;
    }
    // The counters' outputs stay low meanwhile: channels 3 and 4 must stay put.
    if (s_.counter) holdCountersLow();
    card::StartArgs args = kProgramStart;
    args.scanRate = kWalkScanRate;
    args.scans = kWalkScans;
    const double blockSeconds = static_cast<double>(args.scans) / args.scanRate;
    const double timeout = 4 * blockSeconds + 0.5;
    const std::vector<WalkLevel> plan = walkPlan();
    std::vector<WalkLevel> levels;
    BlockStream stream(acq_, pacer_, "the D/A walk", initialResult_);
    stream.start(args);
    bool stalled = false;
    std::string lostTrack; // a level not found in its time
    int lowBitBlocks = 1;
    int levelBlocks = 1;
    for (size_t i = 0; i < plan.size() && !stalled; ++i) {
        report("walk", static_cast<double>(i), static_cast<double>(plan.size()));
        WalkLevel level = plan[i];
        setDa(0, level.code0);
        setDa(1, level.code1);
        // What is waiting at the write was converted before it. A late
        // driver may still hand over such blocks after it, and the block the
        // write fell into holds both levels: the level begins where its
        // blocks say so (LevelStart), however late each call of the driver returns.
        const double writtenAt = stream.secondsSinceStart();
        stream.discardWaiting();
        const std::string where = format("at D/A level %zu of %zu", i + 1, plan.size());
        LevelStart start(levels.empty() ? nullptr : &levels.back(),
                         firstBlockAfter(writtenAt, maxWalkBlockRate(stream)), lim_);
        std::optional<Block> first;
        for (int64_t number = 0; !first;) {
            std::optional<Block> b = stream.next(timeout, kPollSeconds, where, &number);
            if (!b) break;
            if (start.holdsLevel(*b, number)) {
                first = b;
            } else if (stream.secondsSinceStart() - writtenAt > timeout) {
                lostTrack = format("the D/A walk found no block converted after its write %s within %.2f s: the "
                                   "driver hands its blocks over too late to tell one level from the next",
                                   where.c_str(), timeout);
                break;
            }
        }
        if (!first) {
            stalled = true;
            break;
        }
        // The levels of bits 0 and 1 get more blocks when the noise would hide
        // a step of one or two codes, and every level when it would hide its error.
        int blocks = resolvesLowBits(level) ? std::max(lowBitBlocks, levelBlocks) : levelBlocks;
        for (int k = 0; k < blocks; ++k) {
            const std::optional<Block> b = k == 0 ? first : stream.next(timeout, kPollSeconds, where);
            if (!b) {
                stalled = true;
                break;
            }
            for (int c = 0; c < kChans; ++c) level.ch[static_cast<size_t>(c)].addChannel(*b, c, kChans, kWalkScans);
            if (i == 0 && k == 0) {
                // The first block's noise sets how many blocks a one-code step needs.
                const double sigma = std::max(level.ch[0].sd(), level.ch[1].sd());
                lowBitBlocks = lowBitBlockCount(sigma, lim_);
                levelBlocks = levelBlockCount(sigma, lim_);
                blocks = std::max(lowBitBlocks, levelBlocks);
            }
        }
        levels.push_back(level);
        // A broken stream holds no level worth walking on for.
        if (stream.record().broken()) break;
    }
    stream.stop();
    setDa(0, 0x800);
    setDa(1, 0x800);
    for (const std::string& f : stream.record().faults) earlierFaults_.push_back(f);
    if (!lostTrack.empty()) earlierFaults_.push_back(lostTrack);
    walkBlockFaults_ = stream.record().blockFaults;
    walkBlockFaultsNotKept_ = stream.record().blockFaultsNotKept;
    if (stream.record().broken() || !lostTrack.empty()) {
        for (Step step : {Step::Da0, Step::Da1, Step::Isolation}) steps.push_back(notJudged(step));
        return;
    }
    // One fault, one culprit: a channel's pick-up of the other is the isolation step's to name.
    const std::array<bool, 2> picksUp = picksUpTheOtherChannel(levels, lim_);
    for (int da = 0; da < 2; ++da) {
        if (picksUp[static_cast<size_t>(da)]) {
            steps.push_back(StepResult{da == 0 ? Step::Da0 : Step::Da1, Outcome::NotJudged,
                                       format("not judged: channel %d picks up channel %d (see isolation)", da + 1,
                                              2 - da)});
            continue;
        }
        steps.push_back(daStep(da, levels, lim_));
        for (const Measurement& f : steps.back().figures)
            if (f.name == "ad_bits_never_changed" && f.value > 0) adFaulty_[static_cast<size_t>(da)] = true;
    }
    // Isolation is judged once the acquisition has shown what channels 3 and 4 carry.
    levels_ = levels;
    steps.push_back(StepResult{Step::Isolation, Outcome::Pass});
    isolationAt_ = steps.size() - 1;
}

AcquisitionRun CardChecker::collectAcquisition(int divisor1, int divisor2)
{
    AcquisitionRun run;
    run.pollSeconds = kPollSeconds;
    // Distinct levels on the two D/A outputs show the channel order of a block:
    // a channel out of place reads the other D/A's level, 2048 codes away, or a
    // counter's. A block is judged against what the walk read at those codes,
    // within a quarter of that distance, so that an error of the converters
    // or a channel's pick-up, which their own steps judge, is not taken for
    // a block's channels out of order.
    const double layoutTolerance = std::abs(run.da1 - run.da0) / 4.0;
    std::array<double, 2> layoutLevel{static_cast<double>(run.da0), static_cast<double>(run.da1)};
    if (s_.analog) {
        setDa(0, run.da0);
        setDa(1, run.da1);
        for (int da = 0; da < 2; ++da)
            if (const std::optional<double> read = walkReading(levels_, da, da == 0 ? run.da0 : run.da1))
                layoutLevel[static_cast<size_t>(da)] = *read;
    }
    // Two frequencies, so that swapped counter channels show as such.
    if (s_.counter) {
        squareWave(1, divisor1);
        squareWave(2, divisor2);
    }
    run.channels.assign(kChans, {});
    std::vector<std::vector<int>> current(kChans);
    auto closeRun = [&] {
        if (current[0].size() > run.channels[0].size()) run.channels = current;
        for (auto& c : current) c.clear();
    };
    BlockStream stream(acq_, pacer_, "the acquisition", initialResult_);
    const double t0 = pacer_.now();
    stream.start(kProgramStart);
    run.record.start(t0, kScanRate, kScans, kBufs);
    double last = t0;
    int64_t counted = 0;
    while (last - t0 < s_.durationSeconds) {
        pacer_.sleep(kPollSeconds);
        bool gap = false;
        const std::vector<Block> blocks = stream.drain(&gap);
        last = pacer_.now();
        run.record.tick(last, stream.lastWaiting());
        const int64_t nowCounted = stream.record().received + stream.record().lost;
        if (gap) closeRun();
        for (const Block& b : blocks) {
            const auto off = [&](int ch) {
                return !adFaulty_[static_cast<size_t>(ch)] &&
                       std::fabs(channelMean(b, ch, kChans, kScans) - layoutLevel[static_cast<size_t>(ch)]) >
                           layoutTolerance;
            };
            if (s_.analog && (off(0) || off(1))) ++run.badLayout;
            for (int c = 0; c < kChans; ++c)
                for (int sc = 0; sc < kScans; ++sc)
                    current[static_cast<size_t>(c)].push_back(b[static_cast<size_t>(1 + kChans * sc + c)]);
        }
        if (nowCounted > counted) run.arrivals.add(static_cast<double>(nowCounted), last);
        counted = nowCounted;
        report("acquisition", std::min(last - t0, s_.durationSeconds), s_.durationSeconds);
    }
    closeRun();
    stream.stop();
    if (s_.analog) {
        setDa(0, 0x800);
        setDa(1, 0x800);
    }
    run.seconds = last - t0;
    run.stream = stream.record();
    return run;
}

void CardChecker::acquisition(std::vector<StepResult>& steps)
{
    const auto [divisor1, divisor2] = counterDivisors();
    const AcquisitionRun run = collectAcquisition(divisor1, divisor2);
    StepResult a = acquisitionStep(run, earlierFaults_, lim_, s_.analog);
    if (a.series.arrivals) {
        a.series.arrivals->walkFaults = walkBlockFaults_;
        a.series.arrivals->walkFaultsNotKept = walkBlockFaultsNotKept_;
    }
    const bool broken = !streamFaults(run, lim_).empty();

    CounterRun c;
    c.clockHz = s_.counterClockHz;
    c.scanRateAsked = kScanRate;
    const ArrivalLog byPc = run.arrivalsByPc();
    if (const std::optional<double> rate = byPc.rate()) c.scanRateByPc = *rate * kScans;
    c.scanRateRelativeError = byPc.relativeError();
    const auto counterRun = [&](int counter) {
        CounterRun r = c;
        r.counter = counter;
        r.divisor = counter == 1 ? divisor1 : divisor2;
        r.otherDivisor = counter == 1 ? divisor2 : divisor1;
        return r;
    };
    // Channels 3 and 4 that carry no counter's square wave are the wiring's:
    // what else they show is not judged.
    std::array<bool, 4> unjudged{adFaulty_[0], adFaulty_[1], false, false};
    if (s_.counter && !broken)
        for (int counter : {1, 2})
            unjudged[static_cast<size_t>(counter + 1)] =
                counterSignal(counterRun(counter), run.channels[static_cast<size_t>(counter + 1)], lim_) ==
                CounterSignal::NotTheCounter;

    if (!s_.counter) {
        steps.push_back(skipped(Step::Counter1,
                                "not tested (--skip-counter): wire counter 1's output (J1 pin 20) to A/D channel 3"));
        steps.push_back(skipped(Step::Counter2,
                                "not tested (--skip-counter): wire counter 2's output (J1 pin 23) to A/D channel 4"));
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
        if (const std::optional<std::string> rotated = channelRotation(run, lim_)) {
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
                     const DriverAlarm* alarm)
{
    return CardChecker(driver, pacer, settings, progress, alarm).run();
}

} // namespace kx::check
