#pragma once
// The figure of one measured step on the HTML page: its measured values
// drawn against their limits, on axes in the card's units, the values outside
// their limits marked.
#include <string>

#include "check/writers/MachineReport.h"
#include "common/Language.h"

namespace kx::check {

// The unit a measurement's name ends in, as an axis names it ("codes", "V", "%");
// empty for a count.
std::string measurementUnit(const std::string& name);

// The limits a value was judged by: "-3 .. 3", "≤ 24", "≥ 2.4"; empty for none.
std::string limitRange(const Measurement& m);

// A step measured values with limits, or failed (a skipped step took none).
bool hasFigure(const StepResult& step);

// A <figure class="step-figure"> with its caption, what failed, SVG plots
// for the values taken by bit, by channel or by code, and a gauge for every
// other value with a limit.
std::string stepFigure(const StepResult& step, Language language);

} // namespace kx::check
