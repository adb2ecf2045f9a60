#pragma once
// The bench's results log: one CSV line per card run, appended to a file that
// several benches may share.
#include <string>

#include "check/MachineReport.h"

namespace kx::check {

// The column names, the first line of a new log.
std::string resultsLogHeader();

// The run's line: time, serial, operator, fixture, verdict, the failed steps
// (blank-separated), total seconds, the limits' SHA-256
// ("built-in" for the program's own limits). Fields are quoted
// where CSV needs it.
std::string resultsLogLine(const CardRunRecord& run);

// Appends the run's line to the log at `path`, creating it with its header
// if need be; flushed to the disk before it returns.
bool appendResultsLog(const std::string& path, const CardRunRecord& run, std::string* error);

// One CSV field: quoted, with quotes doubled, when it holds a comma, a quote,
// a line end or a blank at either end.
std::string csvField(const std::string& text);

} // namespace kx::check
