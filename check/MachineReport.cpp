/*
 * Turns a finished CardRunRecord into text for a test station: one JSON object on a single line,
 * or a JUnit XML document. Both builders append to a string from front to back and return it; they
 * write no file and leave the record unchanged. Text from the record passes through jsonString for
 * JSON and xmlEscape for XML, so a quote or line end in a name or summary can't break the
 * structure. The small helpers at the top settle how missing values, limits and times look, and
 * both reports share the time format.
 */
#include "check/MachineReport.h"

#include <cmath>
#include <cstdio>

#include "common/HexDisplay.h"

namespace kx::check {
namespace {

const char* verdictText(StepVerdict v)
{
    switch (v) {
    case StepVerdict::Pass: return "PASS";
    case StepVerdict::Fail: return "FAIL";
    case StepVerdict::Skipped: return "SKIPPED";
    }
    return "FAIL";
}

// Always gives a plain decimal, which the JSON report writes unquoted: 1.23456 becomes 1.235,
// while a negative, infinite or NaN time becomes 0.000.
std::string seconds(double s)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", std::isfinite(s) && s > 0 ? s : 0.0);
    return buf;
}

// An open limit becomes null, so a reader can tell it from a limit of 0.
std::string optionalNumber(const std::optional<double>& v) { return v ? jsonNumber(*v) : "null"; }

// For fields where empty means not known; fields that go straight to jsonString give "" instead.
std::string textOrNull(const std::string& s) { return s.empty() ? "null" : jsonString(s); }

// "noise_rms_codes = 2.4 codes, limit ..1.5": what a station shows for a failure.
std::string measurementText(const Measurement& m)
{
    std::string t = m.name + " = " + limitText(m.value) + (m.unit.empty() ? "" : " " + m.unit) + ", limit ";
    // With both limits the text ends like "0.5..1.5", with only an upper one like "<= 1.5".
    if (m.min && m.max) t += limitText(*m.min) + ".." + limitText(*m.max);
    else if (m.min) t += ">= " + limitText(*m.min);
    else if (m.max) t += "<= " + limitText(*m.max);
    else t += "none";
    return t;
}

// Starts with a blank so that calls can be chained straight after a tag name. Only the value is
// escaped, so the name must already be valid XML.
std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + xmlEscape(value) + "\"";
}

std::string property(const char* name, const std::string& value)
{
    return "      <property" + attribute("name", name) + attribute("value", value) + "/>\n";
}

} // namespace

std::string CardRunRecord::verdict() const
{
    // An error outranks the steps: a run that broke off reports ERROR even if some steps had
    // already failed.
    if (!error.empty()) return "ERROR";
    return failedSteps().empty() ? "PASS" : "FAIL";
}

// Keeps the order of the steps. verdict() relies on an empty result to mean that no step failed.
std::vector<std::string> CardRunRecord::failedSteps() const
{
    std::vector<std::string> failed;
    for (const StepRecord& s : steps)
        if (s.verdict == StepVerdict::Fail) failed.push_back(s.name);
    return failed;
}

// Returns the text with its surrounding quotes, so callers add none.
std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string jsonNumber(double v)
{
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(v)) return "null";
    return limitText(v);
}

// Serves both attribute values and element text, hence the escaped quotes. It makes one pass over
// the input, so the ampersands it adds are not escaped again; text that is already escaped would
// be.
std::string xmlEscape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Kept as line ends in attributes too, where a bare one would be
        // read as a blank.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        // XML 1.0 can't hold the other control characters even as references, and one of them
        // would make a parser reject the whole document. Each becomes a question mark.
        default: out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
        }
    }
    return out;
}

std::string jsonFileReport(const CardRunRecord& r)
{
    const ReportHead& h = r.head;
    std::string out = "{\"program\":" + jsonString(h.program) + ",\"backend\":" + jsonString(h.backend);
    out += ",\"card\":" + std::to_string(h.cardNo);
    out += ",\"base\":" + (h.base ? jsonString(hexDisplay(*h.base)) : std::string("null"));
    out += ",\"host\":" + jsonString(h.host) + ",\"time\":" + jsonString(h.dateTime);
    out += ",\"identity\":{\"serial\":" + textOrNull(r.identity.serial) + ",\"operator\":" +
           textOrNull(r.identity.operatorName) + ",\"fixture\":" + textOrNull(r.identity.fixture) + "}";
    out += ",\"limits\":{\"name\":" + jsonString(r.limits.name) + ",\"version\":" + jsonString(r.limits.version) +
           ",\"sha256\":" + textOrNull(r.limits.sha256) + ",\"file\":" + textOrNull(r.limits.file) + ",\"values\":{";
    bool first = true;
    for (const auto& [key, value] : r.limits.values) {
        out += (first ? "" : ",") + jsonString(key) + ":" + jsonNumber(value);
        first = false;
    }
    out += "}},\"steps\":[";
    for (size_t i = 0; i < r.steps.size(); ++i) {
        const StepRecord& s = r.steps[i];
        out += i ? "," : "";
        out += "{\"step\":" + jsonString(s.name) + ",\"result\":" + jsonString(verdictText(s.verdict));
        out += ",\"seconds\":" + seconds(s.seconds) + ",\"summary\":" + jsonString(s.summary);
        // The key is present only for skipped steps, so readers must treat it as optional.
        if (s.verdict == StepVerdict::Skipped) out += ",\"skip_reason\":" + jsonString(s.skipReason);
        out += ",\"details\":[";
        for (size_t k = 0; k < s.failures.size(); ++k) out += (k ? "," : "") + jsonString(s.failures[k]);
        out += "],\"values\":[";
        for (size_t k = 0; k < s.values.size(); ++k) {
            const Measurement& m = s.values[k];
            // A NaN value is written as null, and with at least one limit set its "pass" is false,
            // because comparisons with NaN fail.
            out += (k ? ",{" : "{") + std::string("\"name\":") + jsonString(m.name) + ",\"value\":" + jsonNumber(m.value) +
                   ",\"min\":" + optionalNumber(m.min) + ",\"max\":" + optionalNumber(m.max) +
                   ",\"unit\":" + jsonString(m.unit) + ",\"pass\":" + (m.within() ? "true" : "false") + "}";
        }
        out += "]}";
    }
    out += "],\"total_seconds\":" + seconds(r.totalSeconds) + ",\"verdict\":" + jsonString(r.verdict());
    if (!r.error.empty()) out += ",\"error\":" + jsonString(r.error);
    // Line ends inside texts are escaped, so this is the only one in the output, and reports can
    // be appended to one file and read line by line.
    return out + "}\n";
}

std::string junitReport(const CardRunRecord& r)
{
    int failures = 0;
    int skipped = 0;
    for (const StepRecord& s : r.steps) {
        failures += s.verdict == StepVerdict::Fail;
        skipped += s.verdict == StepVerdict::Skipped;
    }
    const int errors = r.error.empty() ? 0 : 1;
    // The run error gets a test case of its own at the end, so it counts here: five steps and an
    // error give 6 tests.
    const std::string tests = std::to_string(r.steps.size() + static_cast<size_t>(errors));
    // Used on both <testsuites> and <testsuite>, which agree because there is just one suite.
    const std::string counts = attribute("tests", tests) + attribute("failures", std::to_string(failures)) +
                               attribute("errors", std::to_string(errors)) + attribute("skipped", std::to_string(skipped)) +
                               attribute("time", seconds(r.totalSeconds));
    // A station collects many cards' runs: the suite says which board it was.
    const std::string board = r.identity.serial.empty() ? "card " + std::to_string(r.head.cardNo) : r.identity.serial;
    const std::string className = "kx4160-check." + board;

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites" + attribute("name", "kx4160-check") + counts + ">\n";
    out += "  <testsuite" + attribute("name", "kx4160-check " + board) + counts + attribute("timestamp", r.head.dateTime) +
           attribute("hostname", r.head.host) + ">\n";
    out += "    <properties>\n";
    out += property("program", r.head.program);
    out += property("backend", r.head.backend);
    out += property("card", std::to_string(r.head.cardNo));
    // Unlike the JSON report, which writes null, this one leaves out a property whose value is not
    // known.
    if (r.head.base) out += property("base", hexDisplay(*r.head.base));
    if (!r.identity.serial.empty()) out += property("serial", r.identity.serial);
    if (!r.identity.operatorName.empty()) out += property("operator", r.identity.operatorName);
    if (!r.identity.fixture.empty()) out += property("fixture", r.identity.fixture);
    out += property("limits.name", r.limits.name);
    out += property("limits.version", r.limits.version);
    if (!r.limits.sha256.empty()) out += property("limits.sha256", r.limits.sha256);
    out += "    </properties>\n";
    for (const StepRecord& s : r.steps) {
        out += "    <testcase" + attribute("name", s.name) + attribute("classname", className) +
               attribute("time", seconds(s.seconds));
        if (s.verdict == StepVerdict::Pass) {
            out += "/>\n";
            continue;
        }
        out += ">\n";
        if (s.verdict == StepVerdict::Skipped) {
            out += "      <skipped" + attribute("message", s.skipReason) + "/>\n";
        } else {
            // The message names each value outside its limits; the body has
            // every failure line.
            std::string message;
            for (const Measurement& m : s.values)
                if (!m.within()) message += (message.empty() ? "" : "; ") + measurementText(m);
            // A step can fail with all its values within limits; the first failure line then
            // serves, or the summary if there are no lines.
            if (message.empty()) message = s.failures.empty() ? s.summary : s.failures.front();
            std::string body = s.summary;
            // A failure line that merely repeats the summary is dropped, so the body doesn't show
            // it twice.
            for (const std::string& f : s.failures)
                if (f != s.summary) body += "\n" + f;
            out += "      <failure" + attribute("message", message) + attribute("type", "limit") + ">" + xmlEscape(body) +
                   "</failure>\n";
        }
        out += "    </testcase>\n";
    }
    // Must stay in step with the errors count above, which already includes this case. Its time is
    // zero because the suite's total covers the whole run.
    if (errors)
        out += "    <testcase" + attribute("name", "run") + attribute("classname", className) + attribute("time", "0.000") +
               ">\n      <error" + attribute("message", r.error) + attribute("type", "driver") + "/>\n    </testcase>\n";
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

} // namespace kx::check
