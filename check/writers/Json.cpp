#include "check/writers/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "check/base/Escape.h"
#include "common/HexDisplay.h"

namespace kx::check {
namespace {

// A step's measurements as one object ("figures"), each name with its value.
Json jsonFigures(const std::vector<Measurement>& measurements)
{
    Json out = Json::object();
    for (const Measurement& m : measurements) out[jsonText(m.name).get<std::string>()] = jsonNumber(m.value);
    return out;
}

// Each part's time and the whole check's ("total").
Json jsonPhaseSeconds(const CheckReport& run)
{
    Json out = Json::object();
    for (const PhaseTime& p : run.phases) out[jsonText(p.name).get<std::string>()] = jsonNumber(p.seconds);
    out["total"] = jsonNumber(run.seconds);
    return out;
}

} // namespace

Json jsonText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = utf8Sequence(text, i, &cp);
        if (len == 0) {
            out += byteEscape(text[i]);
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

Json jsonTexts(const std::vector<std::string>& texts)
{
    Json list = Json::array();
    for (const std::string& t : texts) list.push_back(jsonText(t));
    return list;
}

Json jsonNumber(double value)
{
    if (!std::isfinite(value)) return nullptr;
    // Rounded through its nine-digit text: a station reads the value it
    // always read, though nlohmann may spell it with more digits
    // (512.0633329999999 for 512.063333, the same double).
    char buf[32];
    const auto printed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
    double rounded = value;
    std::from_chars(buf, printed.ptr, rounded);
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) return static_cast<std::int64_t>(rounded);
    return rounded;
}

Json jsonNumberOrText(const std::string& text)
{
    // JSON's own reader knows its grammar: a number and nothing after it
    // (a blank, which a limits file's value never has at its ends, aside).
    // A number is kept only where it is written back as the same text: a
    // reader must find "4.10" as written, not 4.1, and a whole number past
    // 64 bits not as a rounded double.
    Json number = Json::parse(text, nullptr, false);
    return number.is_number() && number.dump() == text ? number : jsonText(text);
}

Json jsonRunObject(const CheckReport& r)
{
    Json out;
    out["card"] = r.head.cardNo;
    out["base"] = r.head.base ? jsonText(hexDisplay(*r.head.base)) : Json(nullptr);
    out["steps"] = Json::array();
    for (const StepResult& s : r.steps) {
        Json step;
        step["step"] = s.name();
        step["result"] = outcomeWord(s.outcome);
        step["suspect"] = suspectWord(s.suspect);
        step["phase"] = s.phase();
        // The time of the part of the run that measured it, shared with the other steps of that part.
        for (const PhaseTime& p : r.phases)
            if (p.name == s.phase()) step["seconds"] = jsonNumber(p.seconds);
        step["summary"] = jsonText(s.summary.english());
        // The summary's finding apart from its numbers, so that a store fed
        // the report groups the runs by it as one fed the run does.
        step["summary_format"] = jsonText(s.summary.format());
        Json arguments = Json::object();
        for (const auto& [name, value] : s.summary.englishPlaces()) arguments[name] = jsonText(value);
        step["summary_arguments"] = std::move(arguments);
        step["details"] = jsonTexts(inEach(s.details, Language::English));
        step["figures"] = jsonFigures(s.measurements);
        out["steps"].push_back(std::move(step));
    }
    out["seconds"] = jsonPhaseSeconds(r);
    out["not_tested"] = jsonTexts(r.notTested());
    out["not_covered"] = jsonTexts(CheckReport::notCovered());
    out["verdict"] = verdictWord(r.verdict());
    if (!r.error.empty()) out["error"] = jsonText(r.error.english());
    return out;
}

std::string jsonLine(const Json& object)
{
    // jsonText leaves no byte that is not UTF-8; one that slipped past it is
    // replaced rather than thrown.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace kx::check
