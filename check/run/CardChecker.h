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

namespace kx::check {

CheckReport runCheck(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress = {},
                     const DriverAlarm* alarm = nullptr);

} // namespace kx::check
