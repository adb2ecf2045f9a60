// What storing a run costs: a check's whole run (nine steps with their
// measurements) written to a SQLite store in WAL mode with synchronous=FULL,
// beside a bare loop of the same prepared statements through the SQLite API
// alone; the same run to a local PostgreSQL (when PGHOST or the like names
// one: bench/store_bench.sh starts it); and ingest of JSON reports.
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "check/base/Uuid.h"
#include "check/model/CheckLimitsFile.h"
#include "check/run/CardChecker.h"
#include "check/steps/Pacer.h"
#include "check/writers/MachineReport.h"
#include "driver/sim/SimDriver.h"
#include "store/Ingest.h"
#include "store/IsoTime.h"
#include "store/RunOfReport.h"
#include "store/Store.h"

namespace {

namespace fs = std::filesystem;
using namespace kx;

// Sleeps on a hand-advanced clock: the simulated run takes no wall time.
class ClockPacer final : public check::Pacer {
public:
    // Keeps a reference, so the clock must outlive the pacer; benchRun declares it first for that.
    explicit ClockPacer(ManualClock& clock) : clock_(clock) {}
    double now() const override { return clock_.now(); }
    // sleep(0.5) returns at once, and now() then reads 0.5 s later.
    void sleep(double seconds) override { clock_.advance(seconds); }

private:
    ManualClock& clock_;
};

// A whole run of the simulated card on the bench wiring, as a station's.
check::CheckReport benchRun()
{
    ManualClock clock;
    sim::SimConfig config;
    config.wiring = sim::kBenchWiring;
    sim::SimBackend pc(config, clock);
    ClockPacer pacer(clock);
    // The check runs to its end here; describe and the stamp then add what a station would know:
    // program, fixture, operator and serial. The start and end moments are fixed texts six seconds
    // apart, not clock readings.
    check::CheckReport report = check::runCheck(pc.driver(), pacer, check::CheckSettings{});
    report.describe({"kx4160-check 0.1.0", "maker", 1, {}, "bench-3", "2027-01-04T09:15:02+08:00"},
                    {"KX-1", "Lee", "F2"}, check::builtInLimits());
    report.stamp.endDateTime = "2027-01-04T09:15:08+08:00";
    return report;
}

const store::StoredRun& templateRun()
{
    // The check runs once, at the first call, and the later callers share its result. They call
    // this before their timed loops, so the simulated check is not part of any figure.
    static const store::StoredRun run = store::storedRunOf(benchRun());
    return run;
}

// A folder of the benchmark's own on this disk (not a tmpfs), removed after.
struct BenchFolder {
    BenchFolder()
    {
        // mkdtemp writes the folder's final name over the six X's, so it needs a string it may
        // change.
        std::string tmpl = (fs::current_path() / "kx4160-store-bench-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    // Declared first in each benchmark, the folder is destroyed last, after a store opened in it
    // has closed.
    ~BenchFolder() { fs::remove_all(path); }
    std::string path;
};

// Each iteration a new run of a card of its own, as a line stores them.
void storeRuns(benchmark::State& state, store::Store& s)
{
    // A copy, because the uuid and serial change at each iteration while the shared template must
    // stay as it is.
    store::StoredRun run = templateRun();
    int64_t n = 0;
    for (auto _ : state) {
        run.uuid = check::newUuid();
        // A new serial each time leaves every card with a single run, so numbering a card's
        // attempts does not grow dearer as the iterations add up.
        run.serial = "KX-" + std::to_string(++n);
        std::string error;
        if (!s.write(run, &error)) {
            // The library wants the loop left after SkipWithError, hence the break.
            state.SkipWithError(error.c_str());
            break;
        }
    }
    // Measurements in one run, summed over its steps. It tells the size of what is stored and does
    // not grow with the iterations.
    state.counters["measurements"] = 0;
    for (const auto& step : run.steps) state.counters["measurements"] += static_cast<double>(step.measurements.size());
}

void BM_StoreRunSqlite(benchmark::State& state)
{
    BenchFolder folder;
    std::string error;
    // Opening the store comes before the timed loop, so its cost is not in the figure.
    auto s = store::Store::open(folder.path + "/runs.sqlite", &error);
    if (!s) {
        state.SkipWithError(error.c_str());
        return;
    }
    storeRuns(state, *s);
}

// The same statements the store runs for a run, prepared once and bound
// straight through the SQLite API, in one transaction a run on the same
// settings: what the store's own layers add is the difference.
void BM_BareInsertsSqlite(benchmark::State& state)
{
    BenchFolder folder;
    std::string error;
    {
        // The store is opened only to create the tables, and closes at the end of this block,
        // before the bare connection opens the same file.
        auto s = store::Store::open(folder.path + "/runs.sqlite", &error); // the schema
        if (!s) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder.path + "/runs.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // WAL mode stays with the database file, but synchronous and foreign_keys belong to a
    // connection, so this one has to set them itself to be comparable.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON", nullptr,
                 nullptr, nullptr);
    const auto prepare = [db](const char* sql) {
        sqlite3_stmt* s = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused many times;
        // -1 makes it read the text up to its terminating zero.
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        return s;
    };
    // The 27 parameters are bound by number below, from 1, in the order of the column list: a
    // column put in the middle shifts every number after it. RETURNING hands back the new row's
    // id, which the step, measurement and acquisition rows need.
    sqlite3_stmt* insertRun = prepare(
        "INSERT INTO run (uuid, serial, operator, fixture, host, program, backend, card_no, card_base, limits_name, "
        "limits_version, limits_sha256, started_at, start_utc, start_offset_minutes, start_day, ended_at, end_utc, "
        "end_offset_minutes, verdict, exit_code, error, not_tested, config_sha256, seconds, require_all, suspect) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (uuid) DO NOTHING RETURNING id");
    sqlite3_stmt* insertStep = prepare(
        "INSERT INTO step (run_id, step_no, name, outcome, summary_format, summary_arguments, summary, details, "
        "suspect, seconds) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* insertMeasurement = prepare(
        "INSERT INTO measurement (run_id, step_no, position, key, value, unit, min, max) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* insertAcquisition =
        prepare("INSERT INTO acquisition (run_id, expected_blocks, received_blocks, lost_blocks, most_waiting_blocks, "
                "longest_interval_seconds) VALUES (?, ?, ?, ?, ?, ?)");
    // Ranks the runs of one serial and backend by start time, counting only PASS and FAIL and
    // leaving out those marked 'bench'. Three such runs would get attempts 1, 2 and 3, with
    // last_attempt 0, 0 and 1.
    sqlite3_stmt* numberAttempts = prepare(
        "UPDATE run SET attempt = ranked.n, last_attempt = CASE WHEN ranked.n = ranked.total THEN 1 ELSE 0 END "
        "FROM (SELECT id, row_number() OVER (ORDER BY start_utc, ended_at, uuid) AS n, count(*) OVER () AS total "
        "FROM run WHERE serial = ? AND backend = ? AND verdict IN ('PASS', 'FAIL') "
        "AND (suspect IS NULL OR suspect <> 'bench')) AS ranked WHERE run.id = ranked.id");
    const store::StoredRun& run = templateRun();
    // Parsed once, outside the loop, so the loop times binding and inserting but not the reading
    // of dates.
    const auto start = *store::parseIsoMoment(run.startedAt);
    const auto end = *store::parseIsoMoment(run.endedAt);
    const auto text = [](sqlite3_stmt* s, int i, const std::string& t) {
        // SQLITE_STATIC makes SQLite keep the pointer and not copy the text, so the string must
        // live until the statement has been stepped. The template's texts last throughout; `uuid`
        // and `serial` are new each round and are bound again before use.
        sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    };
    // Runs a statement whose rows are not wanted to its end and resets it for the next use. A
    // reset keeps the bound values, so each use must bind every parameter that may differ.
    const auto step = [](sqlite3_stmt* s) {
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
    };
    int64_t n = 0;
    for (auto _ : state) {
        const std::string uuid = check::newUuid();
        const std::string serial = "KX-" + std::to_string(++n);
        // Takes the write lock at once. All rows of a run share this transaction, so with
        // synchronous=FULL the wait for the disk comes at its COMMIT, once a run, not at each
        // insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        text(insertRun, 1, uuid);
        text(insertRun, 2, serial);
        text(insertRun, 3, run.operatorName);
        text(insertRun, 4, run.fixture);
        text(insertRun, 5, run.host);
        text(insertRun, 6, run.program);
        text(insertRun, 7, run.backend);
        sqlite3_bind_int64(insertRun, 8, run.cardNo);
        sqlite3_bind_int64(insertRun, 9, run.cardBase.value_or(0));
        text(insertRun, 10, run.limitsName);
        text(insertRun, 11, run.limitsVersion);
        sqlite3_bind_null(insertRun, 12);
        text(insertRun, 13, run.startedAt);
        text(insertRun, 14, start.utc);
        sqlite3_bind_int64(insertRun, 15, start.offsetMinutes);
        text(insertRun, 16, start.localDay);
        text(insertRun, 17, run.endedAt);
        text(insertRun, 18, end.utc);
        sqlite3_bind_int64(insertRun, 19, end.offsetMinutes);
        text(insertRun, 20, run.verdict);
        sqlite3_bind_int64(insertRun, 21, run.exitCode);
        sqlite3_bind_null(insertRun, 22);
        sqlite3_bind_null(insertRun, 23);
        sqlite3_bind_null(insertRun, 24);
        sqlite3_bind_double(insertRun, 25, run.seconds);
        sqlite3_bind_int64(insertRun, 26, 0);
        sqlite3_bind_null(insertRun, 27);
        // Stepped by hand and not through `step`, which would reset the statement before the
        // returned id could be read.
        sqlite3_step(insertRun);
        const sqlite3_int64 id = sqlite3_column_int64(insertRun, 0);
        sqlite3_reset(insertRun);
        for (size_t k = 0; k < run.steps.size(); ++k) {
            const store::StoredStep& s = run.steps[k];
            sqlite3_bind_int64(insertStep, 1, id);
            // Steps are numbered from 0 in the order of the report, and their measurements
            // likewise: the second measurement of the first step is stored as step 0, position 1.
            sqlite3_bind_int64(insertStep, 2, static_cast<sqlite3_int64>(k));
            text(insertStep, 3, s.name);
            text(insertStep, 4, s.outcome);
            text(insertStep, 5, s.summaryFormat);
            // Arguments and details are bound as an empty JSON object and list, two bytes each.
            sqlite3_bind_text(insertStep, 6, "{}", 2, SQLITE_STATIC);
            text(insertStep, 7, s.summary);
            sqlite3_bind_text(insertStep, 8, "[]", 2, SQLITE_STATIC);
            sqlite3_bind_null(insertStep, 9);
            sqlite3_bind_double(insertStep, 10, s.seconds);
            step(insertStep);
            for (size_t p = 0; p < s.measurements.size(); ++p) {
                const store::StoredMeasurement& m = s.measurements[p];
                sqlite3_bind_int64(insertMeasurement, 1, id);
                sqlite3_bind_int64(insertMeasurement, 2, static_cast<sqlite3_int64>(k));
                sqlite3_bind_int64(insertMeasurement, 3, static_cast<sqlite3_int64>(p));
                text(insertMeasurement, 4, m.key);
                sqlite3_bind_double(insertMeasurement, 5, m.value);
                text(insertMeasurement, 6, m.unit);
                // A missing limit has to be bound as NULL explicitly; otherwise the limit of the
                // measurement before it, still bound after the reset, would be stored again.
                m.min ? sqlite3_bind_double(insertMeasurement, 7, *m.min) : sqlite3_bind_null(insertMeasurement, 7);
                m.max ? sqlite3_bind_double(insertMeasurement, 8, *m.max) : sqlite3_bind_null(insertMeasurement, 8);
                step(insertMeasurement);
            }
        }
        // A run without acquisition figures gets no row in this table.
        if (run.acquisition) {
            sqlite3_bind_int64(insertAcquisition, 1, id);
            sqlite3_bind_int64(insertAcquisition, 2, run.acquisition->expectedBlocks);
            sqlite3_bind_int64(insertAcquisition, 3, run.acquisition->receivedBlocks);
            sqlite3_bind_int64(insertAcquisition, 4, run.acquisition->lostBlocks);
            sqlite3_bind_int64(insertAcquisition, 5, run.acquisition->mostWaitingBlocks);
            sqlite3_bind_double(insertAcquisition, 6, run.acquisition->longestIntervalSeconds);
            step(insertAcquisition);
        }
        // Comes after the run's own insert, since it ranks the rows already in the table, and
        // before COMMIT, so the run and its attempt number appear together.
        text(numberAttempts, 1, serial);
        text(numberAttempts, 2, run.backend);
        step(numberAttempts);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Statements go before the connection: sqlite3_close refuses to close while one is still open.
    for (sqlite3_stmt* s : {insertRun, insertStep, insertMeasurement, insertAcquisition, numberAttempts})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

// A database of the benchmark's own on the server the environment names.
void BM_StoreRunPostgres(benchmark::State& state)
{
    // The process id in the name keeps benchmarks running at once on one server apart.
    const std::string name = "kx_store_bench_" + std::to_string(::getpid());
    // CREATE and DROP DATABASE are sent from the server's `postgres` database, as neither can be
    // run from inside the database it concerns. Host, port and user come from libpq's environment
    // variables, and each call has a connection of its own.
    const auto maintenance = [](const std::string& sql) {
        PGconn* c = PQconnectdb("dbname=postgres");
        const bool ok = PQstatus(c) == CONNECTION_OK && PQresultStatus(PQexec(c, sql.c_str())) == PGRES_COMMAND_OK;
        PQfinish(c);
        return ok;
    };
    // Without a server the benchmark is reported as skipped and the others still run.
    if (!maintenance("CREATE DATABASE " + name)) {
        state.SkipWithError("no PostgreSQL server reachable (bench/store_bench.sh starts one)");
        return;
    }
    {
        std::string error;
        auto s = store::Store::open("dbname=" + name, &error);
        if (s)
            storeRuns(state, *s);
        else
            state.SkipWithError(error.c_str());
    }
    // The store's connection ended with the block above; PostgreSQL will not drop a database that
    // still has sessions.
    maintenance("DROP DATABASE " + name);
}

// Reports of many benches brought into a new SQLite store.
void BM_IngestReports(benchmark::State& state)
{
    BenchFolder folder;
    const auto reports = static_cast<int>(state.range(0));
    // One simulated check serves for all the files; only the uuid and serial differ from report to
    // report.
    check::CheckReport report = benchRun();
    fs::create_directory(folder.path + "/reports");
    for (int i = 0; i < reports; ++i) {
        report.stamp.uuid = check::newUuid();
        report.identity.serial = "KX-" + std::to_string(i);
        // The stream is a temporary, so each file is written out and closed before the next one
        // begins.
        std::ofstream(folder.path + "/reports/" + report.identity.serial + ".json") << check::jsonFileReport(report);
    }
    int round = 0;
    for (auto _ : state) {
        std::string error;
        // A new file each round (store1.sqlite, store2.sqlite and so on), so that every report is
        // new to the store it enters. Creating that store is part of the measured time.
        auto s = store::Store::open(folder.path + "/store" + std::to_string(++round) + ".sqlite", &error);
        const store::IngestResult r = s ? store::ingestReports(*s, {folder.path + "/reports"}) : store::IngestResult{};
        // A round that adds fewer reports than were written would look fast for the wrong reason,
        // so it ends the benchmark with the ingest's own summary, or with the opening error if
        // there was no store.
        if (!s || r.added != reports) {
            state.SkipWithError(s ? store::ingestSummary(r).c_str() : error.c_str());
            break;
        }
    }
    // Lets the library print reports per second: 3 iterations of 2000 reports count as 6000 items.
    state.SetItemsProcessed(state.iterations() * reports);
}

// Wall time is what counts here: waiting for the disk or for a database server uses hardly any CPU
// time of this process and would otherwise be missing from the figures.
BENCHMARK(BM_StoreRunSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareInsertsSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreRunPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();
// The argument is the number of report files, read as state.range(0).
BENCHMARK(BM_IngestReports)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
