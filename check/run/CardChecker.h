#pragma once
// An automated pass/fail test of one card on the documented bench wiring:
// the loopback plug on the digital port, DA0 -> A/D channel 1, DA1 ->
// channel 2, counter 1 (J1 pin 20) -> channel 3, counter 2 (J1 pin 23) ->
// channel 4. Every step either runs or is reported as skipped, with what to
// wire; a driver library or function that is missing stops the check at once.
#include "check/model/CheckReport.h"
#include "check/model/CheckSettings.h"
#include "check/steps/CardBench.h"
#include "check/steps/Pacer.h"
#include "check/steps/StoppingDriver.h"
#include "driver/CardDriver.h"

#include <functional>
#include <vector>

namespace kx::check {

// Who is told, on the run's own thread, as each part of the run (lookup,
// digital, walk, acquisition: a step's phase()) starts and ends, with the
// steps reported so far. A later part may still change an earlier step's
// result (the isolation waits for the acquisition; a rotated channel order
// makes the analogue steps not judged): the run's report is the last word.
struct PhaseWatch {
    std::function<void(const char* phase)> started;
    std::function<void(const char* phase, double seconds, const std::vector<StepResult>& steps)> ended;
};

CheckReport runCheck(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress = {},
                     const DriverAlarm* alarm = nullptr, const PhaseWatch& watch = {});

} // namespace kx::check
