// kx4160-check against the simulated card: all PASS on a healthy card, and
// each fault a real card can have caught at the right step, by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "check/CardCheck.h"
#include "check/Report.h"
#include "driver/sim/SimDriver.h"

using namespace kx;
using namespace kx::check;

namespace {

struct CheckRunOn {
    explicit CheckRunOn(sim::SimConfig config = {}, CheckSettings settings = {})
        : pc(std::move(config), clock), pacer(clock), report(runCheck(pc.driver(), pacer, settings))
    {
    }
    const StepResult* step(const std::string& name) const
    {
        const auto it = std::find_if(report.steps.begin(), report.steps.end(),
                                     [&](const StepResult& s) { return s.step == name; });
        return it == report.steps.end() ? nullptr : &*it;
    }
    std::string failuresOf(const std::string& name) const
    {
        const StepResult* s = step(name);
        std::string all = s ? s->summary : "";
        if (s)
            for (const std::string& d : s->details) all += "\n" + d;
        return all;
    }

    ManualClock clock;
    sim::SimBackend pc;
    ManualPacer pacer;
    CheckReport report;
};

sim::SimConfig withFault(const char* fault)
{
    sim::SimConfig c;
    EXPECT_EQ(sim::parseFault(fault, &c.faults), sim::FaultError::None) << fault;
    return c;
}

} // namespace

TEST(CheckRun, HealthyCardPassesEveryStep)
{
    CheckRunOn run;
    EXPECT_EQ(run.report.exitCode(), 0) << textReport(run.report);
    ASSERT_EQ(run.report.steps.size(), 5u);
    for (const StepResult& s : run.report.steps) EXPECT_TRUE(s.pass) << s.step << ": " << s.summary;
    EXPECT_NE(run.step("lookup")->summary.find("E000"), std::string::npos);
    const std::string text = textReport(run.report);
    EXPECT_NE(text.find("verdict: PASS"), std::string::npos) << text;
    // Five seconds at 1000 scans/s of 200-scan blocks.
    const StepResult* acq = run.step("acquisition");
    const auto blocks = std::find_if(acq->figures.begin(), acq->figures.end(), [](const Figure& f) { return f.name == "blocks"; });
    ASSERT_NE(blocks, acq->figures.end());
    EXPECT_NEAR(blocks->value, 25.0, 1.0);
}

TEST(CheckRun, EachFaultFailsItsStepAndNamesTheCulprit)
{
    const struct {
        const char* fault;
        const char* step;
        const char* named;
    } cases[] = {
        {"stuck1=08", "digital", "bit 3 stuck at 1"},
        {"stuck0=80", "digital", "bit 7 stuck at 0"},
        {"da-offset=0:10", "analog", "DA0"},
        {"da-gain=1:0.02", "analog", "DA1"},
        {"dead-ad=2", "analog", "channel 2"},
        {"dead-ad=1:0", "analog", "channel 1"},
        {"dead-counter=2", "counter", "counter 2"},
        {"drop-every=5", "acquisition", "blocks are missing"},
    };
    for (const auto& c : cases) {
        CheckRunOn run(withFault(c.fault));
        EXPECT_EQ(run.report.exitCode(), 1) << c.fault;
        const StepResult* s = run.step(c.step);
        ASSERT_NE(s, nullptr) << c.fault;
        EXPECT_FALSE(s->pass) << c.fault;
        EXPECT_NE(run.failuresOf(c.step).find(c.named), std::string::npos) << c.fault << ":\n" << run.failuresOf(c.step);
        // The other steps that this fault does not touch still pass.
        if (std::string(c.step) != "digital") {
            EXPECT_TRUE(run.step("digital")->pass) << c.fault;
        }
        EXPECT_TRUE(run.step("lookup")->pass) << c.fault;
    }
}

TEST(CheckRun, ANamedBitIsReportedWithWhatWasWrittenAndRead)
{
    CheckRunOn run(withFault("stuck1=08"));
    const std::string f = run.failuresOf("digital");
    EXPECT_NE(f.find("wrote 01, read 09: bit 3 reads 1"), std::string::npos) << f;
    EXPECT_EQ(f.find("stuck at 0"), std::string::npos) << f;
}

TEST(CheckRun, SkippedStepsDoNotRunAndWiringOptionsHold)
{
    sim::SimConfig noPlug;
    noPlug.digitalLoopback = false;
    CheckSettings settings;
    settings.digital = false;
    settings.counter = false;
    CheckRunOn run(noPlug, settings);
    EXPECT_EQ(run.report.exitCode(), 0) << textReport(run.report);
    EXPECT_EQ(run.step("digital"), nullptr);
    EXPECT_EQ(run.step("counter"), nullptr);

    CheckRunOn unplugged(noPlug);
    EXPECT_FALSE(unplugged.step("digital")->pass);
}

TEST(CheckRun, AbsentCardIsADriverErrorWithExitCode2)
{
    CheckSettings settings;
    settings.cardNo = 2;
    CheckRunOn run({}, settings);
    EXPECT_EQ(run.report.exitCode(), 2);
    EXPECT_TRUE(run.report.steps.empty());
    EXPECT_NE(run.report.driverError.find("card 2 not found"), std::string::npos);
    EXPECT_NE(jsonReport(run.report).find("\"verdict\":\"ERROR\""), std::string::npos);
}

TEST(CheckRun, JsonCarriesEveryStepAndTheVerdict)
{
    CheckRunOn run(withFault("dead-counter=2"));
    const std::string json = jsonReport(run.report);
    for (const char* text : {"\"card\":1", "\"base\":\"E000\"", "\"step\":\"digital\",\"result\":\"PASS\"",
                             "\"step\":\"counter\",\"result\":\"FAIL\"", "\"verdict\":\"FAIL\"", "\"figures\":{"})
        EXPECT_NE(json.find(text), std::string::npos) << text << "\n" << json;
    EXPECT_EQ(std::count(json.begin(), json.end(), '{'), std::count(json.begin(), json.end(), '}'));
}
