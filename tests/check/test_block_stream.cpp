// A driver that misbehaves cannot fool the check: each fault of the block
// stream fails the acquisition step with its own words, the steps measured
// on that stream are not judged, and no other step fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "check/BlockStream.h"
#include "check/CardCheck.h"
#include "check/MachineReport.h"
#include "check/Report.h"
#include "driver/sim/SimDriver.h"

using namespace kx;
using namespace kx::check;

namespace {

// The acquisition driver as a misbehaving one calls it: a failing Initial,
// an ADResult that takes its time.
class UnreliableAcq final : public DllDef {
public:
    UnreliableAcq(DllDef& inner, ManualClock& clock) : inner_(inner), clock_(clock) {}
    int32_t Initial(int32_t a1, int32_t a2, int32_t a3, int32_t a4) override
    {
        const int32_t r = inner_.Initial(a1, a2, a3, a4);
        return initialFails ? -7 : r;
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
        std::string all = s ? s->summary : "";
        if (s)
            for (const std::string& d : s->details) all += "\n" + d;
        return all;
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
        {"the driver refuses 5000 scans/s", bench("max-scan-rate=2000"), {}, kWalkSteps,
         "StartIntr(10, 100, 0, 4, 5000, 0, 1) returned -2: the D/A walk did not start"},
        {"every 5th block lost without a word", bench("drop-every=5"), {}, kAcquisitionSteps,
         "fewer blocks than the scan clock allows"},
        {"every 7th block lost without a word", bench("drop-every=7"), {}, kAcquisitionSteps,
         "1 fewer blocks than the scan clock allows: 15 due by 3.00 s, 13 counted"},
        {"no block at all", [] {
             sim::SimConfig c = bench();
             c.scanRate = 1; // a block every 100 s at the walk's size
             return c;
         }(), {}, both, "no block arrived within 0.58 s at D/A level 1 of 32"},
        {"Initial fails", bench(), [](UnreliableAcq& a) { a.initialFails = true; }, both,
         "Initial(0x140, 5, 0, 0) returned -7: the driver did not initialise"},
    };
    for (const auto& c : cases) {
        const CheckOn run(c.config, c.driver);
        const std::string text = textReport(run.report);
        EXPECT_EQ(run.with(Outcome::Fail), std::set<std::string>{"acquisition"}) << c.what << "\n" << text;
        EXPECT_EQ(run.with(Outcome::NotJudged), c.notJudged) << c.what << "\n" << text;
        EXPECT_NE(run.words("acquisition").find(c.words), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(run.report.exitCode(), 1) << c.what;
        for (const std::string& s : c.notJudged)
            EXPECT_EQ(run.step(s)->summary, "not judged: the block stream is broken (see acquisition)") << s;
        // The station's files say the same: a result of its own, an <error> in JUnit.
        const std::string json = jsonReport(run.report);
        EXPECT_NE(json.find("\"result\":\"NOT JUDGED\""), std::string::npos) << c.what;
        EXPECT_NE(json.find("\"verdict\":\"FAIL\""), std::string::npos) << c.what;
        const std::string junit = junitReport(run.report);
        EXPECT_NE(junit.find("<error message=\"not judged: the block stream is broken (see acquisition)\""),
                  std::string::npos)
            << c.what << "\n" << junit;
        EXPECT_EQ(run.report.verdict(), Verdict::Fail) << c.what;
    }
}

TEST(BlockStream, ASlowButCompleteDriverMovesNoLevelOfTheWalk)
{
    // Each ADResult takes 15 ms of the walk's 20 ms block: the walk's blocks
    // are the ones drained after each write, whenever they arrive.
    const CheckOn run(bench(), [](UnreliableAcq& a) { a.takeSeconds = 0.015; });
    EXPECT_EQ(run.report.exitCode(), 0) << textReport(run.report);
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
                                                << textReport(run.report);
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
