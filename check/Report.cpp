#include "check/Report.h"

#include <cmath>
#include <cstdio>

#include "common/HexDisplay.h"

namespace kx::check {
namespace {

std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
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
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string verdictLine(const CheckReport& r)
{
    if (!r.driverError.empty()) return std::string("verdict: ERROR: ") + r.driverError;
    size_t failed = 0;
    for (const StepResult& s : r.steps) failed += s.pass ? 0 : 1;
    if (failed == 0) return std::string("verdict: PASS (") + std::to_string(r.steps.size()) + " steps)";
    return std::string("verdict: FAIL (") + std::to_string(failed) + " of " + std::to_string(r.steps.size()) + " steps failed)";
}

} // namespace

std::string textReport(const CheckReport& r)
{
    std::string out;
    for (const StepResult& s : r.steps) {
        char head[64];
        std::snprintf(head, sizeof head, "%s %-12s ", s.pass ? "PASS" : "FAIL", s.step.c_str());
        out += head;
        out += s.summary + "\n";
        for (const std::string& d : s.details)
            if (d != s.summary) out += std::string("       ") + d + "\n";
    }
    return out + verdictLine(r) + "\n";
}

std::string jsonReport(const CheckReport& r)
{
    std::string out = "{\"card\":";
    out += std::to_string(r.cardNo);
    out += std::string(",\"base\":") + (r.base ? jsonString(hexDisplay(*r.base)) : std::string("null"));
    out += ",\"steps\":[";
    for (size_t i = 0; i < r.steps.size(); ++i) {
        const StepResult& s = r.steps[i];
        out += i ? "," : "";
        out += std::string("{\"step\":") + jsonString(s.step) + ",\"result\":" + jsonString(s.pass ? "PASS" : "FAIL");
        out += std::string(",\"summary\":") + jsonString(s.summary) + ",\"details\":[";
        for (size_t k = 0; k < s.details.size(); ++k) out += std::string(k ? "," : "") + jsonString(s.details[k]);
        out += "],\"figures\":{";
        for (size_t k = 0; k < s.figures.size(); ++k)
            out += std::string(k ? "," : "") + jsonString(s.figures[k].name) + ":" + jsonNumber(s.figures[k].value);
        out += "}}";
    }
    out += "],\"verdict\":";
    out += jsonString(!r.driverError.empty() ? "ERROR" : r.passed() ? "PASS" : "FAIL");
    if (!r.driverError.empty()) out += std::string(",\"error\":") + jsonString(r.driverError);
    return out + "}\n";
}

} // namespace kx::check
