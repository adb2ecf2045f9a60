#include "check/writers/Report.h"

#include <cstdio>

#include "check/writers/Json.h"
#include "common/HexDisplay.h"

namespace kx::check {
namespace {

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string verdictLine(const CheckReport& r)
{
    if (!r.error.empty()) return std::string("verdict: ERROR: ") + r.error.english();
    const Verdict v = r.verdict();
    size_t failed = 0;
    for (const StepResult& s : r.steps) failed += s.outcome == Outcome::Fail ? 1 : 0;
    const std::vector<std::string> skipped = r.notTested();
    std::string line;
    if (v == Verdict::Error)
        line = "verdict: ERROR (the card was not judged: " + joined(r.notJudged()) + " not judged)";
    else if (v == Verdict::Pass)
        line = "verdict: PASS";
    else if (failed > 0)
        line = "verdict: FAIL (" + std::to_string(failed) + " of " + std::to_string(r.steps.size()) + " steps failed)";
    else // no step failed: the skips failed the run
        line = "verdict: FAIL (--require-all)";
    if (!skipped.empty()) line += ", not tested: " + joined(skipped);
    return line;
}

} // namespace

std::string reportHeadText(const CheckReport& r)
{
    const ReportHead& h = r.head;
    std::string out = h.program + ", backend " + h.backend + ", card " + std::to_string(h.cardNo);
    if (h.base) out += " at base " + hexDisplay(*h.base);
    out += ", host " + h.host + ", " + h.dateTime + "\n";
    const BoardIdentity& id = r.identity;
    if (!id.serial.empty() || !id.operatorName.empty() || !id.fixture.empty()) {
        std::string board;
        const auto add = [&board](const char* what, const std::string& v) {
            if (!v.empty()) board += std::string(board.empty() ? "" : ", ") + std::string(what) + " " + v;
        };
        add("serial", id.serial);
        add("operator", id.operatorName);
        add("fixture", id.fixture);
        out += "board: " + board + "\n";
    }
    out += "limits: \"" + r.limits.name + "\" version " + r.limits.version;
    out += r.limits.sha256.empty() ? std::string(" (built-in)") : ", " + r.limits.file + ", sha256 " + r.limits.sha256;
    return out + "\n";
}

std::string textReport(const CheckReport& r, bool verbose)
{
    std::string out;
    for (const StepResult& s : r.steps) {
        char head[64];
        std::snprintf(head, sizeof head, "%s %-12s ", outcomeWord(s.outcome), s.name());
        out += head;
        out += s.summary.english() + "\n";
        for (const Sentence& d : s.details)
            if (d != s.summary) out += std::string("       ") + d.english() + "\n";
    }
    if (verbose) {
        std::string times;
        for (const PhaseTime& p : r.phases) {
            char t[64];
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

std::string jsonReport(const CheckReport& r) { return jsonLine(jsonRunObject(r)); }

} // namespace kx::check
