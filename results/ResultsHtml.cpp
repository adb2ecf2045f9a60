/*
 * Turns the answers to the yield, history, pareto and trend queries into complete HTML documents,
 * each returned as one string. A public function builds its body from a figure and a table, from
 * one section per run, or from a single sentence when there is nothing to show, then hands it to
 * page(), which adds the style, the head table and the heading. Plain text is joined first and
 * passed through esc() once as it enters the markup, while the SVG and the tables' html() go in as
 * they are. No state is kept between calls. The figures place groups, reasons and days by index,
 * so a name and its data must share one order.
 */
#include "results/ResultsHtml.h"

#include <algorithm>
#include <map>

#include "check/base/Escape.h"
#include "check/writers/HtmlStyle.h"
#include "check/writers/SvgPlot.h"
#include "results/ResultsText.h"
#include "results/Words.h"

namespace kx::results {
namespace {

using check::PlotRange;
using check::SvgPlot;

std::string esc(const std::string& s) { return check::xmlEscape(s); }
std::string word(Language language, const Text& t) { return text(t, language); }

// What the results page adds to the card report's style.
const char* pageStyle()
{
    // These rules follow check::htmlStyle() in the same style element, so at equal specificity
    // they win over it. The raw string matters: in an ordinary literal "\2731" would be read as
    // the octal escape \273 and a "1", while here the backslash reaches the style sheet, which
    // shows U+2731 as the mark of a simulated row or run. The mark is thus drawn by the style and
    // is not part of a cell's text. The classes fixture1 to fixture4 are the ones trendFigure
    // cycles through.
    return R"css(td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
table.results tr.total td { font-weight: bold; border-top: 1px solid #999; }
table.results tr.sim td:first-child::after { content: " \2731"; color: #8a5a00; }
table.results tr.fail td { color: #b3141b; font-weight: bold; }
.sim-note { color: #8a5a00; font-weight: bold; }
svg .line.final { stroke: #1b7a2e; stroke-dasharray: 5 3; }
svg .final-mark > * { fill: #fff; stroke: #1b7a2e; stroke-width: 1.6; }
svg .line.fixture1 { stroke: #b3141b; }
svg .line.fixture2 { stroke: #1b7a2e; }
svg .line.fixture3 { stroke: #6a3d9a; }
svg .line.fixture4 { stroke: #d26a00; }
svg .spread { fill: #d6dde8; stroke: none; }
svg .group-name { font-size: 9px; }
section.run { border-top: 1px solid #ccc; margin-top: 3mm; }
section.run.simulated h3::after { content: " \2731"; color: #8a5a00; }
h3 { font-size: 11pt; margin: 3mm 0 1mm; }
)css";
}

// The heading is plain text and is escaped here; the body is markup and is inserted unchanged, so
// a caller must have escaped whatever it put into it.
std::string page(Language language, const PageHead& head, const std::string& heading, const std::string& body)
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"";
    out += language == Language::English ? "en" : "zh-CN";
    out += "\"><head><meta charset=\"utf-8\"><title>" + esc(word(language, kPageTitle) + ": " + head.query) +
           "</title><style>" + std::string(check::htmlStyle()) + pageStyle() + "</style></head><body>";
    out += "<h1>" + esc(word(language, kPageTitle)) + "</h1>";
    out += "<table class=\"head\"><tbody>";
    out += "<tr><th>" + esc(word(language, kStore)) + "</th><td>" + esc(head.store) + "</td></tr>";
    out += "<tr><th>kx4160-results</th><td>" + esc(head.query) + "</td></tr>";
    // With both ends empty the whole period is named in words; one open end shows as an ellipsis,
    // so a since of 2027-01-04 without an until reads "2027-01-04 – …".
    std::string period = head.period.since.empty() && head.period.until.empty()
                             ? word(language, kWhole)
                             : (head.period.since.empty() ? "…" : head.period.since) + " – " +
                                   (head.period.until.empty() ? "…" : head.period.until);
    out += "<tr><th>" + esc(word(language, kPeriod)) + "</th><td>" + esc(period) + "</td></tr>";
    out += "</tbody></table>";
    out += "<h2>" + esc(heading) + "</h2>" + body;
    return out + "</body></html>\n";
}

// Makes one paragraph per line of the text. An empty text gives no markup at all, so that callers
// can append the result without asking.
std::string notes(const std::string& text)
{
    if (text.empty()) return {};
    std::string out;
    for (size_t at = 0; at < text.size();) {
        // On the last line find() gives npos, and substr() cuts the huge length down to what is
        // left. A newline at the very end sets `at` to the size and ends the loop, so it adds no
        // empty paragraph.
        const size_t end = text.find('\n', at);
        out += "<p class=\"sim-note\">" + esc(text.substr(at, end - at)) + "</p>";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// At most about `most` of the groups' names under the plot, evenly apart,
// so that a month of days stays readable.
void groupNames(SvgPlot& plot, const std::vector<std::string>& names, double y, size_t most = 8)
{
    // The count divided by `most`, rounded up: 31 days with most 8 give (31 + 7) / 8 = 4, so the
    // names at 0, 4, ... 28 are written, eight in all. `most` must be at least 1, being the
    // divisor. A name's x is its index, so the names must stand in the order of the plotted
    // positions.
    const size_t every = std::max<size_t>(1, (names.size() + most - 1) / most);
    for (size_t i = 0; i < names.size(); i += every)
        plot.label({static_cast<double>(i), y}, names[i], "group-name");
}

// The SVG is taken as finished markup, the caption as plain text.
std::string figureOf(const std::string& svg, const std::string& caption)
{
    return "<figure>" + svg + "<figcaption>" + esc(caption) + "</figcaption></figure>";
}

// Draws both yields in percent over the groups, each at its row's index, so that the two lines and
// the names below share one scale.
std::string yieldFigure(const YieldAnswer& answer, GroupBy by, Language language)
{
    std::vector<check::PlotPoint> first;
    std::vector<check::PlotPoint> final;
    std::vector<std::string> names;
    for (size_t i = 0; i < answer.rows.size(); ++i) {
        const YieldRow& r = answer.rows[i];
        const double x = static_cast<double>(i);
        // A group may have first attempts and no final ones, or the reverse, when its cards were
        // tested again in another group. Such a yield has no value, so its point is left out,
        // which also avoids a division by zero, and the line joins the neighbouring points.
        if (r.firstAttempts > 0)
            first.emplace_back(x, 100.0 * static_cast<double>(r.firstPassed) / static_cast<double>(r.firstAttempts));
        if (r.finalAttempts > 0)
            final.emplace_back(x, 100.0 * static_cast<double>(r.finalPassed) / static_cast<double>(r.finalAttempts));
        names.push_back(groupName(by, r.group));
    }
    // The size becomes a double before 1 is taken off, so it cannot wrap around. One row would
    // give a last index of 0; raising it to 1 keeps the axis at least two positions wide, from
    // -0.5 to 1.5.
    const double last = std::max<double>(1.0, static_cast<double>(answer.rows.size()) - 1.0);
    // The scale ends at 105 rather than 100 to leave room above a point at 100 %.
    SvgPlot plot(680, 260, {-0.5, last + 0.5}, {0.0, 105.0});
    plot.yAxis("%");
    plot.polyline(first, "line");
    plot.polyline(final, "line final");
    // The final yield's points told from the first-pass ones by their shape;
    // drawn first, so that a day without retests, where the two are equal,
    // shows the first-pass dot inside the diamond rather than under it.
    for (const auto& p : final)
        plot.mark(p, check::MarkShape::Diamond, "final-mark", check::svgNumber(p.second, 1) + "%");
    for (const auto& p : first) plot.point(p, false, check::svgNumber(p.second, 1) + "%");
    groupNames(plot, names, 0.0);
    return figureOf(plot.svg(word(language, kYieldHeading)),
                    word(language, kFirstPassYield) + " — ●, " + word(language, kFinalYield) + " - - - ◇");
}

// Draws a bar for each of the first twelve reasons. The answer comes most frequent first, so these
// are the leading ones; the table below the figure is given the whole answer.
std::string paretoFigure(const ParetoAnswer& answer, Language language)
{
    // Starting at 1 keeps the y range from being empty even if no row counts a failure.
    int64_t most = 1;
    for (const ParetoRow& r : answer.rows) most = std::max(most, r.failures);
    const size_t shown = std::min<size_t>(answer.rows.size(), 12);
    // Room for six bars at least, so that one reason is no wall.
    SvgPlot plot(680, 260, {-0.5, static_cast<double>(std::max<size_t>(shown, 6)) - 0.5},
                 {0.0, static_cast<double>(most) * 1.1});
    plot.yAxis(word(language, kFailures));
    std::vector<std::string> names;
    for (size_t i = 0; i < shown; ++i) {
        const double x = static_cast<double>(i);
        // Bars 0.7 wide around whole positions leave a gap of 0.3 between neighbours.
        plot.box({x - 0.35, x + 0.35}, {0.0, static_cast<double>(answer.rows[i].failures)}, "bar");
        names.push_back(answer.rows[i].step);
    }
    // The 12 here matches the cap on `shown`: with at most twelve names the step is 1 and every
    // bar gets its name. Raising only the cap would drop names.
    groupNames(plot, names, 0.0, 12);
    return figureOf(plot.svg(word(language, kParetoHeading)), word(language, kParetoHeading));
}

// Draws the daily means, as one line over min-to-max boxes or, by fixture, as one line per
// fixture. The x positions come from the distinct days, so fixtures measured on the same day stand
// above each other.
std::string trendFigure(const std::string& key, const TrendAnswer& answer, bool byFixture, Language language)
{
    std::vector<std::string> days;
    // Grouped by fixture, a day recurs once for each fixture measured on it, so repeats are
    // dropped here.
    for (const TrendRow& r : answer.rows)
        if (std::find(days.begin(), days.end(), r.day) == days.end()) days.push_back(r.day);
    // dayIndex searches by halves and needs this order; as "YYYY-MM-DD" text, the days sort in
    // time.
    std::sort(days.begin(), days.end());
    // Every row's day is in `days`, so the search finds the day itself. Days without values take
    // no room: 2027-01-04 and 2027-01-08 with nothing between them lie at 0 and 1.
    const auto dayIndex = [&](const std::string& d) {
        return static_cast<double>(std::lower_bound(days.begin(), days.end(), d) - days.begin());
    };
    std::vector<double> values;
    // The range is taken from the minima and maxima even by fixture, where only the means are
    // drawn.
    for (const TrendRow& r : answer.rows) {
        values.push_back(r.min);
        values.push_back(r.max);
    }
    const double last = std::max<double>(1.0, static_cast<double>(days.size()) - 1.0);
    const PlotRange range = check::rangeAround(values);
    SvgPlot plot(680, 260, {-0.5, last + 0.5}, range);
    plot.yAxis(key);
    std::map<std::string, std::vector<check::PlotPoint>> lines;
    for (const TrendRow& r : answer.rows) {
        const double x = dayIndex(r.day);
        // Boxes only without fixtures: those of several fixtures on one day would cover each
        // other.
        if (!byFixture) plot.box({x - 0.3, x + 0.3}, {r.min, r.max}, "spread");
        // Without fixtures all rows share the empty key and so make one line. The points keep the
        // rows' order, which is by day, so a line runs from left to right.
        lines[byFixture ? r.fixture : std::string()].emplace_back(x, r.mean);
    }
    int n = 0;
    std::string caption = word(language, kMean);
    if (!byFixture) caption += "; " + word(language, kMin) + " – " + word(language, kMax);
    for (const auto& [fixture, points] : lines) {
        // Appended, not summed with a literal first: GCC 12 at -O3 warns
        // falsely (-Wrestrict) about operator+ of a literal and a string.
        std::string cls = "line";
        // The first line keeps the plain style; the next four take fixture1 to fixture4, and then
        // the classes repeat: n = 5 gives 1 + 4 % 4 = 1, fixture1 again.
        if (n > 0) cls.append(" fixture").append(std::to_string(1 + (n - 1) % 4));
        plot.polyline(points, cls);
        for (const auto& p : points) plot.point(p, false, fixture + " " + check::svgNumber(p.second, 4));
        if (byFixture) caption += (n == 0 ? ": " : ", ") + (fixture.empty() ? word(language, kNotGiven) : fixture);
        ++n;
    }
    // The names sit at the lower end of the value range, which need not be 0 as it is in the other
    // figures.
    groupNames(plot, days, range.lo, 8);
    return figureOf(plot.svg(word(language, kTrendOf) + key), caption);
}

} // namespace

std::string yieldPage(const PageHead& head, const YieldAnswer& answer, GroupBy by, Language language)
{
    const TextTable t = yieldTable(answer, by, head.includeSim, language);
    std::string body = answer.rows.empty() ? "<p>" + esc(word(language, kNoRuns)) + "</p>" : yieldFigure(answer, by, language) + t.html("results");
    // The notes are added outside the choice above, so an answer without rows can still carry
    // them.
    return page(language, head, word(language, kYieldHeading), body + notes(yieldNotes(answer, head.includeSim, language)));
}

// Writes one section per run in the order given, and leaves out the paragraphs and lists for which
// a run has nothing.
std::string historyPage(const PageHead& head, const std::string& serial, const std::vector<HistoryRun>& runs,
                        Language language)
{
    std::string body;
    if (runs.empty()) body = "<p>" + esc(word(language, kNoHistory)) + "</p>";
    for (const HistoryRun& r : runs) {
        // The backend's name alone decides this; it sets both the section's class, which puts the
        // mark after the heading, and the note in words below.
        const bool sim = r.backend == "sim";
        body += std::string("<section class=\"run") + (sim ? " simulated" : "") + "\"><h3>" +
                esc(r.startedAt + "  " + r.verdict) + "</h3><p>";
        body += esc(attemptText(r.attempt, language) +
                    ", " + word(language, kBackend) + " " + r.backend + ", " + word(language, kFixture) + " " + r.fixture +
                    ", " + word(language, kOperator) + " " + r.operatorName + ", " + word(language, kLimits) + " " +
                    r.limits + ", " + r.uuid);
        body += "</p>";
        if (sim) body += "<p class=\"sim-note\">" + esc(word(language, kSimMark)) + "</p>";
        if (const std::string files = reportFilesText(r); !files.empty())
            body += "<p class=\"files\">" + esc(word(language, kReports) + ": " + files) + "</p>";
        if (!r.error.empty()) body += "<p class=\"why\">" + esc(word(language, kError) + ": " + r.error) + "</p>";
        if (!r.failedSteps.empty()) {
            body += "<ul class=\"failures\">";
            // Only a suspected bench is pointed out; a suspect of "card" or none leaves the
            // sentence as it is.
            for (const FailedStep& s : r.failedSteps)
                body += "<li>" + esc(s.outcome + " " + s.name + ": " + s.sentence +
                                     (s.suspect == "bench" ? " (" + word(language, kSuspectBench) + ")" : "")) +
                        "</li>";
            body += "</ul>";
        }
        if (!r.keyFigures.empty()) body += figuresTable(r, language).html("results");
        body += "</section>";
    }
    return page(language, head, word(language, kHistoryOf) + serial, body);
}

std::string paretoPage(const PageHead& head, const ParetoAnswer& answer, Language language)
{
    std::string body = answer.rows.empty() ? "<p>" + esc(word(language, kNoFailures)) + "</p>"
                                           : paretoFigure(answer, language) +
                                                 paretoTable(answer, head.includeSim, language).html("results");
    return page(language, head, word(language, kParetoHeading), body + notes(paretoNotes(answer, language)));
}

std::string trendPage(const PageHead& head, const std::string& key, const TrendAnswer& answer, bool byFixture,
                      Language language)
{
    std::string body = answer.rows.empty() ? "<p>" + esc(word(language, kNoValues)) + "</p>"
                                           : trendFigure(key, answer, byFixture, language) +
                                                 trendTable(answer, byFixture, head.includeSim, language).html("results");
    return page(language, head, word(language, kTrendOf) + key, body + notes(trendNotes(answer, language)));
}

} // namespace kx::results
