/*
 * Writes the answers to the yield, history, pareto and trend queries as JSON objects for other
 * programs. Each public function repeats the query's name and its arguments beside the rows, so
 * that an output can be read without the command that made it. Rows are built as separate objects,
 * moved into an array and attached to the outer object, which check::jsonLine turns into the
 * returned string. The small helpers decide where null stands for a value that was not given or
 * cannot be computed.
 */
#include "results/ResultsJson.h"

#include "check/writers/Json.h"

namespace kx::results {
namespace {

using check::Json;
using check::jsonNumber;
using check::jsonText;

// Null tells a reader that nothing was recorded, which an empty string would leave open. Members
// that use jsonText directly keep an empty string as one.
Json textOrNull(const std::string& s) { return s.empty() ? Json(nullptr) : jsonText(s); }

Json optionalNumber(const std::optional<double>& v) { return v ? jsonNumber(*v) : Json(nullptr); }

// A fraction, not a percentage: 48 of 50 gives 0.96. Without the casts the integer division would
// give 0 for it. When nothing was counted the result is null, so that a group without attempts is
// not taken for one with a yield of 0.
Json ratio(int64_t part, int64_t whole)
{
    return whole > 0 ? jsonNumber(static_cast<double>(part) / static_cast<double>(whole)) : Json(nullptr);
}

// An open end of the period is null; the object always has both members.
Json periodObject(const Period& p)
{
    Json o = Json::object();
    o["since"] = textOrNull(p.since);
    o["until"] = textOrNull(p.until);
    return o;
}

// Used for the groups and for the total alike, so that both have the same members.
Json yieldRow(const YieldRow& r)
{
    Json o = Json::object();
    o["runs"] = r.runs;
    o["sim_runs"] = r.simRuns;
    o["first_attempts"] = r.firstAttempts;
    o["first_passed"] = r.firstPassed;
    o["first_pass_yield"] = ratio(r.firstPassed, r.firstAttempts);
    o["final_attempts"] = r.finalAttempts;
    o["final_passed"] = r.finalPassed;
    o["final_yield"] = ratio(r.finalPassed, r.finalAttempts);
    return o;
}

} // namespace

// The names are those --by accepts, so the "by" of an answer can be given back on the command
// line.
const char* groupByName(GroupBy by)
{
    switch (by) {
    case GroupBy::Day: return "day";
    case GroupBy::Week: return "week";
    case GroupBy::Fixture: return "fixture";
    case GroupBy::Operator: return "operator";
    case GroupBy::Limits: return "limits";
    case GroupBy::Backend: return "backend";
    }
    // Reached only by a value that is none of the enumerators; without it the function would end
    // with no return value.
    return "day";
}

std::string yieldJson(const YieldAnswer& answer, GroupBy by, const Period& period, bool includeSim)
{
    Json o = Json::object();
    o["query"] = "yield";
    o["by"] = groupByName(by);
    o["period"] = periodObject(period);
    o["include_sim"] = includeSim;
    o["sim_runs_left_out"] = answer.simRunsLeftOut;
    Json rows = Json::array();
    for (const YieldRow& r : answer.rows) {
        Json row = Json::object();
        row["group"] = jsonText(r.group);
        // By week, the group is the Monday's date, and the ISO name is added beside it:
        // "2027-01-04" gets "2027-W01".
        if (by == GroupBy::Week) row["week"] = isoWeekName(r.group);
        // Merges the counts into the row itself, so they stand next to "group" and not in an
        // object of their own. A new member of yieldRow must therefore not be called "group" or
        // "week".
        row.update(yieldRow(r));
        rows.push_back(std::move(row));
    }
    o["groups"] = std::move(rows);
    o["total"] = yieldRow(answer.total);
    return check::jsonLine(o);
}

// Runs keep the order of the answer. Each has all its members, with null or an empty array where
// there is nothing, so a reader need not test whether a member exists.
std::string historyJson(const std::string& serial, const std::vector<HistoryRun>& runs)
{
    Json o = Json::object();
    o["query"] = "history";
    o["serial"] = jsonText(serial);
    Json list = Json::array();
    for (const HistoryRun& r : runs) {
        Json run = Json::object();
        run["uuid"] = r.uuid;
        run["started_at"] = jsonText(r.startedAt);
        run["verdict"] = r.verdict;
        run["backend"] = jsonText(r.backend);
        run["simulated"] = r.backend == "sim";
        // Null marks a run that is no attempt of the card, which a number such as 0 would hide.
        run["attempt"] = r.attempt ? Json(*r.attempt) : Json(nullptr);
        run["fixture"] = textOrNull(r.fixture);
        run["operator"] = textOrNull(r.operatorName);
        run["limits"] = jsonText(r.limits);
        run["error"] = textOrNull(r.error);
        Json files = Json::object();
        files["html"] = textOrNull(r.htmlFile);
        files["json"] = textOrNull(r.jsonFile);
        files["junit"] = textOrNull(r.junitFile);
        run["report_files"] = std::move(files);
        Json failed = Json::array();
        for (const FailedStep& s : r.failedSteps) {
            Json step = Json::object();
            step["name"] = jsonText(s.name);
            step["outcome"] = s.outcome;
            step["sentence"] = jsonText(s.sentence);
            step["suspect"] = textOrNull(s.suspect);
            failed.push_back(std::move(step));
        }
        run["failed_steps"] = std::move(failed);
        Json figures = Json::array();
        for (const KeyFigure& f : r.keyFigures) {
            Json m = Json::object();
            m["step"] = jsonText(f.step);
            m["key"] = jsonText(f.key);
            m["value"] = jsonNumber(f.value);
            m["unit"] = textOrNull(f.unit);
            m["min"] = optionalNumber(f.min);
            m["max"] = optionalNumber(f.max);
            // A missing limit counts as kept: 5.1 with a min of 4.75 and a null max is within. A
            // reader thus need not repeat the comparison.
            m["within"] = f.within();
            figures.push_back(std::move(m));
        }
        run["key_figures"] = std::move(figures);
        list.push_back(std::move(run));
    }
    o["runs"] = std::move(list);
    return check::jsonLine(o);
}

// "failures" includes "sim_failures": 7 with 2 simulated leaves 5 on real cards. Those not counted
// at all appear only in "sim_failures_left_out".
std::string paretoJson(const ParetoAnswer& answer, const Period& period, bool includeSim)
{
    Json o = Json::object();
    o["query"] = "pareto";
    o["period"] = periodObject(period);
    o["include_sim"] = includeSim;
    o["sim_failures_left_out"] = answer.simLeftOut;
    Json rows = Json::array();
    for (const ParetoRow& r : answer.rows) {
        Json row = Json::object();
        row["step"] = jsonText(r.step);
        row["format"] = jsonText(r.format);
        row["example"] = jsonText(r.example);
        row["failures"] = r.failures;
        row["sim_failures"] = r.simFailures;
        row["cards"] = r.cards;
        rows.push_back(std::move(row));
    }
    o["reasons"] = std::move(rows);
    return check::jsonLine(o);
}

std::string trendJson(const std::string& key, const TrendAnswer& answer, bool byFixture, const Period& period,
                      bool includeSim)
{
    Json o = Json::object();
    o["query"] = "trend";
    o["key"] = jsonText(key);
    o["by"] = byFixture ? "fixture" : "day";
    o["period"] = periodObject(period);
    o["include_sim"] = includeSim;
    o["sim_values_left_out"] = answer.simLeftOut;
    Json rows = Json::array();
    for (const TrendRow& r : answer.rows) {
        Json row = Json::object();
        row["day"] = jsonText(r.day);
        // The member exists only when grouped by fixture; there, null means values measured
        // without a fixture's name.
        if (byFixture) row["fixture"] = textOrNull(r.fixture);
        row["count"] = r.count;
        row["sim_count"] = r.simCount;
        row["mean"] = jsonNumber(r.mean);
        row["min"] = jsonNumber(r.min);
        row["max"] = jsonNumber(r.max);
        rows.push_back(std::move(row));
    }
    // By fixture, the array has one element per day and fixture, so the same day can occur several
    // times.
    o["days"] = std::move(rows);
    return check::jsonLine(o);
}

} // namespace kx::results
