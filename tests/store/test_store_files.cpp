// A SQLite store that cannot be had: a file that is not a store or is
// damaged, one that cannot be written, a disk that fills up; and the
// connection texts refused before any server is asked.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "SampleRuns.h"
#include "StoreTargets.h"
#include "store/LocalDisk.h"
#include "store/Store.h"

using namespace kx::store;
using namespace kx::store::test;
namespace fs = std::filesystem;

namespace {

class SqliteFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        target_ = makeTarget(Engine::Sqlite, &why);
        path_ = target_->where();
    }
    void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string openError()
    {
        std::string error;
        EXPECT_FALSE(Store::open(path_, &error));
        return error;
    }

    std::unique_ptr<StoreTarget> target_;
    std::string path_;
};

// Benches that open a new store at the same moment contend for its switch to
// the write-ahead log, which SQLite refuses at once rather than after its busy
// timeout: every one of them must still open it. Each bench a process of its
// own, let go together through a pipe.
TEST_F(SqliteFile, BenchesOpeningANewStoreAtOnceAllOpenIt)
{
    constexpr int kBenches = 20;
    int failedRounds = 0;
    for (int round = 0; round < 10; ++round) {
        const std::string path = path_ + "." + std::to_string(round);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> benches;
        for (int b = 0; b < kBenches; ++b) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char byte;
                [[maybe_unused]] const ssize_t n = ::read(go[0], &byte, 1); // until the parent closes it
                std::string error;
                _exit(Store::open(path, &error) ? 0 : 1);
            }
            benches.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]); // all of them at once
        int refused = 0;
        for (const pid_t pid : benches) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            refused += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(refused, 0) << "round " << round << ": " << refused << " of " << kBenches << " benches could not open it";
        failedRounds += refused > 0;
    }
    EXPECT_EQ(failedRounds, 0);
}

TEST_F(SqliteFile, AFileThatIsNoStoreIsRefusedByName)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"text", "serial,verdict\nSN-1,PASS\n"},
        {"a damaged database", std::string("SQLite format 3") + '\0' + std::string(4000, '\x5a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        const std::string error = openError();
        EXPECT_EQ(error.rfind(path_ + ": ", 0), 0u) << error;
        EXPECT_NE(error.find("not a results store or is damaged"), std::string::npos) << error;
    }
}

TEST_F(SqliteFile, ADatabaseOfSomethingElseIsNotTakenForAStore)
{
    std::string error;
    {
        auto store = Store::open(path_, &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->query("DROP TABLE schema_version", {}, &error)) << error;
    }
    error = openError();
    EXPECT_NE(error.find("not a results store"), std::string::npos) << error;
}

TEST_F(SqliteFile, AReadOnlyStoreIsRefusedAtOpen)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes a read-only file";
    std::string error;
    ASSERT_TRUE(Store::open(path_, &error)) << error;
    ::chmod(path_.c_str(), 0444);
    error = openError();
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    // A folder that takes no new file: the store cannot be made there.
    const fs::path folder = fs::path(path_).parent_path() / "locked";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0555);
    path_ = (folder / "runs.sqlite").string();
    error = openError();
    EXPECT_EQ(error.rfind(path_ + ": ", 0), 0u) << error;
}

// The disk fills up as the run is written: the write fails with the
// reason, and the store holds the runs before it, whole.
TEST_F(SqliteFile, AFullDiskFailsTheWriteAndKeepsTheStore)
{
    std::string error;
    {
        auto store = Store::open(path_, &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->write(sampleRun(testUuid(1), "SN-1", "2027-01-04T09:00:00+08:00"), &error)) << error;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        auto store = Store::open(path_, &error);
        if (!store) ::_exit(3);
        // No file may grow past its size now, as on a disk full past it.
        ::signal(SIGXFSZ, SIG_IGN);
        const auto size = static_cast<rlim_t>(fs::file_size(path_ + "-wal"));
        const rlimit limit{size, size};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(4);
        std::vector<StoredRun> many;
        for (int i = 2; i < 200; ++i) many.push_back(sampleRun(testUuid(i), "SN-2", "2027-01-04T09:00:00+08:00"));
        const bool written = store->write(many, nullptr, &error);
        const bool named = error.find(path_) == 0 && error.find("disk") != std::string::npos;
        ::_exit(written ? 1 : named ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto store = Store::open(path_, &error);
    ASSERT_TRUE(store) << error;
    const auto runs = store->query("SELECT count(*) FROM run", {}, &error);
    ASSERT_TRUE(runs) << error;
    EXPECT_EQ(std::get<int64_t>((*runs)[0][0]), 1);
    EXPECT_TRUE(store->readRun(testUuid(1), &error));
}

TEST(LocalDisk, NetworkFileSystemsAreToldByTheirMagicNumber)
{
    const std::pair<unsigned long, const char*> cases[] = {
        {0x6969, "NFS"},        {0xff534d42, "SMB/CIFS"}, {0xfe534d42, "SMB2"}, {0x517b, "SMB"},
        {0x01021997, "9p"},     {0x65735546, "FUSE"},     {0x00c36400, "Ceph"}, {0x5346414f, "AFS"},
        {0xef53, ""},           {0x01021994, ""},         {0x58465342, ""},     {0x9123683e, ""}, // ext4, tmpfs, XFS, Btrfs
        {0xffffffffff534d42UL, "SMB/CIFS"}, // a signed f_type, widened
    };
    for (const auto& [magic, name] : cases) EXPECT_EQ(networkFileSystemNamed(magic), name) << std::hex << magic;
    EXPECT_EQ(networkFileSystemOf("/tmp"), "");
    EXPECT_EQ(networkFileSystemOf("/tmp/not/yet/made/runs.sqlite"), "");
}

TEST(ConnectionText, APasswordIsRefusedAndNeverRepeated)
{
    for (const char* where : {"postgresql://line:s3cr3t-word@db.line.example/kx", "host=db password=s3cr3t-word",
                              "postgres://db.line.example/kx?password=s3cr3t-word"}) {
        SCOPED_TRACE(where);
        ASSERT_EQ(engineOf(where), Engine::Postgres);
        std::string error;
        EXPECT_FALSE(Store::open(where, &error));
        EXPECT_NE(error.find("password"), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cr3t"), std::string::npos) << error;
    }
}

TEST(ConnectionText, APostgresqlConnectionIsToldFromAFileName)
{
    const std::pair<const char*, Engine> cases[] = {
        {"postgresql://db.line.example/kx", Engine::Postgres},
        {"postgres://db.line.example/kx", Engine::Postgres},
        {"service=line", Engine::Postgres},
        {"host=db dbname=kx", Engine::Postgres},
        {"  dbname = kx", Engine::Postgres},
        {"/var/lib/kx4160/runs.sqlite", Engine::Sqlite},
        {"runs.sqlite", Engine::Sqlite},
        {"runs=2.sqlite", Engine::Sqlite},        // a file whose name holds "="
        {"/data/line=3/runs.sqlite", Engine::Sqlite},
        {"hosts=3.sqlite", Engine::Sqlite},       // no keyword of libpq's
        {"service", Engine::Sqlite},
    };
    for (const auto& [where, engine] : cases) EXPECT_EQ(engineOf(where), engine) << where;
}

} // namespace
