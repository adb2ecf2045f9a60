#include "station/SerialHistory.h"

#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

#include "check/model/Steps.h"
#include "common/Catalogue.h"
#include "common/Places.h"
#include "common/Text.h"

namespace kx::station {
namespace {

std::string text(const store::Value& v)
{
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

// A stored step's sentence in the language: its format is the catalogue's
// English, so its translation is found by it and filled with the values the
// store kept. A run stored before formats had places reads as it was written.
std::string storedSentence(const std::string& format, const std::string& argumentsJson, const std::string& summary,
                           Language language)
{
    if (format.empty()) return summary;
    const Catalogue* catalogue = language == Language::English ? nullptr : catalogueNamed(kCatalogues, nameOf(language));
    const char* found = catalogue ? translated(*catalogue, format.c_str()) : nullptr;
    const nlohmann::json parsed = nlohmann::json::parse(argumentsJson, nullptr, false);
    std::vector<std::pair<std::string, std::string>> values;
    if (parsed.is_object())
        for (const auto& [name, value] : parsed.items())
            values.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    std::vector<Place> places;
    for (const auto& [name, value] : values) places.push_back({name, value});
    return fillPlaces(found ? found : format.c_str(), places);
}

// The step as the verdict names the function it tests, in the language.
std::string functionOf(const std::string& stepName, Language language)
{
    for (const check::StepName& s : check::kSteps)
        if (stepName == s.name) return kx::text(s.function, language);
    return stepName;
}

} // namespace

std::optional<SerialHistory> serialHistory(store::Store& store, const std::string& serial, const std::string& backend,
                                           Language language, std::string* error)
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
    const auto steps = store.query("SELECT name, summary_format, summary_arguments, summary FROM step "
                                   "WHERE run_id = ? AND outcome = 'FAIL' ORDER BY step_no",
                                   {lastFailedRun}, error);
    if (!steps) return std::nullopt;
    const bool chinese = language == Language::Chinese;
    for (const store::Row& step : *steps) {
        if (!history.lastFailure.empty()) history.lastFailure += chinese ? "；" : "; ";
        history.lastFailure += functionOf(text(step[0]), language) + (chinese ? "：" : ": ") +
                               storedSentence(text(step[1]), text(step[2]), text(step[3]), language);
    }
    return history;
}

} // namespace kx::station
