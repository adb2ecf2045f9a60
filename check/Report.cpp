/*
 * Renders a finished check in two forms: lines of text for people and one JSON object for
 * programs. Both walk the steps in their stored order and ask the report itself for its verdict.
 * The text form also words the reason for the verdict, while the JSON form gives the bare verdict
 * word and puts an error in a member of its own.
 */
#include "check/Report.h"

#include <cstdio>

#include "check/Escape.h"
#include "common/HexDisplay.h"

namespace kx::check {
namespace {

// The separator depends on whether anything has been written yet, so an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string verdictLine(const CheckReport& r)
{
    // An error ends the line here: neither failed nor skipped steps are mentioned after it.
    if (!r.error.empty()) return std::string("verdict: ERROR: ") + r.error;
    const Verdict v = r.verdict();
    size_t failed = 0;
    for (const StepResult& s : r.steps) failed += s.outcome == Outcome::Fail ? 1 : 0;
    const std::vector<std::string> skipped = r.notTested();
    std::string line;
    // The order of these branches is their precedence: a failed step outranks steps that were not
    // judged, and those outrank skipped steps under requireAll. Two failures in nine steps give
    // "verdict: FAIL (2 of 9 steps failed)", even if others were not judged.
    if (failed > 0)
        line = "verdict: FAIL (" + std::to_string(failed) + " of " + std::to_string(r.steps.size()) + " steps failed)";
    else if (v == Verdict::Error)
        line = "verdict: ERROR (the card was not judged: " + joined(r.notJudged()) + " not judged)";
    else if (!skipped.empty() && r.requireAll)
        line = "verdict: FAIL (--require-all)";
    else
        line = "verdict: PASS";
    // Added to a PASS as well, so that a pass with gaps can be told from a complete one.
    if (!skipped.empty()) line += ", not tested: " + joined(skipped);
    return line;
}

} // namespace

std::string textReport(const CheckReport& r, bool verbose)
{
    std::string out;
    for (const StepResult& s : r.steps) {
        char head[64];
        // Names shorter than 12 characters are padded so that the summaries line up; snprintf cuts
        // a head that would not fit the buffer.
        std::snprintf(head, sizeof head, "%s %-12s ", outcomeWord(s.outcome), s.name());
        out += head;
        out += s.summary + "\n";
        // A detail that merely repeats the summary is left out here, but jsonReport keeps it.
        for (const std::string& d : s.details)
            if (d != s.summary) out += std::string("       ") + d + "\n";
    }
    if (verbose) {
        std::string times;
        for (const PhaseTime& p : r.phases) {
            char t[64];
            // An overlong phase name is cut to the buffer here; jsonReport writes it whole.
            std::snprintf(t, sizeof t, "%s%s %.2f s", times.empty() ? "" : ", ", p.name.c_str(), p.seconds);
            times += t;
        }
        char total[64];
        std::snprintf(total, sizeof total, "; total %.2f s", r.seconds);
        out += "time: " + times + total + "\n";
    }
    if (r.error.empty()) out += "not covered by the bench wiring: " + joined(CheckReport::notCovered()) + "\n";
    return out + verdictLine(r) + "\n";
}

// The object is put together by hand, so each list writes its comma before every entry but the
// first, going by the index. Strings from the report must pass through jsonString, or a quote in a
// summary would break the syntax.
std::string jsonReport(const CheckReport& r)
{
    std::string out = "{\"card\":";
    out += std::to_string(r.head.cardNo);
    // The base is optional: without one the key stays and holds null, so readers find the same
    // members either way.
    out += std::string(",\"base\":") + (r.head.base ? jsonString(hexDisplay(*r.head.base)) : std::string("null"));
    out += ",\"steps\":[";
    for (size_t i = 0; i < r.steps.size(); ++i) {
        const StepResult& s = r.steps[i];
        out += i ? "," : "";
        out += std::string("{\"step\":") + jsonString(s.name()) + ",\"result\":" + jsonString(outcomeWord(s.outcome));
        out += std::string(",\"phase\":") + jsonString(s.phase());
        // The time of the part of the run that measured it, shared with the other steps of that part.
        for (const PhaseTime& p : r.phases)
            if (p.name == s.phase()) out += ",\"seconds\":" + jsonNumber(p.seconds);
        out += std::string(",\"summary\":") + jsonString(s.summary) + ",\"details\":[";
        for (size_t k = 0; k < s.details.size(); ++k) out += std::string(k ? "," : "") + jsonString(s.details[k]);
        out += "],\"figures\":{";
        // Figure names become keys, so they must differ within a step; noiseStep puts the channel
        // number in its names for that. Only the value is written, not the limit.
        for (size_t k = 0; k < s.figures.size(); ++k)
            out += std::string(k ? "," : "") + jsonString(s.figures[k].name) + ":" + jsonNumber(s.figures[k].value);
        out += "}}";
    }
    out += "],\"seconds\":{";
    for (size_t i = 0; i < r.phases.size(); ++i)
        out += std::string(i ? "," : "") + jsonString(r.phases[i].name) + ":" + jsonNumber(r.phases[i].seconds);
    // The total shares this object with the phases, so no phase may be called "total". The comma
    // is dropped when there are no phases.
    out += std::string(r.phases.empty() ? "" : ",") + "\"total\":" + jsonNumber(r.seconds) + "}";
    out += ",\"not_tested\":[";
    const std::vector<std::string> skipped = r.notTested();
    for (size_t i = 0; i < skipped.size(); ++i) out += std::string(i ? "," : "") + jsonString(skipped[i]);
    out += "],\"not_covered\":[";
    const std::vector<std::string> uncovered = CheckReport::notCovered();
    for (size_t i = 0; i < uncovered.size(); ++i) out += std::string(i ? "," : "") + jsonString(uncovered[i]);
    out += "],\"verdict\":";
    out += jsonString(verdictWord(r.verdict()));
    if (!r.error.empty()) out += std::string(",\"error\":") + jsonString(r.error);
    return out + "}\n";
}

} // namespace kx::check
