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
std::string measurementUnit(const std::string& name, Language language);

// A measured value's name for people, its key beside it in a <code>; the key
// alone where it has no name.
std::string figureHtml(const std::string& key, Language language);
// The same where a line is short: the name, its key in the tip.
std::string figureHtmlTipped(const std::string& key, Language language);
// The same as plain words, for a tip or an axis: "worst level error".
std::string figureSaid(const std::string& key, Language language);

// The limits a value was judged by: "-3 .. 3", "≤ 24", "≥ 2.4"; empty for none.
std::string limitRange(const Measurement& m);

// A step measured values with limits, or failed (a skipped step took none).
bool hasFigure(const StepResult& step);

// A <figure class="step-figure"> with its caption, what failed, SVG plots
// for the values taken by bit, by channel or by code, and a gauge for every
// other value with a limit.
std::string stepFigure(const StepResult& step, Language language);

} // namespace kx::check
