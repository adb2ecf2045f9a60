/*
 * Checks an interface card by driving its outputs, reading them back through its inputs, and
 * judging the measurements against limits. The steps run in a fixed order: finding the card's
 * base, digital loopback, a walk of the D/A levels, then a timed acquisition that also supplies
 * the samples for the counter and noise steps. Each step adds its outcome, figures and details to
 * one report, and steps whose wiring is absent are recorded as skipped. Driver calls pass through
 * wrappers that throw once an alarm is up, which ends the sequence from any depth and turns the
 * alarm's text into the report's driver error.
 */
#include "check/CardCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "check/DaWalk.h"
#include "check/Format.h"
#include "check/Measure.h"
#include "common/HexDisplay.h"
#include "common/PortAddress.h"
#include "common/Registers.h"
#include "common/RunRecord.h"
#include "common/Volts.h"

namespace kx::check {
namespace {


// Thrown at the driver call after which the backend raised its alarm.
struct DriverStopped {};

// The three libraries behind a stop: once the alarm is up, the call that
// raised it returns by throwing, so that not one more call reaches the
// driver, whatever sequence it was part of.
class StoppingIo final : public IoDef {
public:
    // The alarm may be null, in which case calls are passed through and nothing is thrown. Both
    // the inner library and the alarm are borrowed and must outlive the wrapper.
    StoppingIo(IoDef& inner, const DriverAlarm* alarm) : inner_(inner), alarm_(alarm) {}
    int16_t inportb(int16_t port) override { return checked(inner_.inportb(port)); }
    void outportb(int16_t port, int16_t value) override
    {
        inner_.outportb(port, value);
        // A write has no result to pass on; the 0 is there only to reach the alarm test.
        checked(0);
    }

private:
    template <typename T>
    T checked(T r) const
    {
        // Tested after the inner call has returned, so the call that raised the alarm has been
        // made but its result is dropped.
        if (alarm_ && alarm_->raised()) throw DriverStopped{};
        return r;
    }
    IoDef& inner_;
    const DriverAlarm* alarm_;
};

class StoppingSlotScan final : public ModuleSlotScanDef {
public:
    StoppingSlotScan(ModuleSlotScanDef& inner, const DriverAlarm* alarm) : inner_(inner), alarm_(alarm) {}
    int32_t GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare) override
    {
        const int32_t r = inner_.GetIOBaseByCardNo(cardNo, base, spare);
        // The base and spare values may already have been written through the pointers when this
        // throws, but the caller's code after the call does not run.
        if (alarm_ && alarm_->raised()) throw DriverStopped{};
        return r;
    }

private:
    ModuleSlotScanDef& inner_;
    const DriverAlarm* alarm_;
};

class StoppingAcq final : public DllDef {
public:
    StoppingAcq(DllDef& inner, const DriverAlarm* alarm) : inner_(inner), alarm_(alarm) {}
    int32_t Initial(int32_t a1, int32_t a2, int32_t a3, int32_t a4) override
    {
        return checked(inner_.Initial(a1, a2, a3, a4));
    }
    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5, int32_t arg6,
                      int16_t arg7) override
    {
        return checked(inner_.StartIntr(bufs, scans, arg3, chans, arg5, arg6, arg7));
    }
    int16_t QueryBuf() override { return checked(inner_.QueryBuf()); }
    int32_t ADResult(int16_t* buf) override { return checked(inner_.ADResult(buf)); }
    int32_t StopIntr() override { return checked(inner_.StopIntr()); }

private:
    template <typename T>
    T checked(T r) const
    {
        if (alarm_ && alarm_->raised()) throw DriverStopped{};
        return r;
    }
    DllDef& inner_;
    const DriverAlarm* alarm_;
};

// Holds the state of a single check. The lookup sets base_, and every port access after it depends
// on that value. The pacer, settings and progress callback are held by reference, so they must
// outlive the object; phases_ is only appended to, so one object serves one run.
class CardChecker {
public:
    CardChecker(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress,
                const DriverAlarm* alarm)
        : io_(driver.io, alarm), slotScan_(driver.slotScan, alarm), acq_(driver.acq, alarm), pacer_(pacer),
          s_(settings), lim_(settings.limits), progress_(progress), alarm_(alarm)
    {
    }

    CheckReport run();

private:
    void setDa(int channel, int code)
    {
        // Channel 0 selects the first output and any other value the second.
        card::writeDa(io_, base_, channel == 0 ? card::DaChannel::Da0 : card::DaChannel::Da1,
                      card::bytesOf(static_cast<uint16_t>(code)));
    }
    void squareWave(int counter, int divisor)
    {
        card::squareWave(io_, base_, counter == 1 ? card::Counter::Counter1 : card::Counter::Counter2,
                         card::bytesOf(static_cast<uint16_t>(divisor)));
    }
    void holdCountersLow();
    void start(int32_t scanRate)
    {
        // Only the scan rate differs between the walk and the acquisition; the other arguments
        // come from kProgramStart.
        card::StartArgs args = kProgramStart;
        args.scanRate = scanRate;
        card::startIntr(acq_, args);
    }
    void stop() { acq_.StopIntr(); }
    int16_t waiting() { return acq_.QueryBuf(); }
    Block take()
    {
        // Samples start at element 1 of the block, so code that indexes it adds 1. Taking a block
        // uses it up, and callers ask waiting() first.
        Block b{};
        acq_.ADResult(b.data());
        return b;
    }
    // The next block to arrive, waiting up to `timeout` seconds for it.
    std::optional<Block> nextBlock(double timeout);
    void report(const char* step, double done, double total)
    {
        // An empty callback is allowed and means that no progress is reported.
        if (progress_) progress_(step, done, total);
    }
    // Called when a phase ends, with the time at which it began.
    void timed(const char* phase, double since) { phases_.push_back({phase, pacer_.now() - since}); }

    StepResult lookup();
    StepResult digitalLoopback();
    void walk(std::vector<StepResult>& out);
    void acquisition(std::vector<StepResult>& out);
    // scanRateByPc: the scan rate the block arrivals give, with its relative error.
    StepResult counterStep(int counter, int divisor, int otherDivisor, const std::vector<int>& samples,
                           std::optional<double> scanRateByPc, double scanRateError);
    StepResult noiseStep(const std::vector<std::vector<int>>& channels);
    StepResult skipped(const char* step, const char* phase, const std::string& why) const
    {
        return StepResult{step, Outcome::Skip, why, {}, {}, phase};
    }
    int divisorFor(double hz) const
    {
        // The divisor is rounded to the nearest whole number and kept within 2 to 65535, the upper
        // end being the largest 16-bit value. A 1 MHz clock and 20 Hz, for instance, would give
        // 50000. When the clamp acts, the output differs from the frequency asked for, so later
        // steps compute their expectation from the divisor.
        return static_cast<int>(std::clamp(std::lround(s_.counterClockHz / hz), 2L, 65535L));
    }

    StoppingIo io_;
    StoppingSlotScan slotScan_;
    StoppingAcq acq_;
    Pacer& pacer_;
    const CheckSettings& s_;
    // Refers into the settings object, so it shares the lifetime of s_.
    const CheckLimits& lim_;
    const Progress& progress_;
    const DriverAlarm* alarm_;
    int16_t base_ = 0;
    std::vector<PhaseTime> phases_;
};

CheckReport CardChecker::run()
{
    CheckReport r;
    r.cardNo = s_.cardNo;
    r.requireAll = s_.requireAll;
    const double t0 = pacer_.now();
    try {
        double t = pacer_.now();
        StepResult found = lookup();
        timed("lookup", t);
        if (!found.pass()) {
            // Without a base nothing else can be addressed, so the lookup's message becomes the
            // driver error and the list of steps stays empty. The exit code is then 2 instead of
            // 1.
            r.driverError = found.summary;
        } else {
            r.base = base_;
            r.steps.push_back(found);
            t = pacer_.now();
            r.steps.push_back(s_.digital ? digitalLoopback()
                                         : skipped("digital", "digital",
                                                   "not tested (--skip-digital): fit the loopback plug from the "
                                                   "digital output to the digital input"));
            timed("digital", t);
            // Initialised once for both the walk and the acquisition; the digital step before it
            // uses port access alone.
            card::initial(acq_);
            t = pacer_.now();
            walk(r.steps);
            timed("walk", t);
            t = pacer_.now();
            acquisition(r.steps);
            timed("acquisition", t);
        }
    } catch (const DriverStopped&) {
        // alarm_ cannot be null here, because the wrappers throw only after testing it. Steps
        // already in the report are kept, while the phase that was cut short gets no time entry.
        r.driverError = alarm_->text();
    }
    r.phases = phases_;
    r.seconds = pacer_.now() - t0;
    return r;
}

StepResult CardChecker::lookup()
{
    StepResult s{"lookup", Outcome::Fail, {}, {}, {}, "lookup"};
    int16_t base = 0;
    int16_t spare = 0;
    // A return value of 0 means that the card was not found; anything else is taken as success.
    if (slotScan_.GetIOBaseByCardNo(s_.cardNo, &base, &spare) == 0) {
        s.summary = format("card %d not found (card numbers are assigned with the maker's setup tool)", s_.cardNo);
        return s;
    }
    if (base == 0) {
        s.summary = format("card %d reports base 0, which is no card's base", s_.cardNo);
        return s;
    }
    // Stored only after both refusals, so base_ stays 0 when the lookup fails.
    base_ = base;
    s.outcome = Outcome::Pass;
    s.summary = "card " + std::to_string(s_.cardNo) + " at base " + hexDisplay(base);
    // The base is a signed 16-bit value; going through uint16_t reports -8192 as 57344.
    s.figures.push_back({"base", static_cast<double>(static_cast<uint16_t>(base))});
    return s;
}

// Writes 20 distinct patterns, reading the input after each, and evaluates the pairs only when all
// port access is done. A constant input is reported as one cause; otherwise the details list each
// mismatch and then the bits that were wrong throughout.
StepResult CardChecker::digitalLoopback()
{
    StepResult s{"digital", Outcome::Pass, {}, {}, {}, "digital"};
    std::vector<int> patterns;
    for (int b = 0; b < 8; ++b) patterns.push_back(1 << b);           // walking ones
    for (int b = 0; b < 8; ++b) patterns.push_back(0xFF ^ (1 << b));  // walking zeros
    for (int p : {0x00, 0xFF, 0x55, 0xAA}) patterns.push_back(p);

    std::vector<std::pair<int, int>> wroteRead;
    for (int p : patterns) {
        card::writeDigitalOut(io_, base_, static_cast<int16_t>(p));
        wroteRead.emplace_back(p, card::readDigitalIn(io_, base_));
    }
    // Returns the outputs to 0 so that the last pattern does not stay on them.
    card::writeDigitalOut(io_, base_, 0);

    int mismatches = 0;
    int stuckAt1 = 0xFF; // bits that read 1 every time they should read 0
    int stuckAt0 = 0xFF; // bits that read 0 every time they should read 1
    bool constant = true;
    for (const auto& [p, r] : wroteRead) {
        // A bit survives only if every pattern that wrote it as 0 read it as 1. Wrote 0x01, read
        // 0x05 leaves 0x05; wrote 0x02, read 0x06 then leaves 0x04, so bit 2 is the suspect.
        // Patterns that wrote a 1 say nothing here, which is why p is ORed in.
        stuckAt1 &= r | p;
        // The mirror case: one pattern in which the bit was written as 1 and read as 1 clears it
        // for good. The mask drops the high bits that the complement sets.
        stuckAt0 &= ~(r & p) & 0xFF;
        constant = constant && r == wroteRead.front().second;
        mismatches += r != p ? 1 : 0;
    }
    s.figures.push_back({"patterns", static_cast<double>(patterns.size())});
    // The last two values are the lower and upper limits, the lower one absent here.
    s.figures.push_back({"mismatches", static_cast<double>(mismatches), {}, 0.0});
    // All the patterns differ, so an input that never changes can agree with at most one of them.
    if (constant) {
        // One cause, one line: nothing comes back from the output.
        s.outcome = Outcome::Fail;
        s.summary = "input reads " + hex2(wroteRead.front().second) +
                    " whatever is written: is the loopback plug fitted?";
        return s;
    }
    for (const auto& [p, r] : wroteRead) {
        // XOR leaves the bits that differ: wrote 0x01, read 0x05 gives 0x04, reported as bit 2
        // reads 1.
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
    // Any single mismatch fails the step, even when no bit was wrong throughout.
    s.outcome = mismatches == 0 ? Outcome::Pass : Outcome::Fail;
    s.summary = format("%zu patterns, %d mismatches", patterns.size(), mismatches);
    return s;
}

void CardChecker::holdCountersLow()
{
    card::holdLow(io_, base_, card::Counter::Counter1);
    card::holdLow(io_, base_, card::Counter::Counter2);
}

std::optional<Block> CardChecker::nextBlock(double timeout)
{
    const double deadline = pacer_.now() + timeout;
    while (true) {
        // The queue is looked at before the deadline, so a block that arrived during the last
        // sleep is still taken, and a timeout of 0 polls once.
        if (waiting() > 0) return take();
        if (pacer_.now() >= deadline) return std::nullopt;
        pacer_.sleep(0.005);
    }
}

// Sets both D/A outputs to each planned level, throws away the blocks converted before the outputs
// changed, and adds fresh blocks to per-channel statistics. Evaluation waits until the plan is
// complete, because all three results are drawn from the same set of levels.
void CardChecker::walk(std::vector<StepResult>& steps)
{
    if (!s_.analog) {
        steps.push_back(skipped("da0", "walk",
                                "not tested (--skip-analog): wire DA0 (J2 pin 28) to A/D channel 1"));
        steps.push_back(skipped("da1", "walk",
                                "not tested (--skip-analog): wire DA1 (J2 pin 29) to A/D channel 2"));
        steps.push_back(skipped("isolation", "walk",
                                "not tested (--skip-analog): needs the D/As wired to channels 1 and 2"));
        return;
    }
    // The counters' outputs stay low meanwhile: channels 3 and 4 must stay put.
    if (s_.counter) holdCountersLow();
    const double blockSeconds = static_cast<double>(kScans) / kWalkScanRate;
    // Allows four block periods plus half a second, so the limit follows the scan rate.
    const double timeout = 4 * blockSeconds + 0.5;
    const std::vector<WalkLevel> plan = walkPlan();
    std::vector<WalkLevel> levels;
    start(kWalkScanRate);
    int lowBitBlocks = 1;
    bool stalled = false;
    for (size_t i = 0; i < plan.size() && !stalled; ++i) {
        report("walk", static_cast<double>(i), static_cast<double>(plan.size()));
        WalkLevel level = plan[i];
        setDa(0, level.code0);
        setDa(1, level.code1);
        // What was converted before the write, and the block in progress, are not this level's.
        for (int n = waiting(); n > 0; --n) take();
        // This block is dropped, since it may hold samples of the previous level; only its arrival
        // matters.
        if (!nextBlock(timeout)) {
            stalled = true;
            break;
        }
        // The levels of bits 0 and 1 get more blocks when the noise would hide a step of one or two codes.
        int blocks = resolvesLowBits(level) ? lowBitBlocks : 1;
        for (int k = 0; k < blocks; ++k) {
            const std::optional<Block> b = nextBlock(timeout);
            if (!b) {
                stalled = true;
                break;
            }
            for (int c = 0; c < kChans; ++c) level.ch[static_cast<size_t>(c)].addChannel(*b, c, kChans, kScans);
            if (i == 0 && k == 0) {
                // The first block's noise sets how many blocks a one-code step needs.
                lowBitBlocks = lowBitBlockCount(std::max(level.ch[0].sd(), level.ch[1].sd()), lim_);
                // Raises the bound of the loop that is running, so the first level is itself
                // averaged over the new count, whatever resolvesLowBits said of it.
                blocks = lowBitBlocks;
            }
        }
        levels.push_back(level);
    }
    stop();
    // Reached after a stall as well as after a full walk, so both outputs end at 2048, the middle
    // of 4096 codes.
    setDa(0, 0x800);
    setDa(1, 0x800);
    if (stalled) {
        const std::string why =
            format("no block arrived within %.2f s at D/A level %zu of %zu", timeout, levels.size() + 1, plan.size());
        for (const char* step : {"da0", "da1", "isolation"})
            steps.push_back(StepResult{step, Outcome::Fail, why, {}, {}, "walk"});
        return;
    }
    steps.push_back(daStep(0, levels, lim_));
    steps.push_back(daStep(1, levels, lim_));
    steps.push_back(isolationStep(levels, lim_, s_.counter));
}

// Runs the card for the set duration while polling for blocks, then judges the block rate, losses,
// sample range and channel order. The rate is worked out before the counter steps, because they
// use it to express their frequency by the PC's clock.
void CardChecker::acquisition(std::vector<StepResult>& steps)
{
    // Distinct levels on the two D/A outputs show the channel order of a block.
    const int da0 = 0x400;
    // 0x400 and 0xC00 are 1024 and 3072, so exchanged channels miss their expected means by 2048
    // codes.
    const int da1 = 0xC00;
    if (s_.analog) {
        setDa(0, da0);
        setDa(1, da1);
    }
    // Two frequencies, so that swapped counter channels show as such.
    const int divisor2 = divisorFor(20.0);
    // Derived from the other divisor after its clamp, so the ratio holds at the limit too: 50000
    // gives 40000, and 65535 gives 52428. Counter 1 thus runs about 1.25 times as fast as counter
    // 2.
    const int divisor1 = std::clamp(static_cast<int>(std::lround(divisor2 * 0.8)), 2, 65535);
    if (s_.counter) {
        squareWave(1, divisor1);
        squareWave(2, divisor2);
    }
    const double poll = 0.005;
    ArrivalLog arrivals;
    std::vector<std::vector<int>> stream(kChans);  // the longest unbroken run of blocks, per channel
    std::vector<std::vector<int>> current(kChans);
    long received = 0;
    long lost = 0;
    long badLayout = 0;
    long outOfRange = 0;
    const double t0 = pacer_.now();
    start(kScanRate);
    RunRecord record;
    record.start(t0, kScanRate, kScans, kBufs);
    double last = t0;
    double previous = t0; // the poll before: the newest block arrived between it and this one
    auto closeRun = [&] {
        // Channel 0 stands for all channels, since each accepted block adds the same number of
        // samples to every one. On equal lengths the earlier run is kept.
        if (current[0].size() > stream[0].size()) stream = current;
        for (auto& c : current) c.clear();
    };
    // The loop tests the time of the latest poll, so the run lasts at least the set duration and
    // blocks found by the final poll are still processed.
    while (last - t0 < s_.durationSeconds) {
        pacer_.sleep(poll);
        previous = last;
        const int n = waiting();
        last = pacer_.now();
        record.tick(last, static_cast<int16_t>(std::clamp(n, -32768, 32767)));
        // Comes after record.tick, so that polls which find nothing are also in the run record.
        if (n <= 0) continue;
        // After a lap the driver hands over the survivors, then the newest again for each overwritten block.
        const int overwritten = std::max(0, n - kBufs);
        // If kBufs were 20, a count of 23 would mean 3 blocks lost: the first 20 taken are the
        // survivors and the last 3 are repeats. The run is closed before the survivors are added,
        // because the gap lies just ahead of them; joining the two sides would falsify the counter
        // periods and the noise.
        if (overwritten > 0) {
            lost += overwritten;
            closeRun();
        }
        for (int i = 0; i < n; ++i) {
            const Block b = take();
            // Repeats are taken from the driver first and dropped afterwards, so that they do not
            // remain queued for the next poll.
            if (i >= n - overwritten) continue; // a repeat
            ++received;
            for (int k = 1; k <= kChans * kScans; ++k)
                if (b[static_cast<size_t>(k)] < 0 || b[static_cast<size_t>(k)] > 4095) ++outOfRange;
            // Both means must be within the limit, and a block with either one off is counted
            // once. Without the analog wiring the levels are unknown and the test is left out.
            if (s_.analog && (std::fabs(channelMean(b, 0, kChans, kScans) - da0) > lim_.daLevelErrorCodes ||
                              std::fabs(channelMean(b, 1, kChans, kScans) - da1) > lim_.daLevelErrorCodes))
                ++badLayout;
            // Samples are stored scan by scan with the channels side by side: with four channels,
            // c = 1 in scan sc = 3 is element 1 + 12 + 1 = 14. Here they are sorted into one
            // series per channel.
            for (int c = 0; c < kChans; ++c)
                for (int sc = 0; sc < kScans; ++sc)
                    current[static_cast<size_t>(c)].push_back(b[static_cast<size_t>(1 + kChans * sc + c)]);
        }
        // The exact arrival is unknown, so the midpoint between the two polls is used. Lost blocks
        // count as arrived, since the scan clock did produce them; leaving them out would make the
        // clock look slow.
        arrivals.add(static_cast<double>(received + lost), (previous + last) / 2);
        report("acquisition", std::min(last - t0, s_.durationSeconds), s_.durationSeconds);
    }
    // The run still open at the end has not yet been compared with the longest.
    closeRun();
    stop();
    if (s_.analog) {
        setDa(0, 0x800);
        setDa(1, 0x800);
    }

    // The block rate from the arrival times, against what the scan clock asked for.
    StepResult a{"acquisition", Outcome::Pass, {}, {}, {}, "acquisition"};
    const double elapsed = last - t0;
    const double expectedRate = static_cast<double>(kScanRate) / kScans;
    const double tolPct = lim_.blockRateTolPct;
    const std::optional<double> rate = arrivals.rate();
    std::optional<double> scanRateByPc;
    // scanRateByPc stays empty in this case, and the counter steps fall back on the nominal scan
    // rate.
    if (!rate) {
        a.outcome = Outcome::Fail;
        a.summary = format("%ld blocks in %.3f s: too few arrivals to measure the block rate", received, elapsed);
    } else {
        const double ratio = *rate / expectedRate;
        // Converts blocks to scans: with 200 scans a block, 4.99 blocks/s would be 998 scans/s.
        scanRateByPc = *rate * kScans;
        a.figures.push_back({"blocks_per_second", *rate});
        a.figures.push_back({"rate_ratio", ratio, 1 - tolPct / 100, 1 + tolPct / 100});
        a.summary = format("%ld blocks in %.3f s: %.4f blocks/s, expected %.4f (%.4fx, tolerance +/-%.3f %%), %ld lost",
                           received, elapsed, *rate, expectedRate, ratio, tolPct, lost);
        if (std::fabs(ratio - 1) * 100 > tolPct) {
            a.outcome = Outcome::Fail;
            a.details.push_back(format("%.4f blocks/s is %.4fx the %.4f the scan clock asks for (tolerance +/-%.3f %%): "
                                       "blocks are missing or the scan clock is off",
                                       *rate, ratio, expectedRate, tolPct));
        }
    }
    // Lost blocks are included in the arrivals, so the rate can be within tolerance despite them;
    // they fail the step on their own.
    if (lost > 0) {
        a.outcome = Outcome::Fail;
        a.details.push_back(format("%ld blocks lost: the driver overflowed", lost));
    }
    if (outOfRange > 0) {
        a.outcome = Outcome::Fail;
        a.details.push_back(format("%ld samples outside the 12-bit range 0..4095", outOfRange));
    }
    if (badLayout > 0) {
        a.outcome = Outcome::Fail;
        a.details.push_back(format("%ld blocks without DA0=%s on channel 1 and DA1=%s on channel 2", badLayout,
                                   hex3(da0).c_str(), hex3(da1).c_str()));
    }
    // The run record: what the scan clock owed against what came, and the
    // worst wait, so that a gap shows even where the rate came out right.
    a.figures.push_back({"expected_blocks", static_cast<double>(record.expected())});
    a.figures.push_back({"blocks", static_cast<double>(record.received())});
    a.figures.push_back({"lost", static_cast<double>(record.lost()), {}, 0.0});
    a.figures.push_back({"largest_waiting_blocks", static_cast<double>(record.largestWaiting()), {}, double(kBufs)});
    a.figures.push_back({"longest_interval_seconds", record.longestInterval()});
    // Appended to whichever summary was set above, whether or not a rate could be measured.
    a.summary += format("; run record: %lld expected, %lld received, %lld lost, at most %d waiting, longest interval %.3f s",
                        static_cast<long long>(record.expected()), static_cast<long long>(record.received()),
                        static_cast<long long>(record.lost()), record.largestWaiting(), record.longestInterval());

    if (s_.counter) {
        // Each counter also gets the other's divisor, so that exchanged wiring can be recognised.
        // stream[2] and stream[3] are channels 3 and 4.
        steps.push_back(counterStep(1, divisor1, divisor2, stream[2], scanRateByPc, arrivals.relativeError()));
        steps.push_back(counterStep(2, divisor2, divisor1, stream[3], scanRateByPc, arrivals.relativeError()));
    } else {
        steps.push_back(skipped("counter1", "acquisition",
                                "not tested (--skip-counter): wire counter 1's output (J1 pin 20) to A/D channel 3"));
        steps.push_back(skipped("counter2", "acquisition",
                                "not tested (--skip-counter): wire counter 2's output (J1 pin 23) to A/D channel 4"));
    }
    steps.push_back(noiseStep(stream));
    // Evaluated before the counters and the noise but listed after them.
    steps.push_back(a);
}

// Measures one counter's square wave for frequency, duty and voltage levels. The result starts as
// a failure, which the two early returns rely on; once a wave is found, every check runs and adds
// its own detail.
StepResult CardChecker::counterStep(int counter, int divisor, int otherDivisor, const std::vector<int>& samples,
                                    std::optional<double> scanRateByPc, double scanRateError)
{
    const int chNo = counter + 2;
    StepResult s{format("counter%d", counter), Outcome::Fail, {}, {}, {}, "acquisition"};
    const double expected = s_.counterClockHz / divisor;
    const double otherHz = s_.counterClockHz / otherDivisor;
    s.figures.push_back({"divisor", static_cast<double>(divisor)});
    s.figures.push_back({"expected_hz", expected});
    const SquareWave w = analyseSquareWave(samples);
    // The smallest acceptable swing is the distance between the highest low level and the lowest
    // high level: limits of 0.5 V and 2.5 V would ask for 2.0 V.
    if (codeStepsVolts(w.swingCodes) < lim_.counterHighMinVolts - lim_.counterLowMaxVolts) {
        s.summary = format("counter %d: no square wave on channel %d (codes %d..%d), expected %.4f Hz", counter, chNo,
                           w.lo, w.hi, expected);
        s.details.push_back(format("counter %d does not count, or its output is not wired to channel %d", counter, chNo));
        return s;
    }
    // Two periods need three rising edges. This also puts the last rise after the first, which the
    // division for the resolution needs.
    if (w.periods < 2) {
        s.summary = format("counter %d: fewer than three rising edges on channel %d, expected %.4f Hz", counter, chNo,
                           expected);
        return s;
    }
    // Scans counted against the scan clock asked for, then against the PC's clock by the block arrivals.
    const double byScan = w.cyclesPerScan() * kScanRate;
    const double scanRate = scanRateByPc.value_or(static_cast<double>(kScanRate));
    const double byPc = w.cyclesPerScan() * scanRate;
    const double error = (byPc - expected) / expected;
    // An edge is located only to a whole scan, so the resolution is one scan in the span between
    // the outer edges: 50000 scans give 0.002 %. It is reported but does not widen the limit.
    const double resolution = 1.0 / static_cast<double>(w.lastRise - w.firstRise);
    // The PC's clock reaches the count only through the blocks' arrival
    // times: a short or jittery step widens the limit by their uncertainty.
    const double limitPct = lim_.counterFreqTolPct + 3 * scanRateError * 100;
    // The integer division comes first, giving an odd divisor's extra clock to the high half: 5
    // splits into 3 high and 2 low. Dividing by the counter clock gives seconds, and the scan rate
    // turns those into scans.
    const double highExpected = (divisor + 1) / 2 / s_.counterClockHz * scanRate;
    const double lowExpected = divisor / 2 / s_.counterClockHz * scanRate;
    // Half a millivolt either side of zero prints as 0.000, not -0.000.
    auto tidy = [](double v) { return std::fabs(v) < 0.0005 ? 0.0 : v; };
    const double loVolts = tidy(codeVolts(w.lowMean));
    const double hiVolts = tidy(codeVolts(w.highMean));
    s.figures.push_back({"hz_by_pc_clock", byPc});
    s.figures.push_back({"hz_by_scan_clock", byScan});
    s.figures.push_back({"error_pct", error * 100, -limitPct, limitPct});
    s.figures.push_back({"resolution_pct", resolution * 100});
    s.figures.push_back({"high_scans", w.highScans, highExpected - lim_.counterDutyTolScans,
                         highExpected + lim_.counterDutyTolScans});
    s.figures.push_back({"low_scans", w.lowScans, lowExpected - lim_.counterDutyTolScans,
                         lowExpected + lim_.counterDutyTolScans});
    s.figures.push_back({"low_volts", loVolts, {}, lim_.counterLowMaxVolts});
    s.figures.push_back({"high_volts", hiVolts, lim_.counterHighMinVolts, {}});
    s.summary = format("counter %d divisor %d: %.4f Hz by the PC clock (%.4f by the scan clock), expected %.4f Hz, "
                       "error %+.3f %% (limit %.3f %%, resolution %.3f %%); high %.2f / low %.2f scans, expected %.2f / "
                       "%.2f; levels %.3f V / %.3f V",
                       counter, divisor, byPc, byScan, expected, error * 100, limitPct, resolution * 100,
                       w.highScans, w.lowScans, highExpected, lowExpected, loVolts, hiVolts);
    // From here on a check can only turn the pass into a failure, never back.
    s.outcome = Outcome::Pass;
    if (std::fabs(error) * 100 > limitPct) {
        s.outcome = Outcome::Fail;
        // When the frequency is wrong but fits the other counter within the same limit, exchanged
        // channels are the likelier cause. 3 - counter is the other counter's number.
        if (std::fabs(byPc - otherHz) / otherHz * 100 <= limitPct)
            s.details.push_back(format("channel %d shows counter %d's %.4f Hz: channels 3 and 4 swapped?", chNo,
                                       3 - counter, otherHz));
        else
            s.details.push_back(format("counter %d runs at %.4f Hz, expected %.4f Hz (error %+.3f %%, limit %.3f %%)",
                                       counter, byPc, expected, error * 100, limitPct));
    }
    // Checked apart from the frequency, since a wave can have the right period and still be split
    // wrongly between high and low.
    if (std::fabs(w.highScans - highExpected) > lim_.counterDutyTolScans ||
        std::fabs(w.lowScans - lowExpected) > lim_.counterDutyTolScans) {
        s.outcome = Outcome::Fail;
        s.details.push_back(format("counter %d high %.3f / low %.3f scans, expected %.3f / %.3f (+/-%.3f)", counter,
                                   w.highScans, w.lowScans, highExpected, lowExpected, lim_.counterDutyTolScans));
    }
    if (loVolts > lim_.counterLowMaxVolts || hiVolts < lim_.counterHighMinVolts) {
        s.outcome = Outcome::Fail;
        s.details.push_back(format("counter %d levels %.3f V / %.3f V on channel %d, expected below %.3f V / above %.3f V",
                                   counter, loVolts, hiVolts, chNo, lim_.counterLowMaxVolts, lim_.counterHighMinVolts));
    }
    return s;
}

// Judges each channel that should be steady from the longest unbroken run of samples, and names
// the others as not measured.
StepResult CardChecker::noiseStep(const std::vector<std::vector<int>>& channels)
{
    StepResult s{"noise", Outcome::Pass, {}, {}, {}, "acquisition"};
    std::string summary;
    std::vector<int> notMeasured;
    for (int c = 0; c < kChans; ++c) {
        // Channels 1 and 2 hold known levels only with the analog wiring, and 3 and 4 only with
        // the counter wiring.
        const bool steady = c < 2 ? s_.analog : s_.counter;
        if (!steady || channels[static_cast<size_t>(c)].size() < 2) {
            notMeasured.push_back(c + 1);
            continue;
        }
        // Channels 1 and 2 hold a D/A level; 3 and 4 a square wave, measured on each level away from its edges.
        const NoiseFigures n = c < 2 ? steadyNoise(channels[static_cast<size_t>(c)])
                                     : levelNoise(channels[static_cast<size_t>(c)]);
        s.figures.push_back({format("channel%d_rms_codes", c + 1), n.rms, {}, lim_.noiseRmsMaxCodes});
        s.figures.push_back({format("channel%d_pp_codes", c + 1), n.pp, {}, lim_.noisePpMaxCodes});
        summary += format("%schannel %d %.3f rms / %.0f p-p", summary.empty() ? "" : ", ", c + 1, n.rms, n.pp);
        // Either figure over its limit fails the step; a single spike can raise the peak-to-peak
        // value while hardly moving the rms.
        if (n.rms > lim_.noiseRmsMaxCodes || n.pp > lim_.noisePpMaxCodes) {
            s.outcome = Outcome::Fail;
            s.details.push_back(format("channel %d noise %.3f codes rms, %.0f codes p-p (limits %.3f rms, %.0f p-p)", c + 1,
                                       n.rms, n.pp, lim_.noiseRmsMaxCodes, lim_.noisePpMaxCodes));
        }
    }
    // Each measured channel adds to the summary, so an empty one means that none was measured. The
    // step is then skipped instead of passing without evidence.
    if (summary.empty()) {
        s.outcome = Outcome::Skip;
        s.summary = "not tested: no channel holds a steady level (--skip-analog, --skip-counter)";
        return s;
    }
    s.summary = summary + format(" codes (limits %.3f rms, %.0f p-p)", lim_.noiseRmsMaxCodes, lim_.noisePpMaxCodes);
    if (!notMeasured.empty()) {
        std::string list;
        for (int c : notMeasured) list += (list.empty() ? "" : ", ") + std::to_string(c);
        s.summary += "; channels " + list + " not measured";
    }
    return s;
}

} // namespace

// Step names without an entry are returned unchanged.
std::string functionName(const std::string& step)
{
    if (step == "digital") return "digital I/O";
    if (step == "da0") return "DA0";
    if (step == "da1") return "DA1";
    if (step == "isolation") return "channel isolation";
    if (step == "counter1") return "counter 1";
    if (step == "counter2") return "counter 2";
    if (step == "noise") return "noise";
    return step;
}

std::vector<std::string> CheckReport::notTested() const
{
    std::vector<std::string> names;
    for (const StepResult& s : steps)
        if (s.outcome == Outcome::Skip) names.push_back(functionName(s.step));
    return names;
}

// A driver error overrules every step result. Skipped steps are tolerated unless requireAll is
// set, when they count as failures.
bool CheckReport::passed() const
{
    if (!driverError.empty()) return false;
    for (const StepResult& s : steps)
        if (s.outcome == Outcome::Fail || (requireAll && s.outcome == Outcome::Skip)) return false;
    return true;
}

// 2 is for a driver error, which includes a failed lookup; 0 is for a pass and 1 for a failed
// check.
int CheckReport::exitCode() const { return !driverError.empty() ? 2 : passed() ? 0 : 1; }

CheckReport runCheck(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress,
                     const DriverAlarm* alarm)
{
    // The checker lives only for this call, so the arguments it refers to need not last beyond it.
    return CardChecker(driver, pacer, settings, progress, alarm).run();
}

} // namespace kx::check
