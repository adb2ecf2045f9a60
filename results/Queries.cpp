/*
 * Runs the report queries on the store of test runs and shapes their rows into answers: yields,
 * the history of one card, the most frequent failures, the trend of one figure and the export. A
 * query function builds a WHERE text and its parameter list side by side, hands both to the store,
 * and reads the rows by column position, so a change to a SELECT list must be matched in the
 * indexes below it. The small converters at the top absorb the differences in how SQLite and
 * PostgreSQL return values. The first store query that fails ends the function with nullopt, so an
 * answer is never partial, while an empty result is still an answer.
 */
#include "results/Queries.h"

#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "results/Sentence.h"

namespace kx::results {
namespace {

using store::Engine;
using store::Row;
using store::Value;

// Null and floating-point values both come out as empty text, so a column that may be null needs
// no COALESCE before it is read here.
std::string text(const Value& v)
{
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return {};
}

// A double is cut towards zero, and null or text that does not start with a number gives 0. Where
// null must stay apart from 0, use optionalInteger.
int64_t integer(const Value& v)
{
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    // PostgreSQL gives a numeric sum as text.
    if (const auto* s = std::get_if<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

// Keeps a null column, such as a run without an attempt number, from turning into attempt 0.
std::optional<int64_t> optionalInteger(const Value& v)
{
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    return integer(v);
}

// Null stays nullopt, which for a limit means that this side has none; 0.0 would be a real limit.
std::optional<double> optionalNumber(const Value& v)
{
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return std::nullopt;
}

double number(const Value& v) { return optionalNumber(v).value_or(0.0); }

// The conditions every query puts on the runs it counts: the period on the
// bench's day, and whether the simulated card's runs count.
std::string periodWhere(const Period& period, const std::string& table, std::vector<Value>* parameters)
{
    // The text is empty or begins with " AND", so the caller must already have a condition in its
    // WHERE, if only 1 = 1. Both bounds are inclusive and an empty one is open. The parameters are
    // appended in the order of their question marks, so those of earlier conditions must already
    // be in the list. The table argument is a prefix with its dot, such as "r.", or empty.
    std::string where;
    if (!period.since.empty()) {
        where += " AND " + table + "start_day >= ?";
        parameters->push_back(period.since);
    }
    if (!period.until.empty()) {
        where += " AND " + table + "start_day <= ?";
        parameters->push_back(period.until);
    }
    return where;
}

std::string groupExpression(Engine engine, GroupBy by)
{
    switch (by) {
    case GroupBy::Day: return "start_day";
    // SQLite's 'weekday 1' moves forward to a Monday, or stays if the day is one, hence the six
    // days back first. Wednesday 2024-05-15 goes to Thursday 05-09, then on to Monday 05-13;
    // Monday 05-13 goes to Tuesday 05-07 and back to 05-13. Seven days back would put a Monday in
    // the week before.
    case GroupBy::Week:
        // The Monday on or before the day (ISO 8601 weeks begin on Monday).
        return engine == Engine::Sqlite ? "date(start_day, '-6 days', 'weekday 1')"
                                        : "to_char(date_trunc('week', CAST(start_day AS date)), 'YYYY-MM-DD')";
    // Runs with a null fixture and those with an empty one form a single group with an empty name.
    case GroupBy::Fixture: return "COALESCE(fixture, '')";
    case GroupBy::Operator: return "COALESCE(operator, '')";
    case GroupBy::Limits: return "limits_name || ' ' || limits_version";
    case GroupBy::Backend: return "backend";
    }
    return "start_day";
}

// The failing steps' sentence: the format filled with its arguments (a JSON
// object of texts), or today's English summary when the run has no format.
std::string stepSentence(const std::string& format, const std::string& argumentsJson, const std::string& summary)
{
    if (format.empty()) return summary;
    SentenceArguments arguments;
    // The false turns exceptions off: text that is not JSON gives a discarded value, which is no
    // object, so the format is then filled with no arguments. A value that is not a string goes in
    // as its JSON text.
    const nlohmann::json parsed = nlohmann::json::parse(argumentsJson, nullptr, false);
    if (parsed.is_object())
        for (const auto& [name, value] : parsed.items())
            arguments.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    return sentence(format, arguments);
}

} // namespace

// Takes the figures of one run with those of a step next to each other, because a step ends where
// the name changes. A step gives one figure when all are within limits, else each one that is
// outside.
std::vector<KeyFigure> keyFigures(const std::vector<KeyFigure>& judged)
{
    std::vector<KeyFigure> out;
    for (size_t from = 0; from < judged.size();) {
        size_t to = from;
        while (to < judged.size() && judged[to].step == judged[from].step) ++to;
        // The step's figure that decided it, as the card report picks it:
        // every one outside its limits, else the first held between two
        // limits, else the first.
        bool outside = false;
        for (size_t i = from; i < to; ++i)
            if (!judged[i].within()) {
                out.push_back(judged[i]);
                outside = true;
            }
        if (!outside) {
            size_t pick = from;
            // Walks backwards and keeps overwriting, so the lowest index with both limits wins.
            // With a figure that has only a maximum, followed by two that have both limits, pick
            // ends at the second. The decrement inside the condition keeps the unsigned index from
            // wrapping when from is 0.
            for (size_t i = to; i-- > from;)
                if (judged[i].min && judged[i].max) pick = i;
            out.push_back(judged[pick]);
        }
        from = to;
    }
    return out;
}

Sql yieldSql(Engine engine, GroupBy by, const Period& period, bool /*includeSim*/)
{
    // Only counts, at the grain of the covering index run_day (its columns
    // in its order): per row the engine compares keys and counts, nothing
    // else, and the yields are summed from these few rows. The simulated
    // card's runs are counted apart, so that what is left out can be said.
    Sql sql;
    // The numbers in GROUP BY are column positions, which saves repeating the group expression.
    // yieldQuery reads these six columns in this order.
    sql.text = "SELECT " + groupExpression(engine, by) +
               ", backend, attempt, last_attempt, verdict, count(*) FROM run WHERE 1 = 1" +
               periodWhere(period, "", &sql.parameters) + " GROUP BY 1, 2, 3, 4, 5";
    return sql;
}

// Writes the parameters into the statement, in order, in place of its question marks. One left
// over when the parameters have run out is kept as it is.
std::string literalSql(const Sql& sql)
{
    std::string out;
    size_t next = 0;
    for (const char c : sql.text) {
        if (c != '?' || next >= sql.parameters.size()) {
            out += c;
            continue;
        }
        const Value& v = sql.parameters[next++];
        if (const auto* s = std::get_if<std::string>(&v)) {
            out += '\'';
            // A quote inside a text is doubled, as SQL requires: it's becomes 'it''s'.
            for (const char k : *s) out += k == '\'' ? std::string("''") : std::string(1, k);
            out += '\'';
        } else if (std::holds_alternative<std::monostate>(v)) {
            out += "NULL";
        } else {
            out += text(v);
        }
    }
    return out;
}

// Each row stands for many runs that share group, backend, attempt, last attempt and verdict, so
// counts are added, not rows. Take 8 runs with attempt 1, last attempt 1, PASS; 2 with attempt 1,
// last attempt 0, FAIL; and 2 with attempt 2, last attempt 1, PASS. That makes 12 runs, 8 of 10
// passed at first and 10 of 10 in the end.
std::optional<YieldAnswer> yieldQuery(store::Store& store, GroupBy by, const Period& period, bool includeSim,
                                      std::string* error)
{
    const Sql sql = yieldSql(store.engine(), by, period, includeSim);
    const auto rows = store.query(sql.text, sql.parameters, error);
    if (!rows) return std::nullopt;
    YieldAnswer answer;
    std::map<std::string, YieldRow> groups; // in the group's order
    for (const Row& r : *rows) {
        const int64_t runs = integer(r[5]);
        const bool sim = text(r[1]) == "sim";
        // Skipped before the group is looked up, because the lookup creates it: a group with
        // nothing but simulated runs would otherwise appear as a row of zeros.
        if (sim && !includeSim) {
            answer.simRunsLeftOut += runs;
            continue;
        }
        YieldRow& g = groups[text(r[0])];
        const bool passed = text(r[4]) == "PASS";
        // The group and the total take the same additions, so the total is the sum of the rows. A
        // run with a null attempt counts in runs but not among the first attempts.
        for (YieldRow* y : {&g, &answer.total}) {
            y->runs += runs;
            if (sim) y->simRuns += runs;
            if (optionalInteger(r[2]) == 1) {
                y->firstAttempts += runs;
                if (passed) y->firstPassed += runs;
            }
            if (optionalInteger(r[3]) == 1) {
                y->finalAttempts += runs;
                if (passed) y->finalPassed += runs;
            }
        }
    }
    for (auto& [name, row] : groups) {
        row.group = name;
        answer.rows.push_back(row);
    }
    return answer;
}

// Three queries, for the runs, their failed or unjudged steps and their judged figures, are joined
// here through the run's id.
std::optional<std::vector<HistoryRun>> historyQuery(store::Store& store, const std::string& serial, std::string* error)
{
    // Newest first by the moment, whatever the benches' offsets from UTC.
    const auto runs = store.query(
        "SELECT id, uuid, started_at, verdict, backend, fixture, operator, limits_name || ' ' || limits_version, "
        "error, attempt, html_file, json_file, junit_file FROM run WHERE serial = ? "
        "ORDER BY start_utc DESC, end_utc DESC, uuid DESC",
        {serial}, error);
    if (!runs) return std::nullopt;
    std::vector<HistoryRun> out;
    std::map<int64_t, size_t> byId;
    for (const Row& r : *runs) {
        HistoryRun h;
        h.uuid = text(r[1]);
        h.startedAt = text(r[2]);
        h.verdict = text(r[3]);
        h.backend = text(r[4]);
        h.fixture = text(r[5]);
        h.operatorName = text(r[6]);
        h.limits = text(r[7]);
        h.error = text(r[8]);
        h.attempt = optionalInteger(r[9]);
        h.htmlFile = text(r[10]);
        h.jsonFile = text(r[11]);
        h.junitFile = text(r[12]);
        // The index is taken before the push, so it is the place the run is about to get. An index
        // stays valid when the vector grows, which a pointer would not.
        byId[integer(r[0])] = out.size();
        out.push_back(std::move(h));
    }
    // A serial without runs is an empty history, not an error, and needs no further queries.
    if (out.empty()) return out;
    const auto steps = store.query(
        "SELECT s.run_id, s.name, s.outcome, s.summary_format, s.summary_arguments, s.summary, s.suspect "
        "FROM step s JOIN run r ON r.id = s.run_id WHERE r.serial = ? AND s.outcome IN ('FAIL', 'NOT JUDGED') "
        "ORDER BY s.run_id, s.step_no",
        {serial}, error);
    if (!steps) return std::nullopt;
    for (const Row& s : *steps) {
        const auto at = byId.find(integer(s[0]));
        // The queries run one after another; a row whose run is not in the first result has no
        // place to go and is passed over.
        if (at == byId.end()) continue;
        out[at->second].failedSteps.push_back(
            {text(s[1]), text(s[2]), stepSentence(text(s[3]), text(s[4]), text(s[5])), text(s[6])});
    }
    // The key figures: those a limit judged.
    const auto figures = store.query(
        "SELECT m.run_id, s.name, m.key, m.value, m.unit, m.min, m.max FROM measurement m "
        "JOIN step s ON s.run_id = m.run_id AND s.step_no = m.step_no JOIN run r ON r.id = m.run_id "
        "WHERE r.serial = ? AND (m.min IS NOT NULL OR m.max IS NOT NULL) AND m.value IS NOT NULL "
        "ORDER BY m.run_id, m.step_no, m.position",
        {serial}, error);
    if (!figures) return std::nullopt;
    // Collected per run before the choice, so that steps of the same name in two runs are never
    // taken as one.
    std::map<size_t, std::vector<KeyFigure>> judged;
    for (const Row& m : *figures) {
        const auto at = byId.find(integer(m[0]));
        if (at == byId.end()) continue;
        judged[at->second].push_back(
            {text(m[1]), text(m[2]), number(m[3]), text(m[4]), optionalNumber(m[5]), optionalNumber(m[6])});
    }
    for (auto& [index, list] : judged) out[index].keyFigures = keyFigures(list);
    return out;
}

std::optional<ParetoAnswer> paretoQuery(store::Store& store, const Period& period, bool includeSim, std::string* error)
{
    std::vector<Value> parameters;
    // The condition on the simulated card is kept apart from this text, so that the count of what
    // was left out can use the same WHERE and parameters with the opposite condition.
    const std::string where = "WHERE s.outcome = 'FAIL'" + periodWhere(period, "r.", &parameters);
    const std::string counted = includeSim ? "" : " AND r.backend <> 'sim'";
    // Grouped by the summary's format: the same reason with other figures
    // is one reason. The newest failure's figures make its example.
    const auto rows = store.query(
        "SELECT s.name, s.summary_format, count(*), sum(CASE WHEN r.backend = 'sim' THEN 1 ELSE 0 END), "
        "count(DISTINCT r.serial), max(r.start_utc) FROM step s JOIN run r ON r.id = s.run_id " +
            where + counted +
            " GROUP BY s.name, s.summary_format ORDER BY count(*) DESC, s.name, s.summary_format",
        parameters, error);
    if (!rows) return std::nullopt;
    ParetoAnswer answer;
    for (const Row& r : *rows) {
        ParetoRow p;
        p.step = text(r[0]);
        p.format = text(r[1]);
        p.failures = integer(r[2]);
        p.simFailures = integer(r[3]);
        p.cards = integer(r[4]);
        // The period need not be repeated: the start is the latest one found within it for this
        // step and format. If several failures share that moment, the highest run id decides.
        std::vector<Value> exampleParameters{p.step, p.format, text(r[5])};
        const auto example = store.query(
            "SELECT s.summary_format, s.summary_arguments, s.summary FROM step s JOIN run r ON r.id = s.run_id "
            "WHERE s.outcome = 'FAIL' AND s.name = ? AND s.summary_format = ? AND r.start_utc = ?" +
                counted + " ORDER BY r.id DESC LIMIT 1",
            exampleParameters, error);
        if (!example) return std::nullopt;
        // Without a matching row the bare format stands in, its places unfilled.
        p.example = example->empty() ? p.format
                                     : stepSentence(text((*example)[0][0]), text((*example)[0][1]), text((*example)[0][2]));
        answer.rows.push_back(std::move(p));
    }
    if (!includeSim) {
        const auto left = store.query("SELECT count(*) FROM step s JOIN run r ON r.id = s.run_id " + where +
                                          " AND r.backend = 'sim'",
                                      parameters, error);
        if (!left) return std::nullopt;
        answer.simLeftOut = left->empty() ? 0 : integer((*left)[0][0]);
    }
    return answer;
}

std::optional<TrendAnswer> trendQuery(store::Store& store, const std::string& key, bool byFixture,
                                      const Period& period, bool includeSim, std::string* error)
{
    // The key comes first because its question mark precedes those of the period.
    std::vector<Value> parameters{key};
    const std::string where = "WHERE m.key = ? AND m.value IS NOT NULL" + periodWhere(period, "r.", &parameters);
    const std::string counted = includeSim ? "" : " AND r.backend <> 'sim'";
    // Without fixtures an empty text holds the second column, so the row indexes are the same in
    // both cases. It is left out of the grouping and ordering text because PostgreSQL refuses a
    // string constant there.
    const std::string group = byFixture ? "r.start_day, COALESCE(r.fixture, '')" : "r.start_day, ''";
    const std::string grouped = byFixture ? "r.start_day, COALESCE(r.fixture, '')" : "r.start_day";
    const auto rows = store.query("SELECT " + group +
                                      ", count(*), sum(CASE WHEN r.backend = 'sim' THEN 1 ELSE 0 END), "
                                      "avg(m.value), min(m.value), max(m.value) FROM measurement m "
                                      "JOIN run r ON r.id = m.run_id " +
                                      where + counted + " GROUP BY " + grouped + " ORDER BY " + grouped,
                                  parameters, error);
    if (!rows) return std::nullopt;
    TrendAnswer answer;
    for (const Row& r : *rows)
        answer.rows.push_back({text(r[0]), text(r[1]), integer(r[2]), integer(r[3]), number(r[4]), number(r[5]),
                               number(r[6])});
    if (!includeSim) {
        const auto left = store.query(
            "SELECT count(*) FROM measurement m JOIN run r ON r.id = m.run_id " + where + " AND r.backend = 'sim'",
            parameters, error);
        if (!left) return std::nullopt;
        answer.simLeftOut = left->empty() ? 0 : integer((*left)[0][0]);
    }
    return answer;
}

// Simulated runs are included, with the backend column to tell them apart. Runs come oldest first.
std::optional<std::vector<ExportRun>> exportQuery(store::Store& store, const Period& period, std::string* error)
{
    std::vector<Value> parameters;
    const std::string where = "WHERE 1 = 1" + periodWhere(period, "r.", &parameters);
    const auto runs = store.query(
        "SELECT r.id, r.uuid, r.started_at, r.ended_at, r.serial, r.operator, r.fixture, r.host, r.program, r.backend, "
        "r.limits_name || ' ' || r.limits_version, r.limits_sha256, r.verdict, r.exit_code, r.attempt, r.not_tested, "
        "r.seconds, r.error FROM run r " +
            where + " ORDER BY r.start_utc, r.end_utc, r.uuid",
        parameters, error);
    if (!runs) return std::nullopt;
    // Uses the same WHERE and parameters as the runs, so both results cover the same period.
    const auto failedSteps = store.query("SELECT s.run_id, s.name FROM step s JOIN run r ON r.id = s.run_id " + where +
                                             " AND s.outcome = 'FAIL' ORDER BY s.run_id, s.step_no",
                                         parameters, error);
    if (!failedSteps) return std::nullopt;
    std::map<int64_t, std::string> failed;
    for (const Row& s : *failedSteps) {
        std::string& names = failed[integer(s[0])];
        // The space goes in only before a second or later name, so the list has none at either
        // end. The names follow the order of the steps.
        if (!names.empty()) names += ' ';
        names += text(s[1]);
    }
    std::vector<ExportRun> out;
    for (const Row& r : *runs) {
        ExportRun e;
        e.uuid = text(r[1]);
        e.startedAt = text(r[2]);
        e.endedAt = text(r[3]);
        e.serial = text(r[4]);
        e.operatorName = text(r[5]);
        e.fixture = text(r[6]);
        e.host = text(r[7]);
        e.program = text(r[8]);
        e.backend = text(r[9]);
        e.limits = text(r[10]);
        e.limitsSha256 = text(r[11]);
        e.verdict = text(r[12]);
        e.exitCode = integer(r[13]);
        e.attempt = optionalInteger(r[14]);
        e.notTested = text(r[15]);
        e.seconds = number(r[16]);
        e.error = text(r[17]);
        // A run without failed steps has no entry and keeps its empty list.
        if (const auto at = failed.find(integer(r[0])); at != failed.end()) e.failedSteps = at->second;
        out.push_back(std::move(e));
    }
    return out;
}

// Turns the Monday of a week into its ISO name. Monday 2024-12-30 has its Thursday on 2025-01-02,
// so it gives 2025-W01; Monday 2020-12-28 has it on 2020-12-31, 365 days after 1 January, and 365
// / 7 + 1 gives 2020-W53.
std::string isoWeekName(const std::string& monday)
{
    // Days from 1970-01-01 of a civil date (H. Hinnant's algorithm).
    const auto daysOf = [](int y, int m, int d) {
        // January and February count with the year before, so that a leap day is the last day of
        // the shifted year and does not move the other months.
        y -= m <= 2;
        // Division in C++ cuts towards zero; taking off 399 first makes it round down for negative
        // years. An era is 400 years, after which the calendar repeats.
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    };
    // Text of another length is no YYYY-MM-DD date and is returned unchanged.
    if (monday.size() != 10) return monday;
    const int y = std::atoi(monday.substr(0, 4).c_str());
    const int m = std::atoi(monday.substr(5, 2).c_str());
    const int d = std::atoi(monday.substr(8, 2).c_str());
    // The week belongs to the year of its Thursday; its number counts the
    // Thursdays of that year up to it.
    const int thursday = daysOf(y, m, d) + 3;
    int year = y;
    if (thursday < daysOf(year, 1, 1)) --year;
    else if (thursday >= daysOf(year + 1, 1, 1)) ++year;
    const int week = (thursday - daysOf(year, 1, 1)) / 7 + 1;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-W%02d", year, week);
    return buf;
}

} // namespace kx::results
