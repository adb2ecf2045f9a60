#include "store/RunWriter.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>

#include "store/IsoTime.h"
#include "store/Values.h"

namespace kx::store {

// A run's rows of one table, inserted by the one statement: in SQLite a row
// at a time (a prepared statement costs no round trip), in PostgreSQL many
// rows to a statement, each statement a round trip to the server.
struct RunWriter::RowsInsert {
    const char* head; // up to VALUES
    size_t columns;
};

namespace {

using Json = nlohmann::json;

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

// Where a failed run's failures point: at the bench only when every failed
// step does; a run with no failed step points nowhere.
std::string runSuspect(const StoredRun& run)
{
    bool anyFailed = false;
    for (const StoredStep& s : run.steps) {
        if (s.outcome != "FAIL") continue;
        anyFailed = true;
        if (s.suspect != "bench") return "card";
    }
    return anyFailed ? "bench" : "";
}

// Whether the run counts among its card's attempts (kNumberAttempts' rule).
bool isAttempt(const std::string& verdict, const std::string& suspect)
{
    return (verdict == "PASS" || verdict == "FAIL") && suspect != "bench";
}

// The statements below are kept prepared by their text.
constexpr const char* kInsertRun =
    "INSERT INTO run (uuid, serial, operator, fixture, host, program, backend, card_no, card_base, limits_name, "
    "limits_version, limits_sha256, started_at, start_utc, start_offset_minutes, start_day, ended_at, end_utc, "
    "end_offset_minutes, verdict, exit_code, error, not_tested, config_sha256, seconds, require_all, suspect, "
    "json_file, junit_file, html_file) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (uuid) DO NOTHING RETURNING id";
constexpr RunWriter::RowsInsert kInsertLibrary{"INSERT INTO library (run_id, position, path, sha256) VALUES ", 4};
constexpr RunWriter::RowsInsert kInsertStep{"INSERT INTO step (run_id, step_no, name, outcome, summary_format, "
                                            "summary_arguments, summary, details, suspect, seconds) VALUES ",
                                            10};
constexpr RunWriter::RowsInsert kInsertMeasurement{
    "INSERT INTO measurement (run_id, step_no, position, key, value, unit, min, max) VALUES ", 8};
// The most rows one PostgreSQL statement takes here (its parameters stay
// far below the protocol's 65535).
constexpr size_t kRowsPerStatement = 200;
constexpr const char* kInsertAcquisition =
    "INSERT INTO acquisition (run_id, expected_blocks, received_blocks, lost_blocks, most_waiting_blocks, "
    "longest_interval_seconds) VALUES (?, ?, ?, ?, ?, ?)";
// A card's attempts: its runs that judged it (PASS or FAIL) and whose
// failure does not point at the bench, numbered by their start on the one
// backend; the latest is its last. Renumbered whole, so that a run ingest
// brings from before the others takes its place.
constexpr const char* kNumberAttempts =
    "UPDATE run SET attempt = ranked.n, last_attempt = CASE WHEN ranked.n = ranked.total THEN 1 ELSE 0 END "
    "FROM (SELECT id, row_number() OVER (ORDER BY start_utc, ended_at, uuid) AS n, count(*) OVER () AS total "
    "FROM run WHERE serial = ? AND backend = ? AND verdict IN ('PASS', 'FAIL') "
    "AND (suspect IS NULL OR suspect <> 'bench')) AS ranked WHERE run.id = ranked.id";

} // namespace

bool RunWriter::write(const StoredRun& run, bool* added, std::string* error)
{
    const auto start = parseIsoMoment(run.startedAt);
    const auto end = parseIsoMoment(run.endedAt);
    if (!start || !end) {
        *error = "run " + run.uuid + ": its start or end is not an ISO 8601 time with its offset (\"" +
                 run.startedAt + "\", \"" + run.endedAt + "\")";
        return false;
    }
    const std::string suspect = runSuspect(run);
    const Value values[] = {
        run.uuid,
        textOrNull(run.serial),
        textOrNull(run.operatorName),
        textOrNull(run.fixture),
        run.host,
        run.program,
        run.backend,
        int64_t{run.cardNo},
        run.cardBase ? Value{int64_t{*run.cardBase}} : Value{},
        run.limitsName,
        run.limitsVersion,
        textOrNull(run.limitsSha256),
        run.startedAt,
        start->utc,
        int64_t{start->offsetMinutes},
        start->localDay,
        run.endedAt,
        end->utc,
        int64_t{end->offsetMinutes},
        run.verdict,
        int64_t{run.exitCode},
        textOrNull(run.error),
        textOrNull(joined(run.notTested, ";")),
        textOrNull(run.configSha256),
        run.seconds,
        int64_t{run.requireAll ? 1 : 0},
        textOrNull(suspect),
        textOrNull(run.jsonFile),
        textOrNull(run.junitFile),
        textOrNull(run.htmlFile),
    };
    std::vector<Row> rows;
    if (!db_.run(kInsertRun, values, &rows, error)) return false;
    *added = !rows.empty();
    if (!*added) return true; // the store holds this run already
    const Value id = rows[0][0];

    std::vector<Value> libraries;
    for (size_t i = 0; i < run.libraries.size(); ++i)
        libraries.insert(libraries.end(), {id, static_cast<int64_t>(i), run.libraries[i].path,
                                           textOrNull(run.libraries[i].sha256)});
    std::vector<Value> steps;
    std::vector<Value> measurements;
    for (size_t n = 0; n < run.steps.size(); ++n) {
        const StoredStep& s = run.steps[n];
        Json arguments = Json::object();
        for (const auto& [name, value] : s.summaryArguments) arguments[name] = value;
        steps.insert(steps.end(), {id, static_cast<int64_t>(n), s.name, s.outcome, s.summaryFormat,
                                   arguments.dump(-1, ' ', false, Json::error_handler_t::replace), s.summary,
                                   Json(s.details).dump(-1, ' ', false, Json::error_handler_t::replace),
                                   textOrNull(s.suspect), s.seconds});
        for (size_t p = 0; p < s.measurements.size(); ++p) {
            const StoredMeasurement& m = s.measurements[p];
            measurements.insert(measurements.end(),
                                {id, static_cast<int64_t>(n), static_cast<int64_t>(p), m.key, number(m.value),
                                 m.unit, optionalNumber(m.min), optionalNumber(m.max)});
        }
    }
    if (!insertRows(kInsertLibrary, libraries, error) || !insertRows(kInsertStep, steps, error) ||
        !insertRows(kInsertMeasurement, measurements, error))
        return false;
    if (run.acquisition) {
        const StoredAcquisition& a = *run.acquisition;
        const Value acquisition[] = {id, a.expectedBlocks, a.receivedBlocks, a.lostBlocks, a.mostWaitingBlocks,
                                     a.longestIntervalSeconds};
        if (!db_.run(kInsertAcquisition, acquisition, nullptr, error)) return false;
    }
    if (!run.serial.empty() && isAttempt(run.verdict, suspect)) {
        const Value card[] = {run.serial, run.backend};
        if (!db_.run(kNumberAttempts, card, nullptr, error)) return false;
    }
    return true;
}

// values: whole rows of the insert's columns, one after the other.
bool RunWriter::insertRows(const RowsInsert& insert, const std::vector<Value>& values, std::string* error)
{
    const size_t rows = values.size() / insert.columns;
    const size_t perStatement = db_.engine() == Engine::Sqlite ? 1 : kRowsPerStatement;
    for (size_t first = 0; first < rows; first += perStatement) {
        const size_t n = std::min(perStatement, rows - first);
        const std::span<const Value> part(values.data() + first * insert.columns, n * insert.columns);
        if (!db_.run(rowsStatement(insert, n), part, nullptr, error)) return false;
    }
    return true;
}

// The insert's statement for n rows, made once for each n.
const std::string& RunWriter::rowsStatement(const RowsInsert& insert, size_t n)
{
    std::string& sql = statements_[{insert.head, n}];
    if (sql.empty()) {
        std::string row = "(";
        for (size_t c = 0; c < insert.columns; ++c) row += c ? ", ?" : "?";
        row += ")";
        sql = insert.head;
        for (size_t r = 0; r < n; ++r) {
            if (r) sql += ", ";
            sql += row;
        }
    }
    return sql;
}

} // namespace kx::store
