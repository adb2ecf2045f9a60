#pragma once
// Fixture: kx4160-check's steps on the simulated card on the check's bench
// wiring, on a hand-advanced clock, and what its report says step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "check/run/CardChecker.h"
#include "check/steps/Pacer.h"
#include "driver/sim/SimDriver.h"

namespace kx::test {

// The bench wiring, with a fault of the card (as --sim-fault names it) where one is given.
inline sim::SimConfig benchConfig(const char* fault = "")
{
    sim::SimConfig c;
    c.wiring = sim::kBenchWiring;
    if (*fault) {
        EXPECT_EQ(sim::parseFault(fault, &c.faults), sim::FaultError::None) << fault;
    }
    return c;
}

// Sleeps on a hand-advanced clock; once armed, one sleep lasts `stall`
// seconds, as when the PC stops the check for a while.
class StallingPacer final : public check::Pacer {
public:
    explicit StallingPacer(ManualClock& clock) : clock_(clock) {}
    double now() const override { return clock_.now(); }
    void sleep(double seconds) override
    {
        clock_.advance(armed_ ? stall_ : seconds);
        armed_ = false;
    }
    void arm(double stall)
    {
        armed_ = true;
        stall_ = stall;
    }

private:
    ManualClock& clock_;
    bool armed_ = false;
    double stall_ = 0;
};

struct CheckRun {
    // stallAfterOneSecond > 0: the PC stops the check that long once the
    // acquisition step has run a second.
    explicit CheckRun(sim::SimConfig config = benchConfig(), check::CheckSettings settings = {},
                      double stallAfterOneSecond = 0)
        : pc(std::move(config), clock), pacer(clock)
    {
        bool stalled = false;
        const check::Progress progress = [&](const std::string& step, double done, double) {
            if (step == "acquisition" && done >= 1.0 && !stalled && stallAfterOneSecond > 0) {
                pacer.arm(stallAfterOneSecond);
                stalled = true;
            }
        };
        report = check::runCheck(pc.driver(), pacer, settings, progress);
    }

    const check::StepResult* step(const std::string& name) const
    {
        const auto it = std::find_if(report.steps.begin(), report.steps.end(),
                                     [&](const check::StepResult& s) { return s.name() == name; });
        return it == report.steps.end() ? nullptr : &*it;
    }
    // The step's summary and its detail lines.
    std::string wordsOf(const std::string& name) const
    {
        const check::StepResult* s = step(name);
        std::string all = s ? s->summary.english() : "";
        if (s)
            for (const Sentence& d : s->details) all += "\n" + d.english();
        return all;
    }
    std::set<std::string> failed() const
    {
        std::set<std::string> f;
        for (const check::StepResult& s : report.steps)
            if (s.outcome == check::Outcome::Fail) f.insert(s.name());
        return f;
    }
    double measurement(const std::string& stepName, const std::string& name) const
    {
        const check::StepResult* s = step(stepName);
        if (s)
            for (const check::Measurement& f : s->measurements)
                if (f.name == name) return f.value;
        ADD_FAILURE() << stepName << " has no measurement " << name;
        return 0;
    }

    ManualClock clock;
    sim::SimBackend pc;
    StallingPacer pacer;
    check::CheckReport report;
};

} // namespace kx::test
