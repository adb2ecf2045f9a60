#pragma once
// The plots of the series a step's verdict was judged on, in its figure on
// the HTML page: the digital patterns, every level of the D/A walk, each
// channel's isolation, a stretch of a counter's channel, the block arrivals
// and the steady channels' codes.
#include <string>

#include "check/model/CheckReport.h"
#include "common/Language.h"

namespace kx::check {

// Every plot of `series` there is data for.
std::string seriesPlots(const StepSeries& series, Language language);

// One plot with its title, as a <div class="series" data-series="`series`">.
std::string titled(const std::string& series, const std::string& title, const std::string& svg);

} // namespace kx::check
