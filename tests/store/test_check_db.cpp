// kx4160-check --db as a station runs it, on both engines: twenty benches
// writing at once, each run stored once; a store that does not take a run
// turns the run into an ERROR with the reason, never a PASS.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "StoreTargets.h"
#include "check/base/Sha256.h"
#include "store/Store.h"

using namespace kx::store;
using namespace kx::store::test;
namespace fs = std::filesystem;

namespace {

// The check's short run, the steps needing wiring skipped, with its output
// and standard error in files of the folder.
std::vector<std::string> checkArguments(const std::string& db, const std::string& serial, const std::string& folder)
{
    return {KX_CHECK_PROGRAM, "--language", "en", "--duration", "2", "--skip-analog", "--skip-counter", "--serial", serial,
            "--db",           db,         "--log", folder + "/log.csv", "--json-file", folder + "/" + serial + ".json"};
}

pid_t start(const std::vector<std::string>& args, const std::string& output)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

int exitOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CheckDb : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        KX_STORE_TARGET_OR_SKIP(GetParam(), target_);
        char tmpl[] = "/tmp/kx4160-check-db-XXXXXX";
        folder_ = ::mkdtemp(tmpl);
    }
    void TearDown() override
    {
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    std::unique_ptr<StoreTarget> target_;
    std::string folder_;
    std::string error_;
};

TEST_P(CheckDb, TwentyBenchesAtOnceStoreTwentyRunsEachOnce)
{
    constexpr int kBenches = 20;
    std::map<std::string, pid_t> benches;
    for (int i = 1; i <= kBenches; ++i) {
        const std::string serial = "B-" + std::to_string(i);
        benches[serial] = start(checkArguments(target_->where(), serial, folder_), folder_ + "/" + serial + ".out");
    }
    std::map<std::string, std::string> verdictOf;
    for (const auto& [serial, pid] : benches) {
        const int rc = exitOf(pid);
        // A loaded machine may fail a run's block rate; no run may fail to be stored.
        ASSERT_TRUE(rc == 0 || rc == 1) << serial << " exit " << rc << ": " << contentsOf(folder_ + "/" + serial + ".out");
        verdictOf[serial] = rc == 0 ? "PASS" : "FAIL";
    }
    auto store = Store::open(target_->where(), &error_);
    ASSERT_TRUE(store) << error_;
    const auto rows = store->query("SELECT serial, verdict, count(*) FROM run GROUP BY serial, verdict", {}, &error_);
    ASSERT_TRUE(rows) << error_;
    std::map<std::string, std::string> stored;
    for (const Row& r : *rows) {
        EXPECT_EQ(std::get<int64_t>(r[2]), 1) << std::get<std::string>(r[0]);
        stored[std::get<std::string>(r[0])] = std::get<std::string>(r[1]);
    }
    EXPECT_EQ(stored, verdictOf);
    const auto steps = store->query("SELECT count(*) FROM step", {}, &error_);
    ASSERT_TRUE(steps) << error_;
    EXPECT_EQ(std::get<int64_t>((*steps)[0][0]), kBenches * 9);
    // Each run's uuid is its JSON report's, and its row names that file, and no other.
    const auto uuids = store->query("SELECT serial, uuid, json_file, html_file, junit_file FROM run", {}, &error_);
    ASSERT_TRUE(uuids) << error_;
    for (const Row& r : *uuids) {
        const std::string json = folder_ + "/" + std::get<std::string>(r[0]) + ".json";
        EXPECT_NE(contentsOf(json).find(std::get<std::string>(r[1])), std::string::npos);
        EXPECT_EQ(r[2], Value{json});
        EXPECT_EQ(r[3], Value{});
        EXPECT_EQ(r[4], Value{});
    }
}

// The store is there at the start and refuses the run at the end (a
// trigger stands for a full disk, a lost connection, a lock held too long).
TEST_P(CheckDb, ARunTheStoreRefusesIsAnErrorWithTheReason)
{
    {
        auto store = Store::open(target_->where(), &error_);
        ASSERT_TRUE(store) << error_;
        const std::vector<std::string> trigger =
            GetParam() == Engine::Sqlite
                ? std::vector<std::string>{"CREATE TRIGGER refuse BEFORE INSERT ON step BEGIN "
                                           "SELECT RAISE(ABORT, 'the test refuses the run'); END"}
                : std::vector<std::string>{"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                           "RAISE EXCEPTION 'the test refuses the run'; END $$ LANGUAGE plpgsql",
                                           "CREATE TRIGGER refuse BEFORE INSERT ON step EXECUTE FUNCTION refuse()"};
        for (const std::string& sql : trigger) ASSERT_TRUE(store->query(sql, {}, &error_)) << error_;
    }
    const std::string output = folder_ + "/KX-1.out";
    const int rc = exitOf(start(checkArguments(target_->where(), "KX-1", folder_), output));
    EXPECT_EQ(rc, 2);
    const std::string said = contentsOf(output);
    EXPECT_NE(said.find("kx4160-check: --db: the run could not be stored: "), std::string::npos) << said;
    EXPECT_NE(said.find("the test refuses the run"), std::string::npos) << said;
    // The log's line is the run's final verdict: ERROR, with why.
    const std::string log = contentsOf(folder_ + "/log.csv");
    EXPECT_NE(log.find(",KX-1,,,ERROR,"), std::string::npos) << log;
    // The report was written before, and the store holds nothing of the run.
    EXPECT_TRUE(fs::exists(folder_ + "/KX-1.json"));
    auto store = Store::open(target_->where(), &error_);
    ASSERT_TRUE(store) << error_;
    const auto rows = store->query("SELECT count(*) FROM run", {}, &error_);
    ASSERT_TRUE(rows) << error_;
    EXPECT_EQ(std::get<int64_t>((*rows)[0][0]), 0);
}

#ifdef KX_STANDIN_DIR
// A run on the maker's libraries (the stand-ins) names each file loaded
// with its SHA-256, in the store and in the JSON report alike.
TEST_P(CheckDb, AMakerRunNamesItsLibrariesWithTheirSha256)
{
    ::setenv("KX_STANDIN_WIRING", "da0,da1,counter1,counter2", 1);
    // A card number of this case's own: the other tests' runs on the
    // stand-ins (and this case on the other engine) hold theirs while they
    // drive them.
    const std::string cardNo = std::to_string(3030 + static_cast<int>(GetParam()));
    ::setenv("KX_STANDIN_CARDS", (cardNo + "=E000").c_str(), 1);
    std::vector<std::string> args = checkArguments(target_->where(), "KX-M", folder_);
    args.insert(args.begin() + 1, {"--card", "maker", "--maker-lib-dir", KX_STANDIN_DIR, "--card-no", cardNo});
    const std::string output = folder_ + "/KX-M.out";
    const int rc = exitOf(start(args, output));
    ASSERT_TRUE(rc == 0 || rc == 1) << contentsOf(output);
    auto store = Store::open(target_->where(), &error_);
    ASSERT_TRUE(store) << error_;
    const auto rows = store->query(
        "SELECT l.path, l.sha256 FROM library l JOIN run r ON r.id = l.run_id WHERE r.backend = 'maker' "
        "ORDER BY l.position",
        {}, &error_);
    ASSERT_TRUE(rows) << error_;
    ASSERT_EQ(rows->size(), 3u);
    const std::string report = contentsOf(folder_ + "/KX-M.json");
    for (const Row& r : *rows) {
        const std::string path = std::get<std::string>(r[0]);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(KX_STANDIN_DIR)) << path;
        EXPECT_EQ(std::get<std::string>(r[1]), kx::check::sha256Hex(contentsOf(path))) << path;
        EXPECT_NE(report.find(std::get<std::string>(r[1])), std::string::npos) << path;
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Engines, CheckDb, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& engine) { return std::string(engineName(engine.param)); });

} // namespace
