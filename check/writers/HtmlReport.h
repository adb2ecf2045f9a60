#pragma once
// The test report a person reads: one self-contained HTML page of a card's
// run (inline CSS and SVG, no script, no outside reference) that prints on
// A4. Its head names the board, the bench and the limits, with the verdict
// large; then the steps as a table and a figure of each measured step. The
// --json-file report sits in it as a data block, for a station to re-read.
#include <string>

#include "check/writers/MachineReport.h"
#include "common/Language.h"

namespace kx::check {

std::string htmlReport(const CheckReport& run, Language language);

// `json` made safe to sit inside a <script> element: '<', '>' and '&' as
// JSON escapes, which leaves the same data.
std::string jsonForScriptElement(const std::string& json);

} // namespace kx::check
