/*
 * Turns the answers of the queries into tables and console text. For yield, pareto and trend, a
 * table function fills a TextTable, a notes function words what was left out or marked, and a text
 * function joins the two, with a sentence in place of a table without rows. History goes run by
 * run instead and indents a table of key figures under a run that has them. TextTable matches
 * cells to columns by position alone, so each table function must append its cells in the order,
 * and under the same conditions, in which it declared the columns.
 */
#include "results/ResultsText.h"

#include <cmath>
#include <cstdio>

#include "results/Sentence.h"
#include "results/Words.h"

namespace kx::results {
namespace {

using Align = TextTable::Align;

std::string count(int64_t n) { return std::to_string(n); }

std::string word(Language language, const Text& t) { return text(t, language); }

// Picks the heading of yield's first column, the one that holds the group. The return after the
// switch serves a value that matches no case, so that every path gives a valid reference.
const Text& groupHeading(GroupBy by)
{
    switch (by) {
    case GroupBy::Day: return kDay;
    case GroupBy::Week: return kWeek;
    case GroupBy::Fixture: return kFixture;
    case GroupBy::Operator: return kOperator;
    case GroupBy::Limits: return kLimits;
    case GroupBy::Backend: return kBackend;
    }
    return kDay;
}

// Puts words in place of an empty name, so that a run without a fixture or an operator doesn't
// leave a blank that reads like a broken line.
std::string given(const std::string& text, Language language) { return text.empty() ? word(language, kNotGiven) : text; }

// Either bound may be absent. With min 1.5 and max 2 it gives "1.5..2", with min alone ">= 1.5",
// with max alone "<= 2", and with neither an empty cell.
std::string limitText(const KeyFigure& f)
{
    if (f.min && f.max) return figure(*f.min) + ".." + figure(*f.max);
    if (f.min) return ">= " + figure(*f.min);
    if (f.max) return "<= " + figure(*f.max);
    return {};
}

// "50.0% (1/2)": the yield with the cards it is made of; "-" with none.
std::string yieldCell(int64_t passed, int64_t attempts)
{
    return attempts > 0 ? percent(passed, attempts) + " (" + count(passed) + "/" + count(attempts) + ")" : "-";
}

} // namespace

// Fills the "{n}" of kAttempt through sentence(), so that each language can put the number where
// its grammar wants it.
std::string attemptText(const std::optional<int64_t>& attempt, Language language)
{
    return attempt ? sentence(word(language, kAttempt), {{"n", count(*attempt)}}) : word(language, kNoAttempt);
}

std::string reportFilesText(const HistoryRun& run)
{
    std::string out;
    // The loop goes over pointers to avoid copying the names. The comma depends on what is already
    // in out, not on the position, so a missing HTML file leaves no leading ", ".
    for (const std::string* file : {&run.htmlFile, &run.jsonFile, &run.junitFile})
        if (!file->empty()) out += (out.empty() ? "" : ", ") + *file;
    return out;
}

std::string percent(int64_t part, int64_t whole)
{
    // Guards the division; a negative whole is treated like none.
    if (whole <= 0) return "-";
    char buf[32];
    // One decimal, rounded: 1 of 3 gives "33.3%", and 2999 of 3000 gives "100.0%", which is why
    // yieldCell prints the counts beside it.
    std::snprintf(buf, sizeof buf, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return buf;
}

std::string figure(double value)
{
    // An infinity or a NaN has no digits to trim, so it leaves here as "-".
    if (!std::isfinite(value)) return "-";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    std::string s = buf;
    // The four decimals guarantee a point, which stops the trimming: "100.0000" becomes "100." and
    // then "100", never "1". 2.5 goes through "2.5000" to "2.5".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    // A tiny negative value rounds to "-0.0000" and is trimmed to "-0"; the sign would mean
    // nothing to a reader.
    return s == "-0" ? "0" : s;
}

std::string groupName(GroupBy by, const std::string& group)
{
    return by == GroupBy::Week ? isoWeekName(group) : group;
}

TextTable yieldTable(const YieldAnswer& answer, GroupBy by, bool includeSim, Language language)
{
    TextTable t;
    t.column(word(language, groupHeading(by)));
    t.column(word(language, kRuns), Align::Right);
    if (includeSim) t.column(word(language, kSimRuns), Align::Right);
    t.column(word(language, kFirstPassYield), Align::Right);
    t.column(word(language, kFinalYield), Align::Right);
    // Shared by the groups' rows and the total, so that both keep to the same columns. A row with
    // simulated runs is marked "sim" for the HTML page.
    const auto add = [&](const YieldRow& r, const std::string& name) {
        std::vector<std::string> cells{name, count(r.runs)};
        if (includeSim) cells.push_back(count(r.simRuns));
        cells.push_back(yieldCell(r.firstPassed, r.firstAttempts));
        cells.push_back(yieldCell(r.finalPassed, r.finalAttempts));
        t.row(std::move(cells));
        if (r.simRuns > 0) t.markLastRow("sim");
    };
    // Days and weeks go through groupName; the other groups may be empty, and given() names those.
    for (const YieldRow& r : answer.rows)
        add(r, by == GroupBy::Day || by == GroupBy::Week ? groupName(by, r.group) : given(r.group, language));
    // No total without rows: a lone total would make empty() false, and yieldText would print a
    // table of zeros instead of kNoRuns. The second mark replaces a "sim" that add() may have set
    // on the total.
    if (!answer.rows.empty()) {
        add(answer.total, word(language, kTotal));
        t.markLastRow("total");
    }
    return t;
}

// The two notes are independent: one explains simulated runs that are counted in the rows, the
// other gives the number that were left out.
std::string yieldNotes(const YieldAnswer& answer, bool includeSim, Language language)
{
    std::string out;
    if (includeSim && answer.total.simRuns > 0)
        out += "* " + word(language, kSimMark) + ": " + word(language, kSimIncluded) + "\n";
    if (answer.simRunsLeftOut > 0) out += "* " + word(language, kSimLeftOut) + count(answer.simRunsLeftOut) + "\n";
    return out;
}

std::string yieldText(const YieldAnswer& answer, GroupBy by, bool includeSim, Language language)
{
    // The notes follow even when the table is empty, so a reader sees that there were simulated
    // runs which the answer left out.
    const TextTable t = yieldTable(answer, by, includeSim, language);
    return (t.empty() ? word(language, kNoRuns) + "\n" : t.text()) + yieldNotes(answer, includeSim, language);
}

TextTable figuresTable(const HistoryRun& run, Language language)
{
    TextTable t;
    t.column(word(language, kStep));
    t.column(word(language, kKeyFigures));
    t.column(word(language, kValue), Align::Right);
    // The column without a heading holds the unit, and " !" after it when the value is outside its
    // limits. The console shows a failure by that sign, as the "fail" mark serves html() alone.
    t.column("");
    t.column(word(language, kLimit));
    for (const KeyFigure& f : run.keyFigures) {
        t.row({f.step, f.key, figure(f.value), f.unit + (f.within() ? "" : " !"), limitText(f)});
        if (!f.within()) t.markLastRow("fail");
    }
    return t;
}

std::string historyText(const std::string& serial, const std::vector<HistoryRun>& runs, Language language)
{
    std::string out = word(language, kHistoryOf) + serial + "\n";
    if (runs.empty()) return out + word(language, kNoHistory) + "\n";
    for (const HistoryRun& r : runs) {
        // The leading newline sets each run apart from the title or from the run before it.
        out += "\n" + r.startedAt + "  " + r.verdict;
        out += "  " + attemptText(r.attempt, language);
        out += "  " + word(language, kBackend) + " " + r.backend;
        if (r.backend == "sim") out += "  ** " + word(language, kSimMark) + " **";
        out += "\n  " + word(language, kFixture) + " " + given(r.fixture, language) + ", " + word(language, kOperator) +
               " " + given(r.operatorName, language) + ", " + word(language, kLimits) + " " + r.limits + ", " + r.uuid +
               "\n";
        if (const std::string files = reportFilesText(r); !files.empty())
            out += "  " + word(language, kReports) + ": " + files + "\n";
        if (!r.error.empty()) out += "  " + word(language, kError) + ": " + r.error + "\n";
        for (const FailedStep& s : r.failedSteps) {
            out += "  " + s.outcome + " " + s.name + ": " + s.sentence;
            if (s.suspect == "bench") out += " (" + word(language, kSuspectBench) + ")";
            out += "\n";
        }
        // Without this, a run that has no key figures would still get the table's headings and
        // rule.
        if (r.keyFigures.empty()) continue;
        // The figures' table indented under its run.
        const std::string table = figuresTable(r, language).text();
        // Relies on text() ending each line with a newline. For "ab\ncd\n" it copies 0 to 2, then
        // 3 to 5, and stops at 6, the size. Without the last newline, find would give npos, end +
        // 1 would wrap to 0 and the loop would start over.
        for (size_t at = 0; at < table.size();) {
            const size_t end = table.find('\n', at);
            out += "    " + table.substr(at, end - at + 1);
            at = end + 1;
        }
    }
    return out;
}

TextTable paretoTable(const ParetoAnswer& answer, bool includeSim, Language language)
{
    // The sum must be known before the first row, since each share is taken of it. It covers the
    // failures in the answer's rows, not those left out.
    int64_t all = 0;
    for (const ParetoRow& r : answer.rows) all += r.failures;
    TextTable t;
    t.column(word(language, kStep));
    t.column(word(language, kFailures), Align::Right);
    if (includeSim) t.column(word(language, kSimRuns), Align::Right);
    t.column(word(language, kShare), Align::Right);
    t.column(word(language, kCumulative), Align::Right);
    t.column(word(language, kCards), Align::Right);
    t.column(word(language, kReason));
    int64_t running = 0;
    for (const ParetoRow& r : answer.rows) {
        // Adds up counts rather than rounded shares, so that rounding errors don't pile up.
        // Failures of 3 and 1 give shares of 75.0% and 25.0% and cumulative values of 75.0% and
        // 100.0%. The rows keep the answer's order, on which the cumulative column depends.
        running += r.failures;
        std::vector<std::string> cells{r.step, count(r.failures)};
        if (includeSim) cells.push_back(count(r.simFailures));
        for (const std::string& c : {percent(r.failures, all), percent(running, all), count(r.cards), r.example})
            cells.push_back(c);
        t.row(std::move(cells));
        if (r.simFailures > 0) t.markLastRow("sim");
    }
    return t;
}

std::string paretoNotes(const ParetoAnswer& answer, Language language)
{
    return answer.simLeftOut > 0 ? "* " + word(language, kSimFailuresLeftOut) + count(answer.simLeftOut) + "\n"
                                 : std::string();
}

std::string paretoText(const ParetoAnswer& answer, bool includeSim, Language language)
{
    const TextTable t = paretoTable(answer, includeSim, language);
    return (t.empty() ? word(language, kNoFailures) + "\n" : t.text()) + paretoNotes(answer, language);
}

// One row for each row of the answer; byFixture adds a column and must agree with how the answer
// was queried, or the days would repeat with nothing to tell them apart.
TextTable trendTable(const TrendAnswer& answer, bool byFixture, bool includeSim, Language language)
{
    TextTable t;
    t.column(word(language, kDay));
    if (byFixture) t.column(word(language, kFixture));
    t.column(word(language, kValues), Align::Right);
    if (includeSim) t.column(word(language, kSimRuns), Align::Right);
    t.column(word(language, kMean), Align::Right);
    t.column(word(language, kMin), Align::Right);
    t.column(word(language, kMax), Align::Right);
    for (const TrendRow& r : answer.rows) {
        std::vector<std::string> cells{r.day};
        if (byFixture) cells.push_back(given(r.fixture, language));
        cells.push_back(count(r.count));
        if (includeSim) cells.push_back(count(r.simCount));
        for (const std::string& c : {figure(r.mean), figure(r.min), figure(r.max)}) cells.push_back(c);
        t.row(std::move(cells));
        if (r.simCount > 0) t.markLastRow("sim");
    }
    return t;
}

std::string trendNotes(const TrendAnswer& answer, Language language)
{
    return answer.simLeftOut > 0 ? "* " + word(language, kSimValuesLeftOut) + count(answer.simLeftOut) + "\n"
                                 : std::string();
}

std::string trendText(const std::string& key, const TrendAnswer& answer, bool byFixture, bool includeSim,
                      Language language)
{
    const TextTable t = trendTable(answer, byFixture, includeSim, language);
    // The key is named before the table is tested, so that an answer without values still says
    // which key was asked for.
    return word(language, kTrendOf) + key + "\n" + (t.empty() ? word(language, kNoValues) + "\n" : t.text()) +
           trendNotes(answer, language);
}

} // namespace kx::results
