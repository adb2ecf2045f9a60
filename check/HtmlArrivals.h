#pragma once
// The acquisition's block arrivals on the HTML page: the count at each poll
// against the scan clock's rate and its band, and each faulty block marked
// where it happened, a shape for each kind.
#include <string>

#include "check/CardCheck.h"
#include "common/Language.h"

namespace kx::check {

std::string arrivalPlot(const ArrivalSeries& arrivals, Language language);

// The line of the figure's caption that names the faulty blocks marked; empty for none.
std::string faultCaption(const ArrivalSeries& arrivals, Language language);

} // namespace kx::check
