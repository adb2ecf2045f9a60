#pragma once
// Step digital: patterns written to the digital output and read back from
// the input through the loopback plug (walking ones, walking zeros, 00, FF,
// 55, AA). A bit that reads wrong is named, and one stuck at 0 or 1 as such.
#include <vector>

#include "check/model/CheckReport.h"
#include "check/steps/CardBench.h"

namespace kx::check {

// The patterns in the order written.
std::vector<int> digitalPatterns();

// Writes each pattern and reads it back; the output is left at 0.
std::vector<DigitalPattern> collectDigital(const CardBench& bench);

// The verdict on what was read back, with the patterns as its series.
StepResult digitalStep(const std::vector<DigitalPattern>& patterns);

} // namespace kx::check
