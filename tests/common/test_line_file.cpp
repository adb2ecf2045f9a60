// A file that grows by whole lines: emptied or kept as asked, and the lock
// another process holds is waited for or refused at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/LineFile.h"
#include "common/StopSignals.h"

using kx::LineFile;

namespace {

// Binary mode keeps the newline bytes as written. A path that can't be opened also reads as an
// empty string, so an expected "" proves emptiness, not that the file exists.
std::string contentsOf(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string freshPath(const char* name)
{
    const std::string path = ::testing::TempDir() + name;
    // Append keeps what it finds, so leftovers of an earlier run would change the expected text;
    // removing a file that isn't there is no error here.
    std::filesystem::remove(path);
    return path;
}

} // namespace

TEST(LineFile, ReplaceEmptiesTheFileAndAppendKeepsIt)
{
    const std::string path = freshPath("kx_line_file_modes.csv");
    std::ofstream(path) << "old\n";
    kx::Sentence error;
    {
        LineFile f;
        ASSERT_TRUE(f.open(path, LineFile::Mode::Append, &error)) << error.english();
        ASSERT_TRUE(f.append("kept\n", &error)) << error.english();
    }
    EXPECT_EQ(contentsOf(path), "old\nkept\n");
    {
        LineFile f;
        ASSERT_TRUE(f.open(path, LineFile::Mode::Replace, &error)) << error.english();
        EXPECT_EQ(contentsOf(path), "");
        ASSERT_TRUE(f.append("a\nb\n", &error)) << error.english();
        ASSERT_TRUE(f.append("c\n", &error)) << error.english();
        ASSERT_TRUE(f.sync(&error)) << error.english();
    }
    EXPECT_EQ(contentsOf(path), "a\nb\nc\n");
    std::filesystem::remove(path);
}

TEST(LineFile, ALockAnotherProcessHoldsIsRefusedAtOnceOrWaitedFor)
{
    const std::string path = freshPath("kx_line_file_lock.txt");
    int locked[2];
    ASSERT_EQ(::pipe(locked), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        LineFile f;
        if (!f.open(path, LineFile::Mode::Append, nullptr) || !f.lock(false, nullptr, nullptr)) ::_exit(1);
        if (::write(locked[1], "x", 1) != 1) ::_exit(1);
        ::usleep(200 * 1000);
        ::_exit(f.append("holder\n", nullptr) ? 0 : 1); // the lock goes with the process
    }
    char c = 0;
    ASSERT_EQ(::read(locked[0], &c, 1), 1);
    LineFile f;
    kx::Sentence error;
    ASSERT_TRUE(f.open(path, LineFile::Mode::Append, &error)) << error.english();
    bool busy = false;
    EXPECT_FALSE(f.lock(false, &busy, &error));
    EXPECT_TRUE(busy);
    EXPECT_EQ(error.english(), path + ": is in use by another program");
    EXPECT_TRUE(f.lock(true, &busy, &error)) << error.english();
    EXPECT_FALSE(busy);
    EXPECT_EQ(contentsOf(path), "holder\n") << "the lock was taken while the holder still had it";
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(locked[0]);
    ::close(locked[1]);
    std::filesystem::remove(path);
}

// Ctrl+C or SIGTERM while a lock is waited for ends the wait at once; one
// that came before the wait (the run it stopped is being logged) does not.
TEST(LineFile, AStopRequestedWhileWaitingForALockEndsTheWait)
{
    const std::string path = freshPath("kx_line_file_stop.txt");
    int locked[2];
    int release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        LineFile f;
        if (!f.open(path, LineFile::Mode::Append, nullptr) || !f.lock(false, nullptr, nullptr)) ::_exit(1);
        if (::write(locked[1], "x", 1) != 1) ::_exit(1);
        char c = 0;
        ::_exit(::read(release[0], &c, 1) == 1 ? 0 : 1); // holds the lock until told
    }
    char c = 0;
    ASSERT_EQ(::read(locked[0], &c, 1), 1);
    kx::catchStopSignals();
    // The request comes from another process while the lock is waited for.
    const pid_t asker = ::fork();
    ASSERT_GE(asker, 0);
    if (asker == 0) {
        ::usleep(300 * 1000);
        ::_exit(::kill(::getppid(), SIGTERM) == 0 ? 0 : 1);
    }
    LineFile f;
    kx::Sentence error;
    ASSERT_TRUE(f.open(path, LineFile::Mode::Append, &error)) << error.english();
    bool busy = false;
    EXPECT_FALSE(f.lock(true, &busy, &error));
    EXPECT_TRUE(busy);
    EXPECT_EQ(error.english(), path + ": the wait for its lock was ended by SIGTERM");
    // A wait begun after the request waits as ever.
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    EXPECT_TRUE(f.lock(true, &busy, &error)) << error.english();
    for (const pid_t child : {holder, asker}) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);
    std::filesystem::remove(path);
}
