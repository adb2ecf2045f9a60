#pragma once
#include <string>

#include "check/model/CheckReport.h"

namespace kx::check {

// The head of the text report: program, backend, card, host and time; the
// board's identity; the limits, with their file and SHA-256.
std::string reportHeadText(const CheckReport& run);

// One line per step with PASS, FAIL or SKIP and its measurements, the failures
// indented under it, with verbose the time of each part of the run, and a
// final verdict that names what was not tested.
std::string textReport(const CheckReport& report, bool verbose = false);

// The same for machines.
std::string jsonReport(const CheckReport& report);

} // namespace kx::check
