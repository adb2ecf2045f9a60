// Ingest of the JSON reports of benches, on both engines: a folder and
// files, a file that is not a report refused by name, the same reports
// twice adding nothing, an old report without a uuid coming in once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "StoreTargets.h"
#include "check/model/CheckLimitsFile.h"
#include "check/writers/MachineReport.h"
#include "store/Ingest.h"
#include "check/base/Uuid.h"
#include "tests/check/CheckRun.h"

using namespace kx;
using namespace kx::store;
using namespace kx::store::test;
namespace fs = std::filesystem;

namespace {

// A JSON report of a simulated run of card `serial`, started at `time`.
std::string reportOf(const std::string& serial, const std::string& time, const char* fault = "", bool withUuid = true)
{
    // The fault string decides the verdict. With an empty one the run passes, and with "stuck0=04"
    // it fails, as the rows expected for KX-1 below show.
    kx::test::CheckRun run(kx::test::benchConfig(fault));
    run.report.describe({"kx4160-check 0.1.0", "maker", 1, {}, "bench-3", time}, {serial, "Lee", "F2"},
                        check::builtInLimits());
    // Set before the report is rendered on the next line, since the JSON carries what the stamp
    // holds at that moment.
    if (withUuid) run.report.stamp.uuid = check::newUuid();
    return check::jsonFileReport(run.report);
}

// The tests count reports and rows from zero, so they need the target's store to start empty.
// Reports go into a temporary folder of the test's own.
class IngestSuite : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // Comes first because the next line dereferences target_.
        KX_STORE_TARGET_OR_SKIP(GetParam(), target_);
        store_ = Store::open(target_->where(), &error_);
        ASSERT_TRUE(store_) << error_;
        // mkdtemp writes the chosen name over the six X's, so the template must be a writable
        // array. The result points into that array and is copied into folder_ before the array
        // goes out of scope.
        char tmpl[] = "/tmp/kx4160-ingest-XXXXXX";
        folder_ = ::mkdtemp(tmpl);
    }
    void TearDown() override
    {
        // folder_ is still empty when SetUp stopped before mkdtemp, by a skip or a failed open.
        // GoogleTest calls TearDown even then.
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    std::string put(const std::string& name, const std::string& bytes)
    {
        const fs::path path = fs::path(folder_) / name;
        // The name may hold subfolders: "bench-3/2027-01-04/KX-1.json" needs two levels made
        // before the file can be opened.
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is handed back.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Every row of every table, in one order.
    std::vector<Row> everything()
    {
        std::vector<Row> all;
        // Each query has an ORDER BY, so two calls on unchanged tables give equal vectors and a
        // plain == finds an added, lost or altered row.
        for (const char* sql : {"SELECT uuid, serial, verdict, attempt, last_attempt, started_at, ended_at FROM run "
                                "ORDER BY uuid",
                                "SELECT run_id, step_no, name, outcome, summary, suspect FROM step ORDER BY run_id, step_no",
                                "SELECT run_id, step_no, position, key, value FROM measurement "
                                "ORDER BY run_id, step_no, position",
                                "SELECT * FROM acquisition ORDER BY run_id"}) {
            // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
            // has to return one. The if below keeps a failed query from being dereferenced.
            auto rows = store_->query(sql, {}, &error_);
            EXPECT_TRUE(rows) << error_;
            if (rows) all.insert(all.end(), rows->begin(), rows->end());
        }
        return all;
    }

    std::unique_ptr<StoreTarget> target_;
    std::unique_ptr<Store> store_;
    std::string folder_;
    std::string error_;
};

TEST_P(IngestSuite, TheSameReportsTwiceAddNothing)
{
    // Two runs of one card half an hour apart, the first failing: they should become attempts 1
    // and 2, with the second marked as the last.
    put("bench-3/2027-01-04/KX-1.json", reportOf("KX-1", "2027-01-04T09:00:00+08:00", "stuck0=04"));
    put("bench-3/2027-01-04/KX-1-retest.json", reportOf("KX-1", "2027-01-04T09:30:00+08:00"));
    put("bench-3/2027-01-05/KX-2.json", reportOf("KX-2", "2027-01-05T10:00:00+08:00"));
    put("bench-3/2027-01-05/KX-2.junit.xml", "<testsuites/>"); // not a .json: not read
    // Outside bench-3 and passed by its own path, so the first ingest gets a folder and a single
    // file together: three reports from the one, one from the other.
    const std::string old = put("old/KX-3.json", reportOf("KX-3", "2026-12-30T16:00:00+08:00", "", false));

    const IngestResult first = ingestReports(*store_, {folder_ + "/bench-3", old});
    EXPECT_EQ(first.reports, 4);
    EXPECT_EQ(first.added, 4);
    EXPECT_EQ(first.alreadyStored, 0);
    EXPECT_TRUE(first.refused.empty());
    EXPECT_EQ(ingestExitCode(first), 0);
    EXPECT_EQ(ingestSummary(first), "ingest: 4 reports, 4 runs added, 0 already in the store\n");
    // Taken after the first ingest, to be held against the tables after the second.
    const auto rows = everything();
    auto attempts = store_->query("SELECT serial, attempt, last_attempt, verdict FROM run ORDER BY serial, attempt",
                                  {}, &error_);
    ASSERT_TRUE(attempts) << error_;
    const std::vector<Row> expected = {
        {std::string("KX-1"), int64_t{1}, int64_t{0}, std::string("FAIL")},
        {std::string("KX-1"), int64_t{2}, int64_t{1}, std::string("PASS")},
        {std::string("KX-2"), int64_t{1}, int64_t{1}, std::string("PASS")},
        {std::string("KX-3"), int64_t{1}, int64_t{1}, std::string("PASS")},
    };
    EXPECT_EQ(*attempts, expected);

    // Again, the folder above them all this time: the same rows.
    const IngestResult second = ingestReports(*store_, {folder_});
    // folder_ takes in both bench-3 and old, so it is three and one again. KX-3 carries no uuid in
    // its JSON and must still be known as stored.
    EXPECT_EQ(second.reports, 4);
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.alreadyStored, 4);
    EXPECT_EQ(everything(), rows);
}

TEST_P(IngestSuite, AFileThatIsNotAReportIsRefusedByNameAndTheOthersComeIn)
{
    const std::string good = put("KX-1.json", reportOf("KX-1", "2027-01-04T09:00:00+08:00"));
    // The name ends in .json but the content is CSV, so the refusal has to come from reading the
    // bytes and not from the extension.
    const std::string csv = put("results.json", "time,serial,verdict\n");
    // Valid JSON of another shape: it gets past the parser and is refused for what it holds.
    const std::string other = put("package.json", R"({"name": "station-tools", "version": "1.0.0"})");
    const std::string missing = folder_ + "/KX-9.json";
    const IngestResult r = ingestReports(*store_, {good, csv, other, missing});
    EXPECT_EQ(r.added, 1);
    // The refusals come in the order of the arguments, which the indexes below rely on. ASSERT
    // stops here if the size differs.
    ASSERT_EQ(r.refused.size(), 3u);
    EXPECT_EQ(r.refused[0], csv + ": not JSON");
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // "begins with". The rest of the reason is left open.
    EXPECT_EQ(r.refused[1].rfind(other + ": not a report", 0), 0u) << r.refused[1];
    EXPECT_EQ(r.refused[2], missing + ": no such file or folder");
    // One refused file is enough for exit code 2, even though a report was added.
    EXPECT_EQ(ingestExitCode(r), 2);
    const std::string summary = ingestSummary(r);
    // The refused files are not among the "1 report". The counts also take the singular at one,
    // where the first test has "4 reports, 4 runs".
    EXPECT_EQ(summary.rfind("ingest: 1 report, 1 run added, 0 already in the store; 3 files refused\n", 0), 0u)
        << summary;
    EXPECT_NE(summary.find("  refused " + csv + ": not JSON\n"), std::string::npos) << summary;
}

// More reports than one transaction takes: all of them, each once.
TEST_P(IngestSuite, ManyReportsGoInByTransactions)
{
    // The run is simulated once and its text reused; a fresh uuid is all that makes each copy a
    // run of its own.
    const std::string one = reportOf("KX-1", "2027-01-04T09:00:00+08:00");
    const size_t many = kIngestBatch + 7;
    for (size_t i = 0; i < many; ++i) {
        std::string report = one;
        const std::string uuid = check::newUuid();
        // The searched text is 8 characters long, so at is the first character of the uuid. The 36
        // replaced below is the length of a uuid in text, which leaves the rest of the JSON where
        // it was.
        const size_t at = report.find("\"uuid\":\"") + 8;
        report.replace(at, 36, uuid);
        put("r" + std::to_string(i) + ".json", report);
    }
    const IngestResult r = ingestReports(*store_, {folder_});
    EXPECT_EQ(r.added, static_cast<int>(many)) << r.error;
    // The copies share serial and start time, so they are all attempts of one card. A highest
    // attempt equal to the number of files shows that the numbering carries on from one
    // transaction to the next.
    auto count = store_->query("SELECT count(*), max(attempt) FROM run", {}, &error_);
    ASSERT_TRUE(count) << error_;
    EXPECT_EQ((*count)[0], (Row{static_cast<int64_t>(many), static_cast<int64_t>(many)}));
}

// The lambda puts the engine's name into the name of each test, so a failure tells which engine it
// was on.
INSTANTIATE_TEST_SUITE_P(Engines, IngestSuite, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& engine) { return std::string(engineName(engine.param)); });

} // namespace
