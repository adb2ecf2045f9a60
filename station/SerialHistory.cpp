#include "station/SerialHistory.h"

#include <variant>

namespace kx::station {
namespace {

std::string text(const store::Value& v)
{
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

} // namespace

std::optional<SerialHistory> serialHistory(store::Store& store, const std::string& serial, const std::string& backend,
                                           std::string* error)
{
    const auto runs = store.query("SELECT id, verdict, suspect, started_at FROM run WHERE serial = ? AND backend = ? "
                                  "ORDER BY start_utc, id",
                                  {serial, backend}, error);
    if (!runs) return std::nullopt;
    SerialHistory history;
    store::Value lastFailedRun;
    for (const store::Row& run : *runs) {
        const std::string verdict = text(run[1]);
        if (verdict == "PASS") {
            history.passedAt = text(run[3]);
            history.failuresSincePass = 0;
            lastFailedRun = std::monostate{};
        } else if (verdict == "FAIL" && text(run[2]) != "bench") {
            ++history.failuresSincePass;
            lastFailedRun = run[0];
        }
    }
    if (std::holds_alternative<std::monostate>(lastFailedRun)) return history;
    const auto steps = store.query("SELECT name, summary FROM step WHERE run_id = ? AND outcome = 'FAIL' ORDER BY step_no",
                                   {lastFailedRun}, error);
    if (!steps) return std::nullopt;
    for (const store::Row& step : *steps)
        history.lastFailure += (history.lastFailure.empty() ? "" : "; ") + text(step[0]) + ": " + text(step[1]);
    return history;
}

} // namespace kx::station
