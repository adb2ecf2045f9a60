#include "check/writers/MachineReport.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "check/base/Escape.h"
#include "check/writers/Json.h"
#include "check/writers/ResultWords.h"
#include "common/HexDisplay.h"

namespace kx::check {

namespace {

std::string seconds(double s)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", std::isfinite(s) && s > 0 ? s : 0.0);
    return buf;
}

Json textOrNull(const std::string& s) { return s.empty() ? Json(nullptr) : jsonText(s); }

// The decimals the text report gives a measurement: four for the block rate's
// ratio, three for a measure in a unit, none for a count or the codes
// peak to peak.
int textDecimals(const std::string& name)
{
    if (name == "rate_ratio") return 4;
    if (name.ends_with("_pp_codes")) return 0;
    for (const std::string_view unit : {"_codes", "_volts", "_pct", "_scans", "_hz", "_seconds"})
        if (name.ends_with(unit)) return 3;
    return 0;
}

std::string rounded(double v, int decimals)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : v);
    return buf;
}

// "channel1_rms_codes = 2.400, limit <= 1.500": what a station shows for a
// failure, rounded as the text report gives the measurement, with the
// value's name in words where it has one.
Sentence measurementSentence(const Measurement& m)
{
    const int d = textDecimals(m.name);
    Sentence limit;
    if (m.min && m.max)
        limit = Sentence::verbatim(rounded(*m.min, d) + ".." + rounded(*m.max, d));
    else if (m.min)
        limit = Sentence::verbatim(">= " + rounded(*m.min, d));
    else if (m.max)
        limit = Sentence::verbatim("<= " + rounded(*m.max, d));
    else
        limit = Sentence(KX_TEXT("none"));
    const std::string value = rounded(m.value, d);
    if (const std::optional<Sentence> name = figureName(m.name))
        return Sentence(KX_TEXT("{key} = {value}, limit {limit} ({name})"),
                        {{"key", m.name}, {"value", value}, {"limit", limit}, {"name", *name}});
    return Sentence(KX_TEXT("{key} = {value}, limit {limit}"), {{"key", m.name}, {"value", value}, {"limit", limit}});
}

// The summary and every failure line under it, one a line.
std::string bodyOf(const StepResult& s, Language language)
{
    std::string body = s.summary.in(language);
    for (const Sentence& f : s.details)
        if (f != s.summary) body += "\n" + f.in(language);
    return body;
}

std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + xmlEscape(value) + "\"";
}

std::string property(const char* name, const std::string& value)
{
    return "      <property" + attribute("name", name) + attribute("value", value) + "/>\n";
}

} // namespace

std::string jsonFileReport(const CheckReport& r)
{
    // What --json prints, member for member, and then what a station's file
    // needs besides: the head, the identity, the limits, each measurement against
    // its limits and each step's time.
    const ReportHead& h = r.head;
    Json out = jsonRunObject(r);
    for (size_t i = 0; i < r.steps.size(); ++i) {
        const StepResult& s = r.steps[i];
        Json& step = out["steps"][i];
        // The part's time after its measurements, whether or not --json had one.
        step.erase("seconds");
        step["seconds"] = jsonNumber(r.phaseSeconds(s));
        if (s.outcome == Outcome::Skip) step["skip_reason"] = jsonText(s.summary.english());
        Json values = Json::array();
        for (const Measurement& m : s.measurements) {
            Json value;
            value["name"] = jsonText(m.name);
            value["value"] = jsonNumber(m.value);
            value["min"] = m.min ? jsonNumber(*m.min) : Json(nullptr);
            value["max"] = m.max ? jsonNumber(*m.max) : Json(nullptr);
            value["pass"] = m.within();
            values.push_back(std::move(value));
        }
        step["values"] = std::move(values);
    }

    out["program"] = jsonText(h.program);
    out["backend"] = jsonText(h.backend);
    out["host"] = jsonText(h.host);
    out["time"] = jsonText(h.dateTime);
    out["identity"] = {{"serial", textOrNull(r.identity.serial)},
                       {"operator", textOrNull(r.identity.operatorName)},
                       {"fixture", textOrNull(r.identity.fixture)}};
    Json limits;
    limits["name"] = jsonText(r.limits.name);
    // As the file writes it: version = 1 is a number, version = "1" text.
    limits["version"] = r.limits.versionQuoted ? jsonText(r.limits.version) : jsonNumberOrText(r.limits.version);
    limits["sha256"] = textOrNull(r.limits.sha256);
    limits["file"] = textOrNull(r.limits.file);
    limits["values"] = Json::object();
    for (const auto& [key, value] : r.limits.values)
        limits["values"][jsonText(key).get<std::string>()] = jsonNumber(value);
    out["limits"] = std::move(limits);
    // What a results store keeps of the run besides, so that ingest of the
    // file gives the run a bench's --db would have written.
    out["uuid"] = textOrNull(r.stamp.uuid);
    out["end_time"] = textOrNull(r.stamp.endDateTime);
    out["exit_code"] = r.exitCode();
    out["require_all"] = r.requireAll;
    Json libraries = Json::array();
    for (const LoadedLibrary& l : r.stamp.libraries)
        libraries.push_back({{"path", jsonText(l.path)}, {"sha256", textOrNull(l.sha256)}});
    out["libraries"] = std::move(libraries);
    out["config_sha256"] = textOrNull(r.stamp.configSha256);
    return jsonLine(out);
}

std::string junitReport(const CheckReport& r, Language language)
{
    int failures = 0;
    int skipped = 0;
    // A step that fails the run for its skip is a failed case, not a skipped one.
    for (const StepResult& s : r.steps) {
        failures += failsTheRun(s.outcome, r.requireAll);
        skipped += s.outcome == Outcome::Skip && !failsForSkip(s.outcome, r.requireAll);
    }
    int notJudged = 0;
    for (const StepResult& s : r.steps) notJudged += s.outcome == Outcome::NotJudged;
    const int errors = (r.error.empty() ? 0 : 1) + notJudged;
    const std::string tests = std::to_string(r.steps.size() + (r.error.empty() ? 0u : 1u));
    const std::string counts = attribute("tests", tests) + attribute("failures", std::to_string(failures)) +
                               attribute("errors", std::to_string(errors)) +
                               attribute("skipped", std::to_string(skipped)) +
                               attribute("time", seconds(r.seconds));
    // A station collects many cards' runs: the suite says which board it was.
    const std::string board = r.identity.serial.empty() ? "card " + std::to_string(r.head.cardNo) : r.identity.serial;
    const std::string className = "kx4160-check." + board;

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites" + attribute("name", "kx4160-check") + counts + ">\n";
    out += "  <testsuite" + attribute("name", "kx4160-check " + board) + counts +
           attribute("timestamp", r.head.dateTime) + attribute("hostname", r.head.host) + ">\n";
    out += "    <properties>\n";
    out += property("program", r.head.program);
    out += property("backend", r.head.backend);
    out += property("card", std::to_string(r.head.cardNo));
    if (r.head.base) out += property("base", hexDisplay(*r.head.base));
    if (!r.identity.serial.empty()) out += property("serial", r.identity.serial);
    if (!r.identity.operatorName.empty()) out += property("operator", r.identity.operatorName);
    if (!r.identity.fixture.empty()) out += property("fixture", r.identity.fixture);
    out += property("limits.name", r.limits.name);
    out += property("limits.version", r.limits.version);
    if (!r.limits.sha256.empty()) out += property("limits.sha256", r.limits.sha256);
    {
        std::string uncovered;
        for (const std::string& u : CheckReport::notCovered()) uncovered += (uncovered.empty() ? "" : ", ") + u;
        out += property("not_covered", uncovered);
    }
    out += "    </properties>\n";
    for (const StepResult& s : r.steps) {
        out += "    <testcase" + attribute("name", s.name()) + attribute("classname", className) +
               attribute("time", seconds(r.stepSeconds(s)));
        if (s.outcome == Outcome::Pass) {
            out += "/>\n";
            continue;
        }
        out += ">\n";
        if (failsForSkip(s.outcome, r.requireAll)) {
            const Sentence message(KX_TEXT("--require-all: {reason}"), {{"reason", s.summary}});
            out += "      <failure" + attribute("message", message.in(language)) + attribute("type", "not tested") +
                   "/>\n";
        } else if (s.outcome == Outcome::Skip) {
            out += "      <skipped" + attribute("message", s.summary.in(language)) + "/>\n";
        } else if (s.outcome == Outcome::NotJudged) {
            const std::string message = (s.details.empty() ? s.summary : s.details.front()).in(language);
            out += "      <error" + attribute("message", message) + attribute("type", "not judged") + ">" +
                   xmlEscape(bodyOf(s, language)) + "</error>\n";
        } else {
            // The message names each value outside its limits; the body has
            // every failure line.
            std::vector<Sentence> outside;
            for (const Measurement& m : s.measurements)
                if (!m.within()) outside.push_back(measurementSentence(m));
            const std::string message = outside.empty()
                                            ? (s.details.empty() ? s.summary : s.details.front()).in(language)
                                            : Sentence::list(std::move(outside), KX_TEXT("; ")).in(language);
            out += "      <failure" + attribute("message", message) + attribute("type", "limit") + ">" +
                   xmlEscape(bodyOf(s, language)) + "</failure>\n";
        }
        out += "    </testcase>\n";
    }
    if (!r.error.empty())
        out += "    <testcase" + attribute("name", "run") + attribute("classname", className) +
               attribute("time", "0.000") + ">\n      <error" + attribute("message", r.error.in(language)) +
               attribute("type", "driver") + "/>\n    </testcase>\n";
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

} // namespace kx::check
