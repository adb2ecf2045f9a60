#pragma once
#include <string>

#include "check/model/CheckReport.h"
#include "common/Language.h"

namespace kx::check {

// The head of the text report: program, backend, card, host and time; the
// board's identity; the limits, with their file and SHA-256. In the language
// of the run.
std::string reportHeadText(const CheckReport& run, Language language);

// One line per step with its outcome (in a language other than English its
// word beside the machine's PASS, FAIL, SKIP or NOT JUDGED) and its summary,
// the failures indented under it, with verbose the time of each part of the
// run, and a final verdict that names what was not tested.
std::string textReport(const CheckReport& report, Language language, bool verbose = false);

// The same for machines, in English.
std::string jsonReport(const CheckReport& report);

} // namespace kx::check
