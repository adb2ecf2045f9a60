/*
 * Turns one card run into a CSV line and passes it, together with the header, to be appended to
 * the log. The column order stands in both the header and the line builder, so the two must change
 * together.
 */
#include "check/ResultsLog.h"

#include <cstdio>

#include "check/Files.h"

namespace kx::check {

std::string csvField(const std::string& text)
{
    // The text 5" wide holds a quote and becomes "5"" wide", while an empty text stays an empty,
    // unquoted field.
    const bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos ||
                             (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!needsQuotes) return text;
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string resultsLogHeader()
{
    return "time,serial,operator,fixture,verdict,failed_steps,total_seconds,limits_sha256\n";
}

std::string resultsLogLine(const CardRunRecord& run)
{
    std::string failed;
    for (const std::string& s : run.failedSteps()) failed += std::string(failed.empty() ? "" : " ") + s;
    char total[32];
    std::snprintf(total, sizeof total, "%.3f", run.totalSeconds);
    // The verdict, the total and the hash bypass csvField, so they must stay free of commas,
    // quotes and line ends.
    return csvField(run.head.dateTime) + "," + csvField(run.identity.serial) + "," +
           csvField(run.identity.operatorName) + "," + csvField(run.identity.fixture) + "," + run.verdict() + "," +
           csvField(failed) + "," + total + "," +
           (run.limits.sha256.empty() ? std::string("built-in") : run.limits.sha256) + "\n";
}

bool appendResultsLog(const std::string& path, const CardRunRecord& run, std::string* error)
{
    return appendLine(path, resultsLogHeader(), resultsLogLine(run), error);
}

} // namespace kx::check
