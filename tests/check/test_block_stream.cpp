// A driver that misbehaves cannot fool the check: each fault of the block
// stream fails the acquisition step with its own words, the steps measured
// on that stream are not judged, and no other step fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "check/base/Format.h"
#include "check/run/CardChecker.h"
#include "check/steps/BlockStream.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"
#include "driver/sim/SimDriver.h"

using namespace kx;
using namespace kx::check;

namespace {

// The acquisition driver as a misbehaving one calls it: an Initial that does
// not initialise (and says so), an ADResult that takes its time.
class UnreliableAcq final : public DllDef {
public:
    UnreliableAcq(DllDef& inner, ManualClock& clock) : inner_(inner), clock_(clock) {}
    int32_t Initial(int32_t a1, int32_t a2, int32_t a3, int32_t a4) override
    {
        if (initialFails) return -7;
        return inner_.Initial(a1, a2, a3, a4);
    }
    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5, int32_t arg6,
                      int16_t arg7) override
    {
        return inner_.StartIntr(bufs, scans, arg3, chans, arg5, arg6, arg7);
    }
    int16_t QueryBuf() override { return inner_.QueryBuf(); }
    int32_t ADResult(int16_t* buf) override
    {
        clock_.advance(takeSeconds);
        return inner_.ADResult(buf);
    }
    int32_t StopIntr() override { return inner_.StopIntr(); }

    bool initialFails = false;
    double takeSeconds = 0;

private:
    DllDef& inner_;
    ManualClock& clock_;
};

struct CheckOn {
    explicit CheckOn(sim::SimConfig config, const std::function<void(UnreliableAcq&)>& driverTweak = {})
        : pc(std::move(config), clock), acq(pc.driver().acq, clock), pacer(clock)
    {
        if (driverTweak) driverTweak(acq);
        const CardDriver d = pc.driver();
        report = runCheck(CardDriver{d.io, d.slotScan, acq}, pacer, CheckSettings{});
    }
    const StepResult* step(const std::string& name) const
    {
        for (const StepResult& s : report.steps)
            if (s.name() == name) return &s;
        return nullptr;
    }
    std::string words(const std::string& name) const
    {
        const StepResult* s = step(name);
        std::string all = s ? s->summary.english() : "";
        if (s)
            for (const Sentence& d : s->details) all += "\n" + d.english();
        return all;
    }
    double measurement(const std::string& stepName, const std::string& name) const
    {
        if (const StepResult* s = step(stepName))
            for (const Measurement& m : s->measurements)
                if (m.name == name) return m.value;
        return -1;
    }
    std::set<std::string> with(Outcome o) const
    {
        std::set<std::string> names;
        for (const StepResult& s : report.steps)
            if (s.outcome == o) names.insert(s.name());
        return names;
    }

    ManualClock clock;
    sim::SimBackend pc;
    UnreliableAcq acq;
    ManualPacer pacer;
    CheckReport report;
};

sim::SimConfig bench(const char* fault = nullptr)
{
    sim::SimConfig c;
    c.wiring = sim::kBenchWiring;
    if (fault) {
        EXPECT_EQ(sim::parseFault(fault, &c.faults), sim::FaultError::None) << fault;
    }
    return c;
}

// What the driver's calls return on success is its own to mean: 0, 1, the
// samples copied, anything.
const char* const kResultStyles[] = {"result-style=zero", "result-style=one", "result-style=count",
                                     "result-style=random"};

const std::set<std::string> kWalkSteps{"da0", "da1", "isolation"};
const std::set<std::string> kAcquisitionSteps{"counter1", "counter2", "noise"};

std::set<std::string> joined(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

} // namespace

TEST(BlockStream, EachDriverFaultFailsTheAcquisitionStepAloneAndNamesIt)
{
    const std::set<std::string> both = joined(kWalkSteps, kAcquisitionSteps);
    const struct {
        const char* what;
        sim::SimConfig config;
        std::function<void(UnreliableAcq&)> driver;
        std::set<std::string> notJudged;
        const char* words;
    } cases[] = {
        {"every 7th block a copy of the one before", bench("repeat-block=7"), {}, both,
         "block 7 repeated during the D/A walk: the same 400 samples as block 6"},
        {"every 7th block handed over twice", bench("twice-block=7"), {}, both, "block 8 repeated during the acquisition"},
        {"every 7th block handed over twice, counted", bench("twice-block=7"), {}, both,
         "more blocks than the scan clock allows"},
        {"an ADResult that writes nothing", bench("empty-take=5"), {}, both,
         "block 5 of the D/A walk was not delivered: ADResult wrote none of its 400 samples"},
        {"QueryBuf returns -1 once", bench("querybuf-error=40"), {}, both, "QueryBuf returned -1 at "},
        {"the ring overruns during the walk", bench("overrun=30"), {}, both,
         "the ring lapped during the D/A walk: 2 blocks overwritten (QueryBuf -> 12 with 10 buffers"},
        // What StartIntr and Initial returned is named where it may say why no block came.
        {"the driver refuses 5000 scans/s", bench("max-scan-rate=2000"), {}, kWalkSteps,
         "s of StartIntr, which returned -2 (Initial returned "},
        // A driver too late for the walk to tell its levels apart: the walk is not
        // judged; its acquisition is late, not short of blocks, and is judged.
        {"blocks noticed 1.5 s late", bench("notice-delay=1500:1500"), {}, kWalkSteps,
         "no block arrived within 0.58 s of StartIntr"},
        {"blocks noticed 0.55 s late", bench("notice-delay=550:550"), {}, kWalkSteps,
         "the D/A walk found no block converted after its write at D/A level 2 of 32 within 0.58 s: the driver hands "
         "its blocks over too late to tell one level from the next"},
        // The walk's own stream, against its own clock, too.
        {"every 5th block lost without a word", bench("drop-every=5"), {}, both,
         "fewer blocks than the scan clock allows"},
        // One block of each run lost, however near the acquisition's end.
        {"block 13 of 15 lost without a word", bench("drop-block=13"), {}, kAcquisitionSteps,
         "1 fewer blocks than the scan clock allows: by 3.00 s the count fell 1 block period behind the scan clock"},
        {"block 15 of 15 lost without a word", bench("drop-block=15"), {}, kAcquisitionSteps,
         "1 fewer blocks than the scan clock allows: 15 due by 3.00 s, as late as the driver ever counted a block"},
        {"every 7th block lost without a word", bench("drop-every=7"), {}, both,
         "2 fewer blocks than the scan clock allows: by 3.00 s the count fell 2 block periods behind the scan clock and "
         "stayed there, 13 counted"},
        {"no block at all", [] {
             sim::SimConfig c = bench();
             c.scanRate = 1; // a block every 100 s at the walk's size
             return c;
         }(), {}, both, "no block arrived within 0.58 s of StartIntr, which returned "},
        {"Initial does not initialise", bench(), [](UnreliableAcq& a) { a.initialFails = true; }, both,
         "s of StartIntr, which returned -1 (Initial returned -7), at D/A level 1 of 32"},
    };
    // Whatever the driver's calls return on success, the same step fails with the same words.
    for (const char* style : kResultStyles)
    for (const auto& c : cases) {
        sim::SimConfig config = c.config;
        ASSERT_EQ(sim::parseFault(style, &config.faults), sim::FaultError::None) << style;
        const CheckOn run(config, c.driver);
        const std::string text = textReport(run.report, kx::Language::English);
        SCOPED_TRACE(style);
        EXPECT_EQ(run.with(Outcome::Fail), std::set<std::string>{"acquisition"}) << c.what << "\n" << text;
        EXPECT_EQ(run.with(Outcome::NotJudged), c.notJudged) << c.what << "\n" << text;
        EXPECT_NE(run.words("acquisition").find(c.words), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(run.report.exitCode(), 1) << c.what;
        // The run record's figures: received and lost within what the clock
        // owed and a block for timing, but where the driver counted more
        // blocks than the clock made, as the verdict then says.
        if (run.words("acquisition").find("more blocks than the scan clock allows") == std::string::npos) {
            const double expected = run.measurement("acquisition", "expected_blocks");
            EXPECT_LE(run.measurement("acquisition", "blocks") + run.measurement("acquisition", "lost"), expected + 1)
                << c.what << "\n" << text;
        }
        for (const std::string& s : c.notJudged)
            EXPECT_EQ(run.step(s)->summary.english(), "not judged: the block stream is broken (see acquisition)") << s;
        // The station's files say the same: a result of its own, an <error> in JUnit.
        const std::string json = jsonReport(run.report);
        EXPECT_NE(json.find("\"result\":\"NOT JUDGED\""), std::string::npos) << c.what;
        EXPECT_NE(json.find("\"verdict\":\"FAIL\""), std::string::npos) << c.what;
        const std::string junit = junitReport(run.report, kx::Language::English);
        EXPECT_NE(junit.find("<error message=\"not judged: the block stream is broken (see acquisition)\""),
                  std::string::npos)
            << c.what << "\n" << junit;
        EXPECT_EQ(run.report.verdict(), Verdict::Fail) << c.what;
    }
}

TEST(BlockStream, ASoundCardPassesWhateverTheDriversCallsReturnOnSuccess)
{
    for (uint64_t seed = 1; seed <= 10; ++seed)
    for (const char* style : kResultStyles) {
        sim::SimConfig config = bench(style);
        config.seed = seed; // the random style's draws too
        const CheckOn run(config);
        EXPECT_EQ(run.report.exitCode(), 0) << style << " seed " << seed << "\n" << textReport(run.report, kx::Language::English);
        EXPECT_EQ(run.with(Outcome::Pass).size(), run.report.steps.size()) << style;
    }
}

TEST(BlockStream, TheResultsOfTheCallsThatBeganARunAreNamedWhereNoBlockCame)
{
    // A driver that refuses the walk's rate with -2 and then takes the
    // acquisition's: the walk's stall names StartIntr's result and Initial's.
    for (const auto& [style, initial] : {std::pair{"result-style=zero", 0}, std::pair{"result-style=one", 1},
                                         std::pair{"result-style=count", 0}}) {
        sim::SimConfig config = bench(style);
        ASSERT_EQ(sim::parseFault("max-scan-rate=2000", &config.faults), sim::FaultError::None);
        const CheckOn refused(config);
        EXPECT_NE(refused.words("acquisition")
                      .find(format("no block arrived within 0.58 s of StartIntr, which returned -2 (Initial returned %d), "
                                   "at D/A level 1 of 32",
                                   initial)),
                  std::string::npos)
            << style << "\n" << textReport(refused.report, kx::Language::English);
    }
}

namespace {

const ArrivalSeries* arrivalsOf(const CheckOn& run)
{
    const StepResult* a = run.step("acquisition");
    return a && a->series.arrivals ? &*a->series.arrivals : nullptr;
}

struct Hit {
    BlockFaultKind kind;
    int64_t block;
    double seconds; // since the acquisition's StartIntr
};

} // namespace

TEST(BlockStream, EachFaultyBlockOfTheAcquisitionIsKeptWithItsNumberAndTime)
{
    using K = BlockFaultKind;
    const struct {
        const char* fault;
        std::vector<Hit> hits;
    } cases[] = {
        {"repeat-block=7", {{K::Repeated, 7, 1.40}, {K::Repeated, 14, 2.80}}},
        {"twice-block=7", {{K::Repeated, 8, 1.40}, {K::Repeated, 16, 2.80}}},
        {"empty-take=5", {{K::Undelivered, 5, 1.00}}},
        // The Nth QueryBuf of each run: no block, the count before it.
        {"querybuf-error=40", {{K::QueryBufFailed, 0, 0.20}}},
        // QueryBuf counts 12 with 10 buffers: the two oldest were written over.
        {"overrun=40", {{K::LostInLap, 1, 0.20}, {K::LostInLap, 2, 0.20}}},
        // Blocks 3, 6, 9, 12 and 15 never come: each count after one comes
        // a block period later; 15, due at 3.00 s, a poll before the last.
        {"drop-every=3",
         {{K::LostByClock, 3, 0.60}, {K::LostByClock, 6, 1.20}, {K::LostByClock, 9, 1.80}, {K::LostByClock, 12, 2.40},
          {K::LostByClock, 15, 3.00}}},
        {"drop-every=7", {{K::LostByClock, 7, 1.40}, {K::LostByClock, 14, 2.80}}},
        {"drop-block=14", {{K::LostByClock, 14, 2.80}}},
    };
    for (const auto& c : cases) {
        const CheckOn run(bench(c.fault));
        const ArrivalSeries* a = arrivalsOf(run);
        ASSERT_NE(a, nullptr) << c.fault;
        ASSERT_EQ(a->faults.size(), c.hits.size()) << c.fault << "\n" << textReport(run.report, kx::Language::English);
        for (size_t i = 0; i < c.hits.size(); ++i) {
            EXPECT_EQ(a->faults[i].kind, c.hits[i].kind) << c.fault << " #" << i;
            EXPECT_EQ(a->faults[i].block, c.hits[i].block) << c.fault << " #" << i;
            EXPECT_NEAR(a->faults[i].seconds, c.hits[i].seconds, 0.006) << c.fault << " #" << i;
        }
        EXPECT_EQ(a->faultsNotKept, 0) << c.fault;
        // StartIntr on the arrivals' clock: the first block comes a block's time (200 ms) later.
        EXPECT_NEAR(a->arrivals.front().seconds - a->startSeconds, 0.2, 0.006) << c.fault;
    }
}

namespace {

// A driver that says its ring lapped by thousands of blocks at every poll.
class LappingAcq final : public DllDef {
public:
    int32_t Initial(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t StartIntr(int16_t, int32_t, int16_t, int16_t, int32_t, int32_t, int16_t) override { return 0; }
    int16_t QueryBuf() override { return 32767; }
    int32_t ADResult(int16_t* buf) override
    {
        for (int i = 1; i <= 800; ++i) buf[i] = static_cast<int16_t>(2048 + (i * 7 + calls) % 5);
        ++calls;
        return 0;
    }
    int32_t StopIntr() override { return 0; }
    int calls = 0;
};

} // namespace

TEST(BlockStream, ADriverCountingLapsOfThousandsKeepsAThousandFaultyBlocksAndCountsTheRest)
{
    ManualClock clock;
    ManualPacer pacer(clock);
    LappingAcq acq;
    BlockStream stream(acq, pacer, KX_TEXT("the acquisition"));
    stream.start(kProgramStart);
    for (int poll = 0; poll < 3; ++poll) {
        stream.drain();
        clock.advance(0.005);
    }
    const StreamRecord& r = stream.record();
    EXPECT_EQ(r.lost, 3 * (32767 - 10));
    ASSERT_EQ(r.blockFaults.size(), kMaxBlockFaults);
    EXPECT_EQ(r.blockFaultsNotKept, r.lost - static_cast<int64_t>(kMaxBlockFaults));
    // The first lap's blocks in order, from the first block counted.
    EXPECT_EQ(r.blockFaults.front().block, 1);
    EXPECT_EQ(r.blockFaults.back().block, static_cast<int64_t>(kMaxBlockFaults));
    for (const BlockFault& f : r.blockFaults) EXPECT_EQ(f.kind, BlockFaultKind::LostInLap);
}

TEST(BlockStream, ASlowButCompleteDriverMovesNoLevelOfTheWalk)
{
    // Each ADResult takes 15 ms of the walk's 20 ms block: the walk's blocks
    // are the ones drained after each write, whenever they arrive.
    const CheckOn run(bench(), [](UnreliableAcq& a) { a.takeSeconds = 0.015; });
    EXPECT_EQ(run.report.exitCode(), 0) << textReport(run.report, kx::Language::English);
}

TEST(BlockStream, HealthyCardsPassOverTenSeedsAndANoiselessOneIsNoRepeat)
{
    for (const double noise : {0.0, 1.0, 2.0}) {
        for (uint64_t seed = 1; seed <= (noise > 0 ? 10u : 1u); ++seed) {
            sim::SimConfig c = bench();
            c.noiseCodes = noise;
            c.seed = seed;
            const CheckOn run(c);
            EXPECT_EQ(run.report.exitCode(), 0) << "noise " << noise << " seed " << seed << "\n"
                                                << textReport(run.report, kx::Language::English);
            // And not one block of it is marked faulty.
            const ArrivalSeries* a = arrivalsOf(run);
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->faults.empty()) << "noise " << noise << " seed " << seed;
        }
    }
}

TEST(BlockStream, AnUnwrittenOrRepeatedBlockIsToldFromData)
{
    Block b;
    b.fill(kNotWritten);
    EXPECT_EQ(unwrittenSamples(b, 4, 200), 800);
    for (int i = 1; i <= 400; ++i) b[static_cast<size_t>(i)] = static_cast<int16_t>(2048 + i % 3);
    EXPECT_EQ(unwrittenSamples(b, 4, 200), 400);
    EXPECT_EQ(outOfRangeSamples(b, 4, 200), 0);
    b[401] = 4096;
    b[402] = -1;
    EXPECT_EQ(outOfRangeSamples(b, 4, 200), 2);
    // Noise steps count one- to sixteen-code changes from scan to scan, not a square wave's edges.
    Block square{};
    for (int s = 0; s < 200; ++s)
        for (int c = 0; c < 4; ++c) square[static_cast<size_t>(1 + 4 * s + c)] = static_cast<int16_t>(s / 20 % 2 ? 3071 : 2048);
    EXPECT_EQ(noiseSteps(square, 4, 200), 0);
    square[5] += 1; // one sample of channel 1 in scan 1 a code higher: two steps
    EXPECT_EQ(noiseSteps(square, 4, 200), 2);
}
