#pragma once
#include <string>

#include "check/CardCheck.h"

namespace kx::check {

// One line per step with PASS or FAIL and its figures, the failures indented
// under it, and a final verdict.
std::string textReport(const CheckReport& report);

// The same for machines.
std::string jsonReport(const CheckReport& report);

} // namespace kx::check
