// Reports that appear whole or not at all, and a results log that two
// processes append to at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/Files.h"
#include "check/ResultsLog.h"

using namespace kx::check;
namespace fs = std::filesystem;

namespace {

// A fresh, empty folder of the test's own.
struct TempFolder {
    TempFolder()
    {
        char tmpl[] = "/tmp/kx4160-files-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string file(const char* name) const { return path + "/" + name; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(path)) n.push_back(e.path().filename().string());
        return n;
    }
    std::string path;
};

std::string contentsOf(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

} // namespace

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneLeavingNoTemporaryFile)
{
    TempFolder dir;
    const std::string path = dir.file("report.xml");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "first\n", &error)) << error;
    EXPECT_EQ(contentsOf(path), "first\n");
    ASSERT_TRUE(writeFileAtomically(path, "second, longer\n", &error)) << error;
    EXPECT_EQ(contentsOf(path), "second, longer\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"report.xml"});
}

TEST(AtomicFile, AReaderHoldingTheOldFileKeepsItWhole)
{
    TempFolder dir;
    const std::string path = dir.file("report.json");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, std::string(100000, 'a'), &error)) << error;
    std::ifstream reader(path, std::ios::binary); // a station opened the report
    ASSERT_TRUE(writeFileAtomically(path, std::string(10, 'b'), &error)) << error;
    std::ostringstream seen;
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), std::string(100000, 'a')) << "the old file was rewritten in place";
    EXPECT_EQ(contentsOf(path), std::string(10, 'b'));
}

TEST(AtomicFile, AFolderThatIsNotThereIsAnErrorNamingThePath)
{
    TempFolder dir;
    const std::string path = dir.file("no-such-folder/report.xml");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(path, "x", &error));
    EXPECT_EQ(error.rfind(path + ": cannot create a temporary file beside it: ", 0), 0u) << error;
}

TEST(ResultsLog, ANewLogGetsItsHeaderOnceAndEachRunALine)
{
    TempFolder dir;
    const std::string path = dir.file("results.csv");
    std::string error;
    ASSERT_TRUE(appendLine(path, "h1,h2\n", "a,1\n", &error)) << error;
    ASSERT_TRUE(appendLine(path, "h1,h2\n", "b,2\n", &error)) << error;
    EXPECT_EQ(contentsOf(path), "h1,h2\na,1\nb,2\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"results.csv"});
}

TEST(ResultsLog, AnExistingFileIsAppendedToWithoutAHeader)
{
    TempFolder dir;
    const std::string path = dir.file("results.csv");
    std::ofstream(path) << "kept\n";
    std::string error;
    ASSERT_TRUE(appendLine(path, "header\n", "line\n", &error)) << error;
    EXPECT_EQ(contentsOf(path), "kept\nline\n");
}

TEST(ResultsLog, AFileThatCannotBeOpenedIsAnErrorNamingIt)
{
    TempFolder dir;
    std::string error;
    EXPECT_FALSE(appendLine(dir.path, "h\n", "l\n", &error)); // a folder
    EXPECT_EQ(error.rfind(dir.path + ": cannot be opened for appending: ", 0), 0u) << error;
}

TEST(ResultsLog, TwoProcessesAppendingAtOnceLoseAndMixNoLine)
{
    TempFolder dir;
    const std::string path = dir.file("results.csv");
    const std::string header = resultsLogHeader();
    constexpr int kLines = 300;
    // Both start together on a log that does not exist yet, so both race to
    // create it; long lines make a torn write visible.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (const char bench : {'A', 'B'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char c;
            ::close(go[1]);
            if (::read(go[0], &c, 1) != 0) ::_exit(3);
            for (int i = 0; i < kLines; ++i) {
                const std::string line =
                    std::string(1, bench) + std::to_string(i) + "," + std::string(500, bench) + "\n";
                std::string error;
                if (!appendLine(path, header, line, &error)) ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]); // both start now
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a bench failed to append";
    }

    const std::vector<std::string> lines = linesOf(contentsOf(path));
    ASSERT_EQ(lines.size(), 1u + 2 * kLines);
    EXPECT_EQ(lines.front() + "\n", header);
    std::map<char, int> next{{'A', 0}, {'B', 0}};
    for (size_t i = 1; i < lines.size(); ++i) {
        const char bench = lines[i].empty() ? '?' : lines[i][0];
        ASSERT_TRUE(next.count(bench)) << "line " << i << ": " << lines[i].substr(0, 40);
        // Each bench's lines whole and in its own order.
        EXPECT_EQ(lines[i], std::string(1, bench) + std::to_string(next[bench]++) + "," + std::string(500, bench))
            << "line " << i;
    }
    EXPECT_EQ(next['A'], kLines);
    EXPECT_EQ(next['B'], kLines);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"results.csv"}) << "a temporary file was left behind";
}
