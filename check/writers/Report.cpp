/*
 * Builds the report of a card run that a person reads, and passes the machine form on to the JSON
 * writer. The helpers put each line together as a Sentence, which can hold other sentences in its
 * places, and the language comes in only when in(language) renders the finished line.
 * reportHeadText gives the lines that stand above the steps, textReport the steps and the closing
 * verdict. Neither calls the other, and no state is kept between calls.
 */
#include "check/writers/Report.h"

#include <algorithm>
#include <cstdio>

#include "check/base/TextWrap.h"
#include "check/writers/Json.h"
#include "check/writers/ResultWords.h"
#include "common/HexDisplay.h"

namespace kx::check {
namespace {

std::string decimals2(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The cases are tried in order of weight: a step not judged comes before a pass or a failure, and
// the last case is left for a failed run without a failed step. With 2 failures in 9 steps and DA0
// left out it reads "verdict: FAIL (2 of 9 steps failed), not tested: DA0".
Sentence verdictSentence(const CheckReport& r)
{
    // A run that ended in an error returns here, so neither its steps nor the functions not tested
    // are named.
    if (!r.error.empty()) return Sentence(KX_TEXT("verdict: ERROR: {error}"), {{"error", r.error}});
    const Verdict v = r.verdict();
    size_t failed = 0;
    for (const StepResult& s : r.steps) failed += s.outcome == Outcome::Fail ? 1 : 0;
    Sentence line;
    if (v == Verdict::Error)
        line = Sentence(KX_TEXT("verdict: ERROR (the card was not judged: {functions} not judged)"),
                        {{"functions", listed(r.notJudgedWords())}});
    else if (v == Verdict::Pass)
        line = Sentence(KX_TEXT("verdict: PASS"));
    else if (failed > 0)
        line = Sentence(KX_TEXT("verdict: FAIL ({failed} of {steps} steps failed)"),
                        {{"failed", std::to_string(failed)}, {"steps", std::to_string(r.steps.size())}});
    else // no step failed: the skips failed the run
        line = Sentence(KX_TEXT("verdict: FAIL (--require-all)"));
    // The verdict so far becomes a place in the longer sentence. The right side is built in full
    // before line is overwritten, so it may use line itself.
    if (!r.notTested().empty())
        line = Sentence(KX_TEXT("{verdict}, not tested: {functions}"),
                        {{"verdict", line}, {"functions", listed(r.notTestedWords())}});
    return line;
}

// Names only the fields that are filled. The caller makes sure that there is at least one, or the
// line would be "board:" with nothing after it.
Sentence boardSentence(const BoardIdentity& id)
{
    std::vector<Sentence> parts;
    if (!id.serial.empty()) parts.emplace_back(KX_TEXT("serial {serial}"), std::vector<Sentence::Place>{{"serial", id.serial}});
    if (!id.operatorName.empty())
        parts.emplace_back(KX_TEXT("operator {operator}"), std::vector<Sentence::Place>{{"operator", id.operatorName}});
    if (!id.fixture.empty())
        parts.emplace_back(KX_TEXT("fixture {fixture}"), std::vector<Sentence::Place>{{"fixture", id.fixture}});
    return Sentence(KX_TEXT("board: {identity}"), {{"identity", Sentence::list(std::move(parts), kItemSeparator)}});
}

// The parts of the run by their names in the phases' list.
Sentence phaseSaid(const std::string& phase)
{
    if (phase == "lookup") return Sentence(KX_TEXT("lookup"));
    if (phase == "digital") return Sentence(KX_TEXT("digital"));
    if (phase == "walk") return Sentence(KX_TEXT("walk"));
    if (phase == "acquisition") return Sentence(KX_TEXT("acquisition"));
    // A phase without a text above still shows, under its raw name in every language.
    return Sentence::verbatim(phase);
}

Sentence timeSentence(const CheckReport& r)
{
    std::vector<Sentence> parts;
    for (const PhaseTime& p : r.phases)
        parts.emplace_back(KX_TEXT("{part} {seconds} s"),
                           std::vector<Sentence::Place>{{"part", phaseSaid(p.name)}, {"seconds", decimals2(p.seconds)}});
    // The total is the run's own time and not a sum of the parts, so the rounded parts need not
    // add up to it.
    return Sentence(KX_TEXT("time: {parts}; total {seconds} s"),
                    {{"parts", Sentence::list(std::move(parts), kItemSeparator)}, {"seconds", decimals2(r.seconds)}});
}

// The outcome column as wide as the widest of the common outcomes, so that
// the step names line up (NOT JUDGED, rarer, pushes its line on).
std::string outcomeColumn(Outcome o, Language language)
{
    // Measured as displayed and not in bytes, because a Chinese word in UTF-8 has more bytes than
    // columns.
    size_t width = 0;
    for (const Outcome common : {Outcome::Pass, Outcome::Fail, Outcome::Skip})
        width = std::max(width, displayWidth(outcomeShown(common, language)));
    std::string shown = outcomeShown(o, language);
    const size_t has = displayWidth(shown);
    // The test also guards the subtraction: both widths are unsigned, and a wider word would wrap
    // round to a huge count.
    if (has < width) shown.append(width - has, ' ');
    return shown;
}

} // namespace

std::string reportHeadText(const CheckReport& r, Language language)
{
    const ReportHead& h = r.head;
    const std::string card = std::to_string(h.cardNo);
    // Two whole sentences rather than one with an optional piece, so that each can be translated
    // as it stands. The base is read only where it is set.
    const Sentence head =
        h.base ? Sentence(KX_TEXT("{program}, backend {backend}, card {card} at base {base}, host {host}, {time}"),
                          {{"program", h.program}, {"backend", h.backend}, {"card", card},
                           {"base", hexDisplay(*h.base)}, {"host", h.host}, {"time", h.dateTime}})
               : Sentence(KX_TEXT("{program}, backend {backend}, card {card}, host {host}, {time}"),
                          {{"program", h.program}, {"backend", h.backend}, {"card", card}, {"host", h.host},
                           {"time", h.dateTime}});
    std::string out = head.in(language) + "\n";
    const BoardIdentity& id = r.identity;
    if (!id.serial.empty() || !id.operatorName.empty() || !id.fixture.empty())
        out += boardSentence(id).in(language) + "\n";
    // An empty SHA-256 marks the built-in limits, which have no file to name.
    const Sentence limits =
        r.limits.sha256.empty()
            ? Sentence(KX_TEXT("limits: \"{name}\" version {version} (built-in)"),
                       {{"name", r.limits.name}, {"version", r.limits.version}})
            : Sentence(KX_TEXT("limits: \"{name}\" version {version}, {file}, sha256 {sha256}"),
                       {{"name", r.limits.name}, {"version", r.limits.version}, {"file", r.limits.file},
                        {"sha256", r.limits.sha256}});
    return out + limits.in(language) + "\n";
}

std::string textReport(const CheckReport& r, Language language, bool verbose)
{
    std::string out;
    for (const StepResult& s : r.steps) {
        char name[32];
        // A name is padded to 12 characters between two blanks; one longer than 29 would be cut to
        // fit the buffer.
        std::snprintf(name, sizeof name, " %-12s ", s.name());
        out += outcomeColumn(s.outcome, language) + name + s.summary.in(language) + "\n";
        // A detail that equals the summary is skipped, as it already stands on the step's own
        // line.
        for (const Sentence& d : s.details)
            if (d != s.summary) out += "       " + d.in(language) + "\n";
    }
    if (verbose) out += timeSentence(r).in(language) + "\n";
    // Left out when the run has an error; the verdict line then gives the reason alone.
    if (r.error.empty())
        out += Sentence(KX_TEXT("not covered by the bench wiring: {what}"), {{"what", listed(CheckReport::notCoveredWords())}}).in(language) +
               "\n";
    return out + verdictSentence(r).in(language) + "\n";
}

std::string jsonReport(const CheckReport& r) { return jsonLine(jsonRunObject(r)); }

} // namespace kx::check
