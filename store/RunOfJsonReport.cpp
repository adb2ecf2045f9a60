/*
 * Turns the bytes of a JSON report into a StoredRun and checks them on the way.
 * storedRunOfJsonReport parses the text, tests for the members a report must have, fills the run
 * and gives each step to stepOf. The first broken rule ends the reading with its reason in *why,
 * so a half-read run is not returned. Optional members that are missing or of the wrong type
 * mostly read as empty, while a missing uuid, end time or exit code is made from what the report
 * does hold.
 */
#include "store/RunOfJsonReport.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "store/IsoTime.h"
#include "store/RunOfReport.h"
#include "check/base/Uuid.h"

namespace kx::store {

namespace {

// In the order the report wrote its members: a summary's places as its format has them.
using Json = nlohmann::ordered_json;

// A member's text; empty where it is missing or null.
std::string textOf(const Json& object, const char* name)
{
    // A member of another type, such as a number, reads as empty too, so a caller that needs the
    // text has only to test for empty.
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Nullopt keeps a missing number apart from 0, which matters for a measurement's min and max.
std::optional<double> numberOf(const Json& object, const char* name)
{
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

// The limits' version as the limits file wrote it: a number's own text.
std::string versionText(const Json& version)
{
    if (version.is_string()) return version.get<std::string>();
    if (version.is_number()) return version.dump();
    return {};
}

// Entries that are not texts are left out, and the rest keep their order.
std::vector<std::string> textsOf(const Json& object, const char* name)
{
    std::vector<std::string> out;
    const auto found = object.find(name);
    if (found == object.end() || !found->is_array()) return out;
    for (const Json& t : *found)
        if (t.is_string()) out.push_back(t.get<std::string>());
    return out;
}

bool isVerdict(const std::string& v) { return v == "PASS" || v == "FAIL" || v == "ERROR"; }

// Reads one step, or gives nullopt with *why naming the step where its name is known. Outcome and
// suspect must match their words exactly, since the store's later rules compare these same words.
std::optional<StoredStep> stepOf(const Json& s, std::string* why)
{
    if (!s.is_object() || textOf(s, "step").empty() || textOf(s, "result").empty()) {
        *why = "a step without its name or result";
        return std::nullopt;
    }
    StoredStep step;
    step.name = textOf(s, "step");
    step.outcome = textOf(s, "result");
    if (step.outcome != "PASS" && step.outcome != "FAIL" && step.outcome != "SKIP" && step.outcome != "NOT JUDGED") {
        *why = "step " + step.name + ": its result \"" + step.outcome + "\" is none of PASS, FAIL, SKIP, NOT JUDGED";
        return std::nullopt;
    }
    step.summary = textOf(s, "summary");
    // A format and its arguments where the report gives them; today's
    // reports give the English summary whole, its own format.
    step.summaryFormat = s.contains("summary_format") ? textOf(s, "summary_format") : step.summary;
    // An argument that is not a text is kept as its JSON text: the number 12 as "12", true as
    // "true".
    if (const auto arguments = s.find("summary_arguments"); arguments != s.end() && arguments->is_object())
        for (const auto& [name, value] : arguments->items())
            step.summaryArguments.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    step.details = textsOf(s, "details");
    // A suspect given with PASS or SKIP is not read, and the step's stays empty.
    if (step.outcome == "FAIL" || step.outcome == "NOT JUDGED") {
        // A report from before steps named their suspect: the card's.
        const std::string suspect = textOf(s, "suspect");
        step.suspect = suspect.empty() ? "card" : suspect;
        if (step.suspect != "card" && step.suspect != "bench") {
            *why = "step " + step.name + ": its suspect \"" + suspect + "\" is neither card nor bench";
            return std::nullopt;
        }
    }
    step.seconds = numberOf(s, "seconds").value_or(0.0);
    if (const auto values = s.find("values"); values != s.end() && values->is_array()) {
        for (const Json& v : *values) {
            // A measurement without a name is passed over and does not refuse the step.
            if (!v.is_object() || textOf(v, "name").empty()) continue;
            const std::string key = textOf(v, "name");
            // NaN stands for a value that is missing or null, so the measurement still keeps its
            // key and limits. The unit is worked out from the key, not read from the report.
            step.measurements.push_back({key, numberOf(v, "value").value_or(std::numeric_limits<double>::quiet_NaN()),
                                         unitOfKey(key), numberOf(v, "min"), numberOf(v, "max")});
        }
    }
    return step;
}

} // namespace

std::optional<StoredRun> storedRunOfJsonReport(const std::string& bytes, std::string* why)
{
    // The false turns exceptions off: text that is not JSON comes back as a discarded value.
    const Json j = Json::parse(bytes, nullptr, false);
    if (j.is_discarded()) {
        *why = "not JSON";
        return std::nullopt;
    }
    // The order of the tests matters: on a const object, operator[] may be used only for a member
    // that is there, so contains goes before it. The card must be a JSON integer; "1" or 1.0 is
    // refused.
    if (!j.is_object() || !isVerdict(textOf(j, "verdict")) || textOf(j, "program").empty() ||
        !j.contains("steps") || !j["steps"].is_array() || !j.contains("card") || !j["card"].is_number_integer()) {
        *why = "not a report of kx4160-check (no program, card, steps and verdict)";
        return std::nullopt;
    }
    StoredRun run;
    run.uuid = textOf(j, "uuid");
    if (run.uuid.empty()) {
        // Only an empty or missing uuid is made from the bytes; one that is given must be well
        // formed and is not replaced.
        run.uuid = check::contentUuid(bytes);
    } else if (!check::isUuid(run.uuid)) {
        *why = "its uuid \"" + run.uuid + "\" is not one";
        return std::nullopt;
    }
    run.startedAt = textOf(j, "time");
    // Only tested here; the run keeps the text as the report wrote it, offset included.
    if (!parseIsoMoment(run.startedAt)) {
        *why = "its time \"" + run.startedAt + "\" is not an ISO 8601 time with its offset";
        return std::nullopt;
    }
    // The total lies inside an object, "seconds": {"total": 12.4}; in other forms the run's time
    // is 0.
    const Json seconds = j.value("seconds", Json::object());
    run.seconds = seconds.is_object() ? numberOf(seconds, "total").value_or(0.0) : 0.0;
    run.endedAt = textOf(j, "end_time");
    // startedAt has parsed above, so there is a moment to take. A start at 09:15:02 and a total of
    // 12.4 seconds give an end at 09:15:14.
    if (run.endedAt.empty()) run.endedAt = *isoMomentAfter(run.startedAt, run.seconds);
    if (!parseIsoMoment(run.endedAt)) {
        *why = "its end_time \"" + run.endedAt + "\" is not an ISO 8601 time with its offset";
        return std::nullopt;
    }

    if (const auto identity = j.find("identity"); identity != j.end() && identity->is_object()) {
        run.serial = textOf(*identity, "serial");
        run.operatorName = textOf(*identity, "operator");
        run.fixture = textOf(*identity, "fixture");
    }
    run.host = textOf(j, "host");
    run.program = textOf(j, "program");
    run.backend = textOf(j, "backend");
    if (run.backend != "sim" && run.backend != "maker") {
        *why = "its backend \"" + run.backend + "\" is neither sim nor maker";
        return std::nullopt;
    }
    if (const auto libraries = j.find("libraries"); libraries != j.end() && libraries->is_array())
        for (const Json& l : *libraries)
            if (l.is_object() && !textOf(l, "path").empty()) run.libraries.push_back({textOf(l, "path"), textOf(l, "sha256")});
    run.cardNo = j["card"].get<int>();
    if (const std::string base = textOf(j, "base"); !base.empty()) {
        // stoi stops at the first character that is no hexadecimal digit, so used tells whether it
        // read the whole text: "E000" gives 57344 with 4 of 4 used, "E00G" uses 3 of 4 and is
        // refused. On an exception used is 0, which cannot equal the size of a text that is not
        // empty.
        size_t used = 0;
        try {
            run.cardBase = std::stoi(base, &used, 16);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != base.size()) {
            *why = "its base \"" + base + "\" is not a hexadecimal number";
            return std::nullopt;
        }
    }
    if (const auto limits = j.find("limits"); limits != j.end() && limits->is_object()) {
        run.limitsName = textOf(*limits, "name");
        // Without a version the null default gives an empty text.
        run.limitsVersion = versionText(limits->value("version", Json()));
        run.limitsSha256 = textOf(*limits, "sha256");
    }
    run.verdict = textOf(j, "verdict");
    // isVerdict has let only three words through, so the 2 is for ERROR.
    const int byVerdict = run.verdict == "PASS" ? 0 : run.verdict == "FAIL" ? 1 : 2;
    run.exitCode = j.contains("exit_code") && j["exit_code"].is_number_integer() ? j["exit_code"].get<int>() : byVerdict;
    run.error = textOf(j, "error");
    run.notTested = textsOf(j, "not_tested");
    run.configSha256 = textOf(j, "config_sha256");
    const auto requireAll = j.find("require_all");
    run.requireAll = requireAll != j.end() && requireAll->is_boolean() && requireAll->get<bool>();
    for (const Json& s : j["steps"]) {
        auto step = stepOf(s, why);
        if (!step) return std::nullopt;
        // Must come before the move below, which takes the step's measurements away.
        if (step->name == "acquisition" && step->outcome != "SKIP") run.acquisition = acquisitionOfStep(*step);
        run.steps.push_back(std::move(*step));
    }
    return run;
}

} // namespace kx::store
