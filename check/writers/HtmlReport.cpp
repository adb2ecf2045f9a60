/*
 * Builds the whole report page as one string. htmlReport writes the head, the verdict, the table
 * of who, what and where, the table of steps, the figures, and last the machine's JSON in a script
 * element. hasFigure decides both which steps are linked in the table and which get a figure, so
 * each link has its target. Texts from the run are escaped where they are put into markup, while
 * the helpers that return markup are added as they are.
 */
#include "check/writers/HtmlReport.h"

#include "check/base/Escape.h"
#include "check/writers/HtmlFigures.h"
#include "check/writers/HtmlStyle.h"
#include "check/writers/HtmlText.h"
#include "check/writers/ResultWords.h"
#include "check/writers/SvgPlot.h"
#include "common/HexDisplay.h"

namespace kx::check {
namespace {

constexpr Text kTitle = KX_TEXT("KX4160 card test report");
constexpr Text kSerial = KX_TEXT("Serial");
constexpr Text kOperator = KX_TEXT("Operator");
constexpr Text kFixture = KX_TEXT("Fixture");
constexpr Text kProgram = KX_TEXT("Program");
constexpr Text kBackend = KX_TEXT("Backend");
constexpr Text kCard = KX_TEXT("Card");
constexpr Text kHost = KX_TEXT("Host");
constexpr Text kDateTime = KX_TEXT("Date and time");
constexpr Text kLimits = KX_TEXT("Limits");
constexpr Text kNotGiven = KX_TEXT("not given");
constexpr Text kStepsHeading = KX_TEXT("Steps");
constexpr Text kStep = KX_TEXT("Step");
constexpr Text kResult = KX_TEXT("Result");
constexpr Text kFigureJudged = KX_TEXT("Figure judged");
constexpr Text kLimit = KX_TEXT("Limit");
constexpr Text kTime = KX_TEXT("Time");
constexpr Text kFigures = KX_TEXT("Figures");
constexpr Text kNoSteps = KX_TEXT("No step was run.");
constexpr Text kFailedSteps = KX_TEXT("failed: {steps}");
constexpr Text kNotTested = KX_TEXT("not tested: {functions}");
constexpr Text kNotJudged = KX_TEXT("the card was not judged: {functions}");
constexpr Text kError = KX_TEXT("the check could not run: {error}");
constexpr Text kWhySeparator = KX_TEXT("; ");
constexpr Text kVerdictPass = KX_TEXT("PASS");
constexpr Text kVerdictFail = KX_TEXT("FAIL");
constexpr Text kVerdictNotJudged = KX_TEXT("not judged");
constexpr Text kVerdictError = KX_TEXT("ERROR");

std::string esc(const std::string& s) { return xmlEscape(s); }

std::string row(const Text& name, const std::string& value, Language language)
{
    // The value is escaped here, so callers pass plain text. The name is one of the page's own
    // texts and goes in unescaped.
    return "<tr><th>" + std::string(text(name, language)) + "</th><td>" + esc(value) + "</td></tr>";
}

// The verdict in the machine's word (what a station greps for), with the
// page language's word and why under it.
std::string verdictBlock(const CheckReport& run, Language language)
{
    const std::string word = verdictWord(run.verdict());
    // The word ERROR stands for two cases. With an error text the check could not run; without one
    // it ran but the card was not judged, and the block then says so in its own words.
    const bool unjudged = word == "ERROR" && run.error.empty();
    const char* cls = word == "PASS" ? "pass" : word == "FAIL" ? "fail" : "error";
    const Text& said = word == "PASS" ? kVerdictPass : word == "FAIL" ? kVerdictFail : unjudged ? kVerdictNotJudged : kVerdictError;
    // At most one of the first three reasons applies, an error text before the others. The
    // functions not tested are added after it under any verdict.
    std::vector<Sentence> why;
    if (!run.error.empty()) why.emplace_back(kError, std::vector<Sentence::Place>{{"error", run.error}});
    else if (unjudged)
        why.emplace_back(kNotJudged, std::vector<Sentence::Place>{{"functions", listed(run.notJudgedWords())}});
    else if (word == "FAIL")
        why.emplace_back(kFailedSteps, std::vector<Sentence::Place>{{"steps", stepNames(run.failedSteps())}});
    const bool skipped = !run.notTested().empty();
    const Sentence notTested(kNotTested, {{"functions", listed(run.notTestedWords())}});
    if (skipped) why.push_back(notTested);
    // An unjudged card keeps the "error" class and so its styling, but the word shown is NOT
    // JUDGED instead of ERROR.
    std::string out = "<div class=\"verdict " + std::string(cls) + "\" id=\"verdict\"><span class=\"word\">" +
                      (unjudged ? std::string("NOT JUDGED") : word) + "</span>";
    // On an English page the second word would only repeat the first, so it is left out there
    // unless the card was not judged.
    if (language != Language::English || unjudged) out += " <span class=\"said\">" + std::string(text(said, language)) + "</span>";
    // A PASS with functions left out says so beside the word itself, so that it cannot be read as
    // a full pass. The line below names them too.
    if (skipped && word == "PASS") out += "<span class=\"word\">, " + esc(notTested.in(language)) + "</span>";
    out += "</div>";
    // notTested was copied into the list, so moving the list away here leaves it whole.
    if (!why.empty()) out += "<p class=\"why\">" + esc(Sentence::list(std::move(why), kWhySeparator).in(language)) + "</p>";
    return out;
}

std::string headTable(const CheckReport& run, Language language)
{
    const ReportHead& h = run.head;
    // An empty identity field is written as "not given" rather than as a blank cell. Only the
    // three identity rows go through this.
    const auto given = [language](const std::string& v) { return v.empty() ? std::string(text(kNotGiven, language)) : v; };
    const std::string number = std::to_string(h.cardNo);
    // The base is optional; without it the cell is just the card's number.
    const std::string card =
        h.base ? Sentence(KX_TEXT("{number}, base {base}"), {{"number", number}, {"base", hexDisplay(*h.base)}}).in(language)
               : number;
    // An empty SHA-256 marks the built-in limits, which have no file to name. Otherwise the file
    // and its hash are given, which ties the report to the exact limits used.
    const Sentence limits =
        run.limits.sha256.empty()
            ? Sentence(KX_TEXT("\"{name}\" version {version} (built in)"),
                       {{"name", run.limits.name}, {"version", run.limits.version}})
            : Sentence(KX_TEXT("\"{name}\" version {version}, {file}, SHA-256 {sha256}"),
                       {{"name", run.limits.name}, {"version", run.limits.version}, {"file", run.limits.file},
                        {"sha256", run.limits.sha256}});
    std::string out = "<table class=\"head\"><tbody>";
    out += row(kSerial, given(run.identity.serial), language);
    out += row(kOperator, given(run.identity.operatorName), language);
    out += row(kFixture, given(run.identity.fixture), language);
    out += row(kProgram, h.program, language);
    out += row(kBackend, h.backend, language);
    out += row(kCard, card, language);
    out += row(kHost, h.host, language);
    out += row(kDateTime, h.dateTime, language);
    out += row(kLimits, limits.in(language), language);
    return out + "</tbody></table>";
}

// The value that decided the step: the first outside its limits, else the
// first held between two limits (the D/A's worst level error, the counter's
// frequency error), else the first with a limit.
const Measurement* judgedFigure(const StepResult& s)
{
    // Three passes, because the kind of value counts before its place in the list. If the first
    // value has only a maximum, the second has both limits and the third is outside its own, the
    // third is returned; were it inside, the second would be. The pointer is into the step's
    // measurements, and is null when no value has a limit and none is outside.
    for (const Measurement& m : s.measurements)
        if (!m.within()) return &m;
    for (const Measurement& m : s.measurements)
        if (m.min && m.max) return &m;
    for (const Measurement& m : s.measurements)
        if (m.min || m.max) return &m;
    return nullptr;
}

std::string stepsTable(const CheckReport& run, Language language)
{
    if (run.steps.empty()) return "<p>" + std::string(text(kNoSteps, language)) + "</p>";
    std::string out = "<table class=\"steps\"><thead><tr><th>" + std::string(text(kStep, language)) + "</th><th>" +
                      text(kResult, language) + "</th><th>" + text(kFigureJudged, language) + "</th><th>" +
                      text(kLimit, language) + "</th><th>" + text(kTime, language) + "</th></tr></thead><tbody>";
    for (const StepResult& s : run.steps) {
        const Measurement* m = judgedFigure(s);
        const std::string word = outcomeWord(s.outcome);
        std::string cls = word == "NOT JUDGED" ? "notjudged" : word == "PASS" ? "pass" : word == "SKIP" ? "skip" : "fail";
        // Linked only if stepFigure will be called for the step, by the same test as in
        // htmlReport.
        std::string anchor = hasFigure(s) ? "<a href=\"#figure-" + esc(s.name()) + "\">" + esc(s.name()) + "</a>" : esc(s.name());
        out += "<tr class=\"" + cls + "\"><td>" + anchor + "</td><td class=\"result\">" +
               esc(outcomeShown(s.outcome, language)) + "</td><td>";
        // A step can fail on what no single value shows (a fault of the
        // driver's calls): its first failure line says it.
        const bool failedElsewhere = s.outcome != Outcome::Pass && (!m || m->within()) && !s.details.empty();
        // Dropping the figure also empties the limit cell, so a failed step does not show a value
        // that was within its limits as if that had decided it. If such a step has no failure
        // line, the value stays.
        if (failedElsewhere) m = nullptr;
        // figureHtml returns markup and is not escaped again; the sentence is plain text and is. A
        // step with neither a figure nor a failure to show gives its summary.
        out += m ? figureHtml(m->name, language) + " = " + svgNumber(m->value, 4)
                 : esc((failedElsewhere ? s.details.front() : s.summary).in(language));
        out += "</td><td>" + (m ? esc(limitRange(*m)) : std::string()) + "</td><td>" + svgNumber(run.stepSeconds(s), 3) +
               " s</td></tr>";
    }
    return out + "</tbody></table>";
}

} // namespace

std::string jsonForScriptElement(const std::string& json)
{
    std::string out;
    out.reserve(json.size());
    for (const char c : json) {
        // A script element's content is not decoded as HTML, so entities such as &lt; would reach
        // the JSON reader unchanged. JSON's own escapes are read back as the same characters.
        // These three occur in JSON only inside strings, where such escapes are allowed. Without
        // this, a "</script>" in, say, the operator's name would end the element early.
        if (c == '<') out += "\\u003c";
        else if (c == '>') out += "\\u003e";
        else if (c == '&') out += "\\u0026";
        else out += c;
    }
    return out;
}

std::string htmlReport(const CheckReport& run, Language language)
{
    // The page's title begins with the serial, or with the card's number when no serial was given.
    const std::string board = run.identity.serial.empty()
                                  ? Sentence(KX_TEXT("card {card}"), {{"card", std::to_string(run.head.cardNo)}}).in(language)
                                  : run.identity.serial;
    std::string out = "<!DOCTYPE html>\n<html lang=\"";
    // Any language but English is declared as zh-CN, so a third language would need its own code
    // here.
    out += language == Language::English ? "en" : "zh-CN";
    out += "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + esc(board) + " — " + verdictWord(run.verdict()) + " — kx4160-check</title>\n";
    // The style is written into the page, so the saved report needs no stylesheet beside it.
    out += "<style>\n" + std::string(htmlStyle()) + "</style>\n</head>\n<body>\n<header>\n<h1>";
    out += text(kTitle, language);
    out += "</h1>\n" + verdictBlock(run, language) + "\n" + headTable(run, language) + "\n</header>\n";
    out += "<section class=\"steps\"><h2>" + std::string(text(kStepsHeading, language)) + "</h2>\n" + stepsTable(run, language) + "\n</section>\n";
    // Collected first, so that the section and its heading are left out when no step has a figure.
    std::string figures;
    for (const StepResult& s : run.steps)
        if (hasFigure(s)) figures += stepFigure(s, language) + "\n";
    if (!figures.empty())
        out += "<section class=\"figures\"><h2>" + std::string(text(kFigures, language)) + "</h2>\n" + figures + "</section>\n";
    // Made from the same run as the tables above, so page and data agree. The language is not
    // passed on, and a program reading it finds it by the element's id.
    out += "<script type=\"application/json\" id=\"kx4160-check-data\">" + jsonForScriptElement(jsonFileReport(run)) +
           "</script>\n</body>\n</html>\n";
    return out;
}

} // namespace kx::check
