#include "store/SqlStore.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <limits>
#include <nlohmann/json.hpp>

#include "store/IsoTime.h"
#include "store/Schema.h"

namespace kx::store {

namespace {

using Json = nlohmann::json;

Value textOrNull(const std::string& s) { return s.empty() ? Value{} : Value{s}; }
// A value that is no number (a measurement the run could not make) is NULL
// on both engines alike.
Value number(double v) { return std::isfinite(v) ? Value{v} : Value{}; }
Value optionalNumber(const std::optional<double>& v) { return v ? number(*v) : Value{}; }

std::string text(const Value& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }
int64_t integer(const Value& v)
{
    if (std::holds_alternative<int64_t>(v)) return std::get<int64_t>(v);
    if (std::holds_alternative<double>(v)) return static_cast<int64_t>(std::get<double>(v));
    return 0;
}
double real(const Value& v)
{
    if (std::holds_alternative<double>(v)) return std::get<double>(v);
    if (std::holds_alternative<int64_t>(v)) return static_cast<double>(std::get<int64_t>(v));
    return 0.0;
}
std::optional<double> optionalReal(const Value& v)
{
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    return real(v);
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

std::vector<std::string> split(const std::string& s, char separator)
{
    std::vector<std::string> out;
    if (s.empty()) return out;
    size_t from = 0;
    for (size_t at; (at = s.find(separator, from)) != std::string::npos; from = at + 1) out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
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
    "end_offset_minutes, verdict, exit_code, error, not_tested, config_sha256, seconds, require_all, suspect) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (uuid) DO NOTHING RETURNING id";
// A run's rows of one table, inserted by the one statement below: in
// SQLite a row at a time (a prepared statement costs no round trip), in
// PostgreSQL many rows to a statement, each statement a round trip to the
// server.
struct RowsInsert {
    const char* head; // up to VALUES
    size_t columns;
};
constexpr RowsInsert kInsertLibrary{"INSERT INTO library (run_id, position, path, sha256) VALUES ", 4};
constexpr RowsInsert kInsertStep{"INSERT INTO step (run_id, step_no, name, outcome, summary_format, "
                                 "summary_arguments, summary, details, suspect, seconds) VALUES ",
                                 10};
constexpr RowsInsert kInsertMeasurement{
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

class SqlStore final : public Store {
public:
    SqlStore(std::unique_ptr<Connection> connection, std::string where)
        : db_(std::move(connection)), where_(std::move(where))
    {
    }

    Engine engine() const override { return db_->engine(); }
    int schemaVersion() const override { return version_; }

    bool migrate(std::string* error)
    {
        if (!db_->beginWrite(error)) return false;
        // Two checks opening a new PostgreSQL store at once: one makes the tables.
        if (db_->engine() == Engine::Postgres && !db_->execute("SELECT pg_advisory_xact_lock(4160030)", error))
            return rollback();
        bool hasVersion = false;
        if (!db_->hasTable("schema_version", &hasVersion, error)) return rollback();
        int version = 0;
        if (hasVersion) {
            std::vector<Row> rows;
            if (!db_->run("SELECT max(version) FROM schema_version", {}, &rows, error)) return rollback();
            version = rows.empty() ? 0 : static_cast<int>(integer(rows[0][0]));
        } else {
            bool hasRun = false;
            if (!db_->hasTable("run", &hasRun, error)) return rollback();
            if (hasRun) {
                *error = where_ + ": holds a table \"run\" but no schema version: it is not a results store";
                return rollback();
            }
        }
        if (version > kSchemaVersion) {
            *error = where_ + ": the store's schema is version " + std::to_string(version) +
                     ", newer than this program knows (" + std::to_string(kSchemaVersion) +
                     "): use the program that wrote it, or a newer one";
            return rollback();
        }
        for (int v = version + 1; v <= kSchemaVersion; ++v) {
            for (const std::string& sql : migrationTo(v, db_->engine()))
                if (!db_->execute(sql, error)) return rollback();
            if (v > 1 && !db_->execute("UPDATE schema_version SET version = " + std::to_string(v), error))
                return rollback();
        }
        if (!db_->commit(error)) return rollback();
        version_ = kSchemaVersion;
        return true;
    }

    bool write(std::span<const StoredRun> runs, WriteCount* count, std::string* error) override
    {
        WriteCount counted;
        if (!db_->beginWrite(error)) return false;
        for (const StoredRun& run : runs) {
            bool added = false;
            if (!writeRun(run, &added, error)) {
                db_->rollback();
                return false;
            }
            ++(added ? counted.added : counted.alreadyStored);
        }
        if (!db_->commit(error)) {
            db_->rollback();
            return false;
        }
        if (count) *count = counted;
        return true;
    }

    std::optional<StoredRun> readRun(const std::string& uuid, std::string* error) override
    {
        std::vector<Row> rows;
        const Value key = uuid;
        if (!db_->run("SELECT id, uuid, serial, operator, fixture, host, program, backend, card_no, card_base, "
                      "limits_name, limits_version, limits_sha256, started_at, ended_at, verdict, exit_code, error, "
                      "not_tested, config_sha256, seconds, require_all FROM run WHERE uuid = ?",
                      {&key, 1}, &rows, error))
            return std::nullopt;
        if (rows.empty()) return std::nullopt;
        const Row& r = rows[0];
        StoredRun run;
        const Value id = r[0];
        run.uuid = text(r[1]);
        run.serial = text(r[2]);
        run.operatorName = text(r[3]);
        run.fixture = text(r[4]);
        run.host = text(r[5]);
        run.program = text(r[6]);
        run.backend = text(r[7]);
        run.cardNo = static_cast<int>(integer(r[8]));
        if (!std::holds_alternative<std::monostate>(r[9])) run.cardBase = static_cast<int>(integer(r[9]));
        run.limitsName = text(r[10]);
        run.limitsVersion = text(r[11]);
        run.limitsSha256 = text(r[12]);
        run.startedAt = text(r[13]);
        run.endedAt = text(r[14]);
        run.verdict = text(r[15]);
        run.exitCode = static_cast<int>(integer(r[16]));
        run.error = text(r[17]);
        run.notTested = split(text(r[18]), ';');
        run.configSha256 = text(r[19]);
        run.seconds = real(r[20]);
        run.requireAll = integer(r[21]) != 0;

        rows.clear();
        if (!db_->run("SELECT path, sha256 FROM library WHERE run_id = ? ORDER BY position", {&id, 1}, &rows, error))
            return std::nullopt;
        for (const Row& l : rows) run.libraries.push_back({text(l[0]), text(l[1])});

        rows.clear();
        if (!db_->run("SELECT name, outcome, summary_format, summary_arguments, summary, details, suspect, seconds "
                      "FROM step WHERE run_id = ? ORDER BY step_no",
                      {&id, 1}, &rows, error))
            return std::nullopt;
        for (const Row& s : rows) {
            StoredStep step;
            step.name = text(s[0]);
            step.outcome = text(s[1]);
            step.summaryFormat = text(s[2]);
            const Json arguments = Json::parse(text(s[3]), nullptr, false);
            if (arguments.is_object())
                for (const auto& [name, value] : arguments.items())
                    step.summaryArguments.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
            step.summary = text(s[4]);
            const Json details = Json::parse(text(s[5]), nullptr, false);
            if (details.is_array())
                for (const Json& d : details)
                    if (d.is_string()) step.details.push_back(d.get<std::string>());
            step.suspect = text(s[6]);
            step.seconds = real(s[7]);
            run.steps.push_back(std::move(step));
        }

        rows.clear();
        if (!db_->run("SELECT step_no, key, value, unit, min, max FROM measurement WHERE run_id = ? "
                      "ORDER BY step_no, position",
                      {&id, 1}, &rows, error))
            return std::nullopt;
        for (const Row& m : rows) {
            const auto stepNo = static_cast<size_t>(integer(m[0]));
            if (stepNo >= run.steps.size()) continue;
            run.steps[stepNo].measurements.push_back({text(m[1]),
                                                      optionalReal(m[2]).value_or(std::numeric_limits<double>::quiet_NaN()),
                                                      text(m[3]), optionalReal(m[4]), optionalReal(m[5])});
        }

        rows.clear();
        if (!db_->run("SELECT expected_blocks, received_blocks, lost_blocks, most_waiting_blocks, "
                      "longest_interval_seconds FROM acquisition WHERE run_id = ?",
                      {&id, 1}, &rows, error))
            return std::nullopt;
        if (!rows.empty())
            run.acquisition = StoredAcquisition{integer(rows[0][0]), integer(rows[0][1]), integer(rows[0][2]),
                                                integer(rows[0][3]), real(rows[0][4])};
        return run;
    }

    std::optional<std::vector<Row>> query(const std::string& sql, const std::vector<Value>& parameters,
                                          std::string* error) override
    {
        std::vector<Row> rows;
        if (!db_->run(sql, parameters, &rows, error)) return std::nullopt;
        return rows;
    }

private:
    bool rollback()
    {
        db_->rollback();
        return false;
    }

    bool writeRun(const StoredRun& run, bool* added, std::string* error)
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
        };
        std::vector<Row> rows;
        if (!db_->run(kInsertRun, values, &rows, error)) return false;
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
            if (!db_->run(kInsertAcquisition, acquisition, nullptr, error)) return false;
        }
        if (!run.serial.empty() && isAttempt(run.verdict, suspect)) {
            const Value card[] = {run.serial, run.backend};
            if (!db_->run(kNumberAttempts, card, nullptr, error)) return false;
        }
        return true;
    }

    // values: whole rows of the insert's columns, one after the other.
    bool insertRows(const RowsInsert& insert, const std::vector<Value>& values, std::string* error)
    {
        const size_t rows = values.size() / insert.columns;
        const size_t perStatement = db_->engine() == Engine::Sqlite ? 1 : kRowsPerStatement;
        for (size_t first = 0; first < rows; first += perStatement) {
            const size_t n = std::min(perStatement, rows - first);
            const std::span<const Value> part(values.data() + first * insert.columns, n * insert.columns);
            if (!db_->run(rowsStatement(insert, n), part, nullptr, error)) return false;
        }
        return true;
    }

    // The insert's statement for n rows, made once for each n.
    const std::string& rowsStatement(const RowsInsert& insert, size_t n)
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

    std::unique_ptr<Connection> db_;
    std::map<std::pair<const char*, size_t>, std::string> statements_;
    std::string where_;
    int version_ = 0;
};

} // namespace

std::unique_ptr<Store> openSqlStore(std::unique_ptr<Connection> connection, const std::string& where,
                                    std::string* error)
{
    auto store = std::make_unique<SqlStore>(std::move(connection), where);
    if (!store->migrate(error)) return nullptr;
    return store;
}

} // namespace kx::store
