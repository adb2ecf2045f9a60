#include "station/ShiftFigures.h"

#include <algorithm>
#include <variant>

namespace kx::station {
namespace {

std::string text(const store::Value& v)
{
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

double number(const store::Value& v)
{
    if (std::holds_alternative<double>(v)) return std::get<double>(v);
    if (std::holds_alternative<int64_t>(v)) return static_cast<double>(std::get<int64_t>(v));
    return 0.0;
}

} // namespace

std::optional<ShiftFigures> shiftFigures(store::Store& store, const std::string& day, const std::string& host,
                                         const std::string& backend, std::string* error)
{
    const auto runs = store.query("SELECT serial, verdict, suspect, seconds, attempt, html_file FROM run "
                                  "WHERE start_day = ? AND host = ? AND backend = ? ORDER BY start_utc, id",
                                  {day, host, backend}, error);
    if (!runs) return std::nullopt;
    ShiftFigures f;
    double seconds = 0.0;
    for (const store::Row& run : *runs) {
        ShiftRun r{text(run[0]), text(run[1]), text(run[2]) == "bench", text(run[5])};
        ++f.tested;
        seconds += number(run[3]);
        if (r.verdict == "PASS") ++f.passed;
        if (r.verdict == "FAIL" && !r.bench) ++f.failed;
        if (number(run[4]) == 1.0) {
            ++f.firstAttempts;
            if (r.verdict == "PASS") ++f.firstPassed;
        }
        f.lastTen.insert(f.lastTen.begin(), r);
        if (f.lastTen.size() > 10) f.lastTen.pop_back();
    }
    if (f.tested) f.meanSeconds = seconds / f.tested;
    return f;
}

} // namespace kx::station
