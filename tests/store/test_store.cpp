// The store's behaviour, the same cases on SQLite and on PostgreSQL: a run
// read back as it was written, a run written once however often it comes,
// all of a transaction or none of it, the card's attempts, the schema's
// version.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "SampleRuns.h"
#include "StoreTargets.h"
#include "store/PostgresConnection.h"
#include "store/Schema.h"
#include "store/SqliteConnection.h"
#include "store/Store.h"

using namespace kx::store;
using namespace kx::store::test;

namespace {

// Gives each case an open store on the engine of its parameter. Opening is a method of its own
// because several cases close the store and open the same target again. The cases count rows from
// zero, so the target must start empty.
class StoreSuite : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        KX_STORE_TARGET_OR_SKIP(GetParam(), target_);
        store_ = open();
        ASSERT_TRUE(store_) << error_;
    }

    std::unique_ptr<Store> open()
    {
        // Cleared so that a message found afterwards belongs to this opening and not to an earlier
        // call.
        error_.clear();
        return Store::open(target_->where(), &error_);
    }

    // Uses an error text of its own, which leaves error_ as the case last saw it. A failed query
    // is reported and gives an empty vector, so callers that index the rows check the size first
    // where it can vary.
    std::vector<Row> rows(const std::string& sql, const std::vector<Value>& parameters = {})
    {
        std::string error;
        auto result = store_->query(sql, parameters, &error);
        EXPECT_TRUE(result) << error;
        return result ? *result : std::vector<Row>{};
    }

    // count(*) gives one row of one integer even for an empty table, hence [0][0]. The table's
    // name is joined into the text because SQL parameters cannot stand for names.
    int64_t count(const std::string& table) { return std::get<int64_t>(rows("SELECT count(*) FROM " + table)[0][0]); }

    // Each serial's runs by uuid: their attempt and whether it is the last (-1: no attempt).
    std::map<std::string, std::pair<int64_t, int64_t>> attempts()
    {
        std::map<std::string, std::pair<int64_t, int64_t>> out;
        for (const Row& r : rows("SELECT uuid, attempt, last_attempt FROM run")) {
            // A NULL comes back as a value that holds no integer. It maps to -1, which cannot be
            // mistaken for an attempt, since those start at 1.
            const auto number = [](const Value& v) { return std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : -1; };
            out[std::get<std::string>(r[0])] = {number(r[1]), number(r[2])};
        }
        return out;
    }

    // Declared before store_, so destroyed after it: the store is closed before its target goes
    // away.
    std::unique_ptr<StoreTarget> target_;
    std::unique_ptr<Store> store_;
    std::string error_;
};

TEST_P(StoreSuite, ARunReadsBackAsItWasWritten)
{
    StoredRun plain = sampleRun(testUuid(1), "SN-1", "2027-01-04T09:15:02+08:00");
    plain.htmlFile = "/srv/reports/SN-1_20270104T091502.html";
    plain.jsonFile = "/srv/reports/SN-1_20270104T091502.json";
    plain.junitFile = "/srv/reports/SN-1_20270104T091502.xml";
    // Names no report files, unlike the run above, so both filled and absent paths are read back.
    StoredRun failed = sampleRun(testUuid(2), "SN-1", "2027-01-04T09:20:00+08:00", "FAIL");
    // A run that never reached the card: no base, no steps, the built-in limits, no identity.
    StoredRun none = sampleRun(testUuid(3), "", "2027-01-03T23:59:59-05:30", "ERROR");
    // From here on the optional parts are emptied, while the lists and flags that the other runs
    // may leave at their defaults are set. The run also starts at 23:59:59 and ends two seconds
    // later, on the next day.
    none.cardBase.reset();
    none.steps.clear();
    none.acquisition.reset();
    none.libraries.clear();
    none.limitsSha256.clear();
    none.operatorName.clear();
    none.fixture.clear();
    none.backend = "sim";
    none.endedAt = "2027-01-04T00:00:01-05:30";
    none.notTested = {"digital I/O", "DA0", "counter 1"};
    none.configSha256 = std::string(64, 'c');
    none.requireAll = true;
    for (const StoredRun& run : {plain, failed, none}) {
        SCOPED_TRACE(run.uuid);
        ASSERT_TRUE(store_->write(run, &error_)) << error_;
        const auto back = store_->readRun(run.uuid, &error_);
        ASSERT_TRUE(back) << error_;
        // Compares the whole record, so a field left out of the writing or the reading shows up as
        // soon as one of the three runs sets it.
        EXPECT_EQ(*back, run);
    }
    // A uuid that was not written gives no run.
    EXPECT_FALSE(store_->readRun(testUuid(99), &error_));
    // Two runs of nine steps and one of none make 18; at 36 measurements a run, the next line has
    // 72.
    EXPECT_EQ(count("step"), 18);
    EXPECT_EQ(count("measurement"), 72);
}

TEST_P(StoreSuite, TheTimesAreKeptInUtcWithTheirOffsetAndTheBenchsDay)
{
    ASSERT_TRUE(store_->write(sampleRun(testUuid(1), "SN-1", "2027-01-04T01:15:02+08:00"), &error_)) << error_;
    const auto r = rows("SELECT started_at, start_utc, start_offset_minutes, start_day FROM run");
    ASSERT_EQ(r.size(), 1u);
    // 01:15:02 at +08:00 is 17:15:02 UTC of the day before, yet the day kept is the 4th, as the
    // bench had it. The original text is kept beside the UTC one.
    EXPECT_EQ(r[0], (Row{std::string("2027-01-04T01:15:02+08:00"), std::string("2027-01-03T17:15:02Z"), int64_t{480},
                         std::string("2027-01-04")}));
}

TEST_P(StoreSuite, ARunComesInOnceHoweverOftenItIsWritten)
{
    const std::vector<StoredRun> runs = {sampleRun(testUuid(1), "SN-1", "2027-01-04T09:00:00+08:00"),
                                         sampleRun(testUuid(2), "SN-2", "2027-01-04T09:05:00+08:00", "FAIL")};
    WriteCount first, second;
    ASSERT_TRUE(store_->write(runs, &first, &error_)) << error_;
    // The second time with one run changed: the stored one stays as it was.
    std::vector<StoredRun> again = runs;
    // The uuid stays the same, so the run counts as already stored although its content differs.
    // The last check of this case shows that the stored verdict is still PASS.
    again[0].verdict = "FAIL";
    // A new run among known ones must still go in: one added, two already stored.
    again.push_back(sampleRun(testUuid(3), "SN-3", "2027-01-04T09:10:00+08:00"));
    ASSERT_TRUE(store_->write(again, &second, &error_)) << error_;
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.alreadyStored, 0);
    EXPECT_EQ(second.added, 1);
    EXPECT_EQ(second.alreadyStored, 2);
    EXPECT_EQ(count("run"), 3);
    // Three runs of nine steps. The runs that came twice did not add their steps again.
    EXPECT_EQ(count("step"), 27);
    EXPECT_EQ(store_->readRun(testUuid(1), &error_)->verdict, "PASS");
}

TEST_P(StoreSuite, AWriteIsAllOrNothing)
{
    // Placed second in the write, so that a good run comes before it and has to be undone with it.
    StoredRun broken = sampleRun(testUuid(2), "SN-2", "2027-01-04T09:05:00+08:00");
    broken.endedAt = "yesterday";
    const std::vector<StoredRun> runs = {sampleRun(testUuid(1), "SN-1", "2027-01-04T09:00:00+08:00"), broken};
    EXPECT_FALSE(store_->write(runs, nullptr, &error_));
    EXPECT_NE(error_.find("yesterday"), std::string::npos) << error_;
    // A step the engine refuses, after the run's row went in.
    StoredRun refused = sampleRun(testUuid(3), "SN-3", "2027-01-04T09:10:00+08:00");
    // The fifth step, so steps before it are already on their way in when the write fails.
    refused.steps[4].outcome = "MAYBE";
    EXPECT_FALSE(store_->write(refused, &error_));
    // Checked once for both failed writes: neither the good first run nor a part of the refused
    // one may be left in any of the five tables.
    for (const char* table : {"run", "step", "measurement", "acquisition", "library"}) EXPECT_EQ(count(table), 0) << table;
    // The store takes the next write as usual.
    EXPECT_TRUE(store_->write(runs[0], &error_)) << error_;
}

// A card's attempts: its runs that judged it, by start, the latest the last.
TEST_P(StoreSuite, AttemptsCountTheRunsThatJudgedTheCard)
{
    // A failure put down to the bench does not judge the card, so this run should get no attempt.
    StoredRun benchFault = sampleRun(testUuid(3), "SN-1", "2027-01-04T09:10:00+08:00", "FAIL");
    benchFault.steps[5].suspect = "bench";
    // Same card and same start as the first run, but on another backend. It gets a count of its
    // own and is attempt 1 and last there.
    StoredRun onSim = sampleRun(testUuid(6), "SN-1", "2027-01-04T09:00:00+08:00");
    onSim.backend = "sim";
    // Of the runs of SN-1 on the default backend, 1 and 4 count. Run 2 ended in ERROR and run 3
    // suspects the bench; run 7 names no card at all.
    const std::vector<StoredRun> runs = {
        sampleRun(testUuid(1), "SN-1", "2027-01-04T09:00:00+08:00", "FAIL"),
        sampleRun(testUuid(2), "SN-1", "2027-01-04T09:05:00+08:00", "ERROR"),
        benchFault,
        sampleRun(testUuid(4), "SN-1", "2027-01-04T02:15:00+00:00"), // 10:15 at +08:00
        sampleRun(testUuid(5), "SN-2", "2027-01-04T09:00:00+08:00"),
        onSim,
        sampleRun(testUuid(7), "", "2027-01-04T09:00:00+08:00"),
    };
    ASSERT_TRUE(store_->write(runs, nullptr, &error_)) << error_;
    // Each pair is the attempt and the last flag. Run 4 starts at 02:15 by its text but at 10:15
    // on the bench's clock, so it follows run 1 as attempt 2; ordering by the text would turn them
    // round.
    std::map<std::string, std::pair<int64_t, int64_t>> expected = {
        {testUuid(1), {1, 0}}, {testUuid(2), {-1, -1}}, {testUuid(3), {-1, -1}}, {testUuid(4), {2, 1}},
        {testUuid(5), {1, 1}}, {testUuid(6), {1, 1}},   {testUuid(7), {-1, -1}},
    };
    EXPECT_EQ(attempts(), expected);

    // A run from before the others, brought later by ingest, is the first attempt.
    ASSERT_TRUE(store_->write(sampleRun(testUuid(8), "SN-1", "2027-01-03T17:00:00+08:00"), &error_)) << error_;
    // It starts the afternoon before, so the attempts already stored move up by one: run 1 goes
    // from 1 to 2 and run 4 from 2 to 3. Run 4 stays the last, though run 8 was written after it.
    expected[testUuid(8)] = {1, 0};
    expected[testUuid(1)] = {2, 0};
    expected[testUuid(4)] = {3, 1};
    EXPECT_EQ(attempts(), expected);
}

TEST_P(StoreSuite, OpeningAgainKeepsTheRunsAndTheSchema)
{
    ASSERT_TRUE(store_->write(sampleRun(testUuid(1), "SN-1", "2027-01-04T09:00:00+08:00"), &error_)) << error_;
    // Closed first, so that the next line reads the runs from the target and not through a
    // connection still open.
    store_.reset();
    store_ = open();
    ASSERT_TRUE(store_) << error_;
    EXPECT_EQ(store_->schemaVersion(), kSchemaVersion);
    EXPECT_EQ(count("run"), 1);
    // Opening again must not add a second version row.
    EXPECT_EQ(count("schema_version"), 1);
}

TEST_P(StoreSuite, ANewerSchemaIsRefusedAndLeftAsItIs)
{
    // Stands in for a store made by a later program. The update gives no rows, so the result of
    // rows() is dropped.
    rows("UPDATE schema_version SET version = ?", {int64_t{kSchemaVersion + 1}});
    store_.reset();
    EXPECT_FALSE(open());
    EXPECT_NE(error_.find("newer than this program knows"), std::string::npos) << error_;
    // The message has to name the version found in the store.
    EXPECT_NE(error_.find("version " + std::to_string(kSchemaVersion + 1)), std::string::npos) << error_;
}

TEST_P(StoreSuite, QueriesTakeParametersAndGiveTypedValues)
{
    ASSERT_TRUE(store_->write(sampleRun(testUuid(1), "SN-1", "2027-01-04T09:00:00+08:00"), &error_)) << error_;
    // Both engines get the same text with ? for the parameters, though PostgreSQL's own form is
    // $1, $2.
    const auto r = rows("SELECT serial, card_base, seconds, error, count(*) FROM run WHERE serial = ? AND card_no = ? "
                        "GROUP BY serial, card_base, seconds, error",
                        {std::string("SN-1"), int64_t{1}});
    ASSERT_EQ(r.size(), 1u);
    // Text, integer, floating point and NULL each come back as their own type, NULL as
    // std::monostate. The same row must come from both engines.
    EXPECT_EQ(r[0], (Row{std::string("SN-1"), int64_t{0xe000}, 6.25, std::monostate{}, int64_t{1}}));
    // A statement the engine refuses gives no result, and the message carries the name that was
    // not found.
    EXPECT_FALSE(store_->query("SELECT serial FROM nowhere", {}, &error_));
    EXPECT_NE(error_.find("nowhere"), std::string::npos) << error_;
}

// A writer killed (kill -9) while it stores run after run, at whatever
// point of a transaction the signal finds it, five times over: every run the
// store holds is whole, and the store opens and takes the next run.
TEST_P(StoreSuite, AWriterKilledMidRunLeavesEachRunWholeOrAbsent)
{
    // Closed before the fork, because a database connection must not be shared by a parent and its
    // child: both would use the same file handles or socket.
    store_.reset();
    const std::string where = target_->where();
    int first = 1;
    // Different delays, so that the signal falls at different points of the child's work.
    for (const int delayMs : {150, 230, 310, 390, 470}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = ::fork();
        if (child == 0) {
            std::string error;
            auto writer = Store::open(where, &error);
            // _exit leaves without running the exit handlers or flushing the buffers inherited
            // from the test program. Code 3 means the store did not open, and code 4 further down
            // that a write failed.
            if (!writer) ::_exit(3);
            // No end condition: the child leaves this loop by the signal or by a failed write. The
            // runs are spread over seven serials, and every third one fails, so attempts are being
            // renumbered while the kill comes.
            for (int n = first;; ++n)
                if (!writer->write(sampleRun(testUuid(n), "SN-" + std::to_string(n % 7), "2027-01-04T09:00:00+08:00",
                                             n % 3 ? "PASS" : "FAIL"),
                                   &error))
                    ::_exit(4);
        }
        // A moment the writer does not choose.
        ::usleep(static_cast<useconds_t>(delayMs) * 1000);
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before the store is opened again.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that left by itself with code 3 or 4 proves nothing about a kill, so the case
        // stops and shows the code.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << WEXITSTATUS(status);
        store_ = open();
        ASSERT_TRUE(store_) << error_;
        // Counts the children of each run by subqueries, so a run without any is listed with zeros
        // and not dropped, as an inner join would do.
        const auto runs = rows("SELECT r.uuid, (SELECT count(*) FROM step s WHERE s.run_id = r.id), "
                               "(SELECT count(*) FROM measurement m WHERE m.run_id = r.id), "
                               "(SELECT count(*) FROM acquisition a WHERE a.run_id = r.id) FROM run r");
        // The uuid is compared with itself; what is tested are the counts of a whole sample run: 9
        // steps, 36 measurements and 1 acquisition.
        for (const Row& r : runs)
            ASSERT_EQ(r, (Row{r[0], int64_t{9}, int64_t{36}, int64_t{1}})) << std::get<std::string>(r[0]);
        // The next writer starts past every uuid tried, stored or not.
        first += 100000;
        // Closed again before the next round forks.
        store_.reset();
    }
    store_ = open();
    ASSERT_TRUE(store_) << error_;
    // With no runs stored, the loop over the rows above would have passed without checking
    // anything.
    EXPECT_GT(count("run"), 0) << "no run was stored before the kills";
    // The writers count from 1 upwards, so uuid 0 is still free and this must be a real insert.
    ASSERT_TRUE(store_->write(sampleRun(testUuid(0), "SN-0", "2027-01-04T10:00:00+08:00"), &error_)) << error_;
}

// A store the first schema made, holding a run: opening it with this program
// brings it to the current schema, its run still there and naming no report
// file, and a new run's row names its files.
class FirstSchemaStore : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { KX_STORE_TARGET_OR_SKIP(GetParam(), target_); }

    std::unique_ptr<StoreTarget> target_;
};

TEST_P(FirstSchemaStore, OpensMigratedWithItsRunsAndTheReportFileColumns)
{
    std::string error;
    {
        kx::Sentence refused;
        // Opens a bare connection, since Store::open would create or migrate the schema. It closes
        // at the end of this block, before the store is opened below.
        auto db = GetParam() == Engine::Sqlite ? openSqlite(target_->where(), &refused)
                                               : openPostgres(target_->where(), &refused);
        ASSERT_TRUE(db) << refused.english();
        for (const std::string& sql : firstSchema(GetParam())) ASSERT_TRUE(db->execute(sql, &error)) << sql << error;
        // Written out as SQL because Store::write works with the current schema. The run is given
        // as attempt 1 and last, the state that the migration has to keep.
        ASSERT_TRUE(db->execute(
            "INSERT INTO run (uuid, serial, host, program, backend, card_no, limits_name, limits_version, started_at, "
            "start_utc, start_offset_minutes, start_day, ended_at, end_utc, end_offset_minutes, verdict, exit_code, "
            "seconds, require_all, attempt, last_attempt) VALUES ('" + testUuid(1) + "', 'SN-1', 'bench7', "
            "'kx4160-check 0.1.0', 'maker', 1, 'built-in', '1', '2027-01-04T09:00:00+08:00', '2027-01-04T01:00:00Z', "
            "480, '2027-01-04', '2027-01-04T09:00:06+08:00', '2027-01-04T01:00:06Z', 480, 'PASS', 0, 6.25, 1, 1, 1)",
            &error))
            << error;
    }
    auto store = Store::open(target_->where(), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->schemaVersion(), kSchemaVersion);
    const auto version = store->query("SELECT version FROM schema_version", {}, &error);
    ASSERT_TRUE(version) << error;
    // One row with the current version: the migration replaces the old number and does not add a
    // row beside it.
    EXPECT_EQ(*version, (std::vector<Row>{Row{int64_t{kSchemaVersion}}}));
    const auto old = store->readRun(testUuid(1), &error);
    ASSERT_TRUE(old) << error;
    EXPECT_EQ(old->serial, "SN-1");
    // A file that was not recorded reads back as an empty text, while the column itself holds
    // NULL, as the query below shows.
    EXPECT_EQ(old->htmlFile, "");
    const auto files = store->query("SELECT serial, json_file, junit_file, html_file FROM run", {}, &error);
    ASSERT_TRUE(files) << error;
    EXPECT_EQ(*files, (std::vector<Row>{Row{std::string("SN-1"), std::monostate{}, std::monostate{}, std::monostate{}}}));

    // The old run keeps its place among the card's attempts.
    StoredRun next = sampleRun(testUuid(2), "SN-1", "2027-01-04T10:00:00+08:00");
    next.htmlFile = "/srv/reports/SN-1_20270104T100000.html";
    ASSERT_TRUE(store->write(next, &error)) << error;
    const auto after = store->query("SELECT uuid, attempt, html_file FROM run ORDER BY attempt", {}, &error);
    ASSERT_TRUE(after) << error;
    // The new run starts an hour after the old one, so it becomes attempt 2 with its file named,
    // and the old row still has NULL there.
    EXPECT_EQ(*after, (std::vector<Row>{Row{testUuid(1), int64_t{1}, std::monostate{}},
                                        Row{testUuid(2), int64_t{2}, next.htmlFile}}));
    // Opened again, nothing is migrated twice.
    store.reset();
    store = Store::open(target_->where(), &error);
    ASSERT_TRUE(store) << error;
    // The path written before closing is still there, so the second opening did not make the
    // column anew.
    EXPECT_EQ(store->readRun(testUuid(2), &error)->htmlFile, next.htmlFile);
}

// A TEST_P has no cases until its fixture is instantiated, so each of the two fixtures in here
// needs its own line.
INSTANTIATE_TEST_SUITE_P(Engines, FirstSchemaStore, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& engine) { return std::string(engineName(engine.param)); });

INSTANTIATE_TEST_SUITE_P(Engines, StoreSuite, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& engine) { return std::string(engineName(engine.param)); });

} // namespace
