#pragma once
// Step lookup: the card's base by its card number, as the maker's setup tool
// assigned it. Every other step needs the base; without it the check cannot run.
#include <cstdint>

#include "check/model/CheckReport.h"
#include "driver/CardDriver.h"

namespace kx::check {

// Passes with the card's base in *base; fails with why no card was found.
StepResult lookupStep(ModuleSlotScanDef& slotScan, int16_t cardNo, int16_t* base);

} // namespace kx::check
