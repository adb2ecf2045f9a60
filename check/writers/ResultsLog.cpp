#include "check/writers/ResultsLog.h"

#include <cstdio>
#include <string_view>

#include "common/LineFile.h"

namespace kx::check {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Excel reads a CSV file without a byte-order mark in the system's code
// page, which shows an operator's name in UTF-8 garbled on a Chinese
// Windows: a log begun on Windows starts with one. Elsewhere, and in a log
// that exists already, nothing changes.
std::string newLogStart()
{
#ifdef _WIN32
    return std::string(kUtf8Bom) + resultsLogHeader();
#else
    return resultsLogHeader();
#endif
}

std::string joined(const std::vector<std::string>& words, const char* separator)
{
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : separator) + w;
    return out;
}

// The columns of an existing log, from its first line.
LogColumns columnsOf(std::string_view start)
{
    if (start.substr(0, kUtf8Bom.size()) == kUtf8Bom) start.remove_prefix(kUtf8Bom.size());
    const std::string_view head = start.substr(0, start.find('\n'));
    for (const LogColumns older : {LogColumns::WithoutNotTested, LogColumns::WithoutBackend}) {
        const std::string header = resultsLogHeader(older);
        if (head == std::string_view(header).substr(0, header.size() - 1)) return older;
    }
    return LogColumns::Current;
}

} // namespace

std::string csvField(const std::string& text)
{
    const bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos ||
                             (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!needsQuotes) return text;
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string spreadsheetText(const std::string& text)
{
    return !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos ? "'" + text
                                                                                                 : text;
}

std::string resultsLogHeader(LogColumns columns)
{
    std::string header = "time,serial,operator,fixture,verdict,failed_steps,total_seconds,limits_sha256";
    if (columns != LogColumns::WithoutNotTested) header += ",not_tested";
    if (columns == LogColumns::Current) header += ",backend";
    return header + "\n";
}

std::string resultsLogLine(const CheckReport& run, LogColumns columns)
{
    char total[32];
    std::snprintf(total, sizeof total, "%.3f", run.seconds);
    const auto identity = [](const std::string& text) { return csvField(spreadsheetText(text)); };
    std::string line = csvField(run.head.dateTime) + "," + identity(run.identity.serial) + "," +
                       identity(run.identity.operatorName) + "," + identity(run.identity.fixture) + "," +
                       verdictWord(run.verdict()) + "," + csvField(joined(run.failedSteps(), " ")) + "," + total + "," +
                       (run.limits.sha256.empty() ? std::string("built-in") : run.limits.sha256);
    if (columns != LogColumns::WithoutNotTested) line.append(",").append(csvField(joined(run.notTested(), ";")));
    if (columns == LogColumns::Current) line.append(",").append(csvField(run.head.backend));
    return line + "\n";
}

bool appendResultsLog(const std::string& path, const CheckReport& run, Sentence* error)
{
    LineFile log;
    // Every bench takes the lock before it looks: the header is written once,
    // first, and no line lands in another's.
    if (!log.open(path, LineFile::Mode::Append, error) || !log.lock(true, nullptr, error)) return false;
    int64_t size = 0;
    std::string start;
    if (!log.size(&size, error) || !log.readStart(512, &start, error)) return false;
    const std::string text =
        size == 0 ? newLogStart() + resultsLogLine(run) : resultsLogLine(run, columnsOf(start));
    if (!log.append(text, error)) return false;
    if (log.sync(error)) return true;
    // A line the disk may not hold is withdrawn, still under the lock, so
    // that no reader or later run takes the run's verdict from it: the run
    // ends with exit 2 and its line would say PASS.
    Sentence cut;
    *error = log.cutBack(size, &cut)
                 ? Sentence(KX_TEXT("{reason}; its line is withdrawn"), {{"reason", *error}})
                 : Sentence(KX_TEXT("{reason}; its line could not be withdrawn: {cut}"), {{"reason", *error}, {"cut", cut}});
    return false;
}

} // namespace kx::check
