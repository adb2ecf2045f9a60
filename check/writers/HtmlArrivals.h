#pragma once
// The acquisition's block arrivals on the HTML page: the count at each poll
// against the scan clock's rate and its band, and each faulty block marked
// where it happened, a shape for each kind.
#include <string>

#include "check/model/CheckReport.h"
#include "common/Language.h"

namespace kx::check {

std::string arrivalPlot(const ArrivalSeries& arrivals, Language language);

// The lines of the figure's caption that name the faulty blocks marked, the
// acquisition's and the D/A walk's; empty for none.
std::string faultCaption(const ArrivalSeries& arrivals, Language language);

// The D/A walk's faulty blocks, each at its time and number; empty when the
// walk had none (its blocks' arrivals are not drawn: its levels are).
std::string walkFaultPlot(const ArrivalSeries& arrivals, Language language);

} // namespace kx::check
