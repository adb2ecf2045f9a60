#pragma once
// The bench's results log: one CSV line per card run, appended to a file that
// several benches may share.
#include <string>

#include "check/model/CheckReport.h"

namespace kx::check {

// The log's columns. A log begun before not_tested or backend was a column
// keeps its own: its lines are written without them.
enum class LogColumns { Current, WithoutBackend, WithoutNotTested };

// The column names, the first line of a new log.
std::string resultsLogHeader(LogColumns columns = LogColumns::Current);

// The run's line: time, serial, operator, fixture, verdict, the failed steps
// (blank-separated), total seconds, the limits' SHA-256 ("built-in" for the
// program's own limits) and the functions not tested (";"-separated, as
// "digital I/O;DA0") and the backend ("sim" or "maker"), so that a run on the
// simulated card is never taken for a card's.
// Fields are quoted where CSV needs it; the identity's are kept from
// running as a spreadsheet's formula (see spreadsheetText).
std::string resultsLogLine(const CheckReport& run, LogColumns columns = LogColumns::Current);

// Appends the run's line to the log at `path` under the log's lock, with the
// header first when the log is new or empty. True only when the line is on
// the disk whole: the file grew by the line's bytes while the lock was held,
// and the sync that followed succeeded; a line whose sync failed is cut off
// again before the lock is given up.
bool appendResultsLog(const std::string& path, const CheckReport& run, Sentence* error);

// One CSV field: quoted, with quotes doubled, when it holds a comma, a quote,
// a line end or a blank at either end.
std::string csvField(const std::string& text);

// A text a spreadsheet would take for a formula (it begins with = + - or @)
// gets a leading ' that the spreadsheet shows it as text by.
std::string spreadsheetText(const std::string& text);

} // namespace kx::check
