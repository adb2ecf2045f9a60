// Reports that appear whole or not at all and replace nothing but a file,
// the limits file read only when it is one, and a results log that twenty
// benches append to at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/base/Files.h"
#include "check/writers/ResultsLog.h"
#include "common/FileIdentity.h"

using namespace kx::check;
using kx::FileKind;
using kx::fileKind;
using kx::fileKindText;
namespace fs = std::filesystem;

namespace {

// A fresh, empty folder of the test's own.
struct TempFolder {
    TempFolder()
    {
        // mkdtemp writes over the six X's in place, so the template must be a writable array
        // rather than a string literal. Each test thus gets a folder of its own, even when several
        // run at once.
        char tmpl[] = "/tmp/kx4160-files-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    // Takes the folder's whole contents with it, so a test need not tidy up. A forked child must
    // not return through here, or it would delete the folder under its parent; the children below
    // end in ::_exit, which runs no destructors.
    ~TempFolder() { fs::remove_all(path); }
    std::string file(const char* name) const { return path + "/" + name; }
    // The folder's own entries, not those of folders inside it. Their order is unspecified, so a
    // test that expects more than one name sorts them first.
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(path)) n.push_back(e.path().filename().string());
        return n;
    }
    std::string path;
};

// A file that cannot be opened gives an empty string, the same as an empty file. Binary, so that a
// BOM and line ends are compared byte for byte.
std::string contentsOf(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// getline drops each "\n", and a last line with no end comes back like any other. Callers that
// compare with a written line put the "\n" back.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

// A run as the log sees it.
CheckReport loggedRun(const std::string& serial)
{
    // The date and the duration are fixed, so two calls with the same serial give equal runs. The
    // tests rely on this: they build the expected line from a second call instead of keeping the
    // first run.
    CheckReport r;
    r.head.dateTime = "2026-12-25T00:01:40+00:00";
    r.identity = {serial, "张工", "F2"};
    r.seconds = 7.5;
    r.steps = {{Step::Lookup, Outcome::Pass, kx::Sentence::verbatim("card 1")},
               {Step::Digital, Outcome::Skip, kx::Sentence::verbatim("--skip-digital")}};
    return r;
}

// Runs `body` in a child process whose files may grow to `maxBytes` at most,
// as on a disk that is full past them; its exit code.
template <typename Body>
int inChildWithFileSizeLimit(rlim_t maxBytes, Body body)
{
    // The limit is set in a child because it holds for a whole process and, once the hard limit is
    // lowered, an ordinary process cannot raise it again. Writing past it raises SIGXFSZ, which
    // kills by default; ignored, it leaves the write to come back short or fail.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit alike. Exit code 99 keeps a failed setup apart from the codes `body`
        // returns.
        rlimit limit{maxBytes, maxBytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // -1 for a child that a signal ended: an exit code is 0 to 255, so the two cannot be confused.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The name a store's row keeps of a report: from the root whatever the
// working folder, with "." and ".." taken out, the file itself not needed.
TEST(AbsoluteFileName, PutsTheWorkingFolderBeforeARelativeName)
{
    // Taken at run time, since the tests may be started from any folder. Only the relative names
    // get it in front.
    const std::string here = fs::current_path().string();
    const struct {
        std::string given, expected;
    } cases[] = {
        {"/srv/reports/KX-1.html", "/srv/reports/KX-1.html"},
        {"/srv/reports/../out/./KX-1.json", "/srv/out/KX-1.json"},
        {"out/KX-1.xml", here + "/out/KX-1.xml"},
        {"./KX-1.html", here + "/KX-1.html"},
        {"out/报告/KX-1.html", here + "/out/报告/KX-1.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(absoluteFileName(c.given), c.expected) << c.given;
}

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneLeavingNoTemporaryFile)
{
    TempFolder dir;
    const std::string path = dir.file("report.xml");
    kx::Sentence error;
    ASSERT_TRUE(writeFileAtomically(path, "first\n", &error)) << error.english();
    EXPECT_EQ(contentsOf(path), "first\n");
    ASSERT_TRUE(writeFileAtomically(path, "second, longer\n", &error)) << error.english();
    EXPECT_EQ(contentsOf(path), "second, longer\n");
    // The one name left shows that neither write, the creating nor the replacing one, left a
    // second file behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"report.xml"});
}

TEST(AtomicFile, AReplacedReportKeepsItsPermissionsAndWhereTheCallerMayItsOwner)
{
    TempFolder dir;
    const std::string path = dir.file("r.json");
    // Only root may give a file to another user, so the owner is checked just when the tests run
    // as root.
    const bool root = ::geteuid() == 0;
    // 0444 is the case nobody may write to: replacing such a report takes write access to its
    // folder, not to the file.
    for (const mode_t mode : {0640, 0600, 0664, 0444}) {
        std::ofstream(path) << "old";
        // chmod sets the mode exactly, where creating the file would have passed it through the
        // umask: 0664 would become 0644 under a umask of 022.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // Root may give the file back to its user: a station's account keeps its reports.
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        kx::Sentence error;
        ASSERT_TRUE(writeFileAtomically(path, "new", &error)) << error.english();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // st_mode also holds the file's type; the mask leaves the permission bits and the set-id
        // and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
        EXPECT_EQ(contentsOf(path), "new");
        // Removed so that each mode starts on a newly made file, and so that the write after the
        // loop finds no old report whose mode it would keep.
        fs::remove(path);
    }
    // A new one gets what the umask leaves.
    const mode_t mask = ::umask(027);
    kx::Sentence error;
    ASSERT_TRUE(writeFileAtomically(path, "new", &error)) << error.english();
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640: the group loses write, others lose everything.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, AReaderHoldingTheOldFileKeepsItWhole)
{
    TempFolder dir;
    const std::string path = dir.file("report.json");
    kx::Sentence error;
    ASSERT_TRUE(writeFileAtomically(path, std::string(100000, 'a'), &error)) << error.english();
    // An open stream stays tied to the file it opened, not to the name. Were the report rewritten
    // in place, this reader would find ten b's; with a new file put under the name, it still gets
    // all 100000 a's.
    std::ifstream reader(path, std::ios::binary); // a station opened the report
    ASSERT_TRUE(writeFileAtomically(path, std::string(10, 'b'), &error)) << error.english();
    std::ostringstream seen;
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), std::string(100000, 'a')) << "the old file was rewritten in place";
    EXPECT_EQ(contentsOf(path), std::string(10, 'b'));
}

TEST(AtomicFile, AFolderThatIsNotThereIsAnErrorNamingThePath)
{
    TempFolder dir;
    const std::string path = dir.file("no-such-folder/report.xml");
    kx::Sentence error;
    EXPECT_FALSE(writeFileAtomically(path, "x", &error));
    // Only the start is compared, as the system's own reason follows it.
    EXPECT_EQ(error.english().rfind(path + ": cannot create a temporary file beside it: ", 0), 0u) << error.english();
}

TEST(AtomicFile, RefusesWhatIsNoFileAndLeavesItAsItIs)
{
    TempFolder dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = dir.file("dangling");
    fs::create_symlink(dir.file("nowhere"), dangling);
    fs::create_directory(dir.file("folder"));
    struct Case {
        std::string path;
        FileKind kind;
    };
    // A rename onto a FIFO, a device or a dangling link would succeed and put a plain file in its
    // place, for root even on /dev/null. So the kind has to be checked before anything is written.
    for (const Case& c : {Case{fifo, FileKind::Special}, Case{"/dev/null", FileKind::Special},
                          Case{dir.file("folder"), FileKind::Folder}, Case{dangling, FileKind::BrokenLink}}) {
        kx::Sentence error;
        EXPECT_FALSE(writeFileAtomically(c.path, "{}\n", &error)) << c.path;
        EXPECT_EQ(error.english(), c.path + ": is " + fileKindText(c.kind).english() + ", not a file to write a report to");
        // Asked again after the attempt: a path that had been replaced would now be an ordinary
        // file.
        EXPECT_EQ(fileKind(c.path), c.kind) << c.path << " was replaced";
    }
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
}

TEST(AtomicFile, ALinkIsWrittenThroughToItsFileAndStays)
{
    TempFolder dir;
    fs::create_directory(dir.file("reports"));
    const std::string target = dir.file("reports/board-7.json");
    std::ofstream(target) << "old\n";
    const std::string link = dir.file("latest.json");
    fs::create_symlink(target, link);
    kx::Sentence error;
    // Putting the new file under the link's own name would turn latest.json into a plain file and
    // leave board-7.json with its old text. The two checks that follow tell these apart.
    ASSERT_TRUE(writeFileAtomically(link, "new\n", &error)) << error.english();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentsOf(target), "new\n");
    std::vector<std::string> names = dir.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"latest.json", "reports"}));
    EXPECT_EQ(fs::directory_iterator(dir.file("reports"))->path().filename(), "board-7.json");
}

TEST(AtomicFile, TheNextWriteRemovesWhatAKilledRunLeftButNotAFileInUse)
{
    TempFolder dir;
    const std::string path = dir.file("out.json");
    std::ofstream(path + ".kx4160-tmp-Az3olh") << "{\"half"; // its writer was killed: no lock on it
    const std::string inUse = path + ".kx4160-tmp-Q9x2kd";
    std::ofstream(inUse) << "{\"being written";
    const int held = ::open(inUse.c_str(), O_RDONLY);
    // A read-only descriptor is enough for an exclusive flock. The lock lasts while `held` is
    // open, so it is closed only after the child has ended.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Has the same kind of suffix but belongs to another report, so a write of out.json must leave
    // it alone even though nobody holds a lock on it.
    std::ofstream(dir.file("other.json.kx4160-tmp-Bq81zz")) << "another report's";
    kx::Sentence error;
    const pid_t pid = ::fork(); // another process: a lock of our own would not stop us
    if (pid == 0) ::_exit(writeFileAtomically(path, "{}\n", &error) ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(held);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contentsOf(path), "{}\n");
    std::vector<std::string> names = dir.names();
    std::sort(names.begin(), names.end());
    // Of the three leftovers only the unlocked one of out.json itself is gone.
    EXPECT_EQ(names, (std::vector<std::string>{"other.json.kx4160-tmp-Bq81zz", "out.json", "out.json.kx4160-tmp-Q9x2kd"}));
}

TEST(ReadWholeFile, ReadsOnlyAFileOfAtMostItsLimit)
{
    TempFolder dir;
    const std::string fifo = dir.file("fifo"); // no writer: opening it would wait for ever
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The limit is inclusive: 1024 bytes are read, 1025 are refused.
    const std::string exact = dir.file("exact.conf");
    std::ofstream(exact) << std::string(1024, 'x');
    const std::string over = dir.file("over.conf");
    std::ofstream(over) << std::string(1025, 'x');
    struct Case {
        std::string path;
        std::string error; // empty: read
    };
    const Case cases[] = {
        {exact, ""},
        {over, over + ": is larger than 1024 bytes"},
        {"/dev/zero", "/dev/zero: is a device, FIFO or socket, not a file to read"},
        {fifo, fifo + ": is a device, FIFO or socket, not a file to read"},
        {dir.path, dir.path + ": is a folder, not a file to read"},
        {dir.file("missing"), dir.file("missing") + ": cannot be opened"},
    };
    for (const Case& c : cases) {
        std::string bytes;
        kx::Sentence error;
        EXPECT_EQ(readWholeFile(c.path, &bytes, &error, 1024), c.error.empty()) << c.path;
        // For the file that is read, this also checks that the sentence was left empty.
        EXPECT_EQ(error.english(), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(bytes.size(), 1024u);
        }
    }
}

TEST(ResultsLog, ANewOrEmptyLogGetsItsHeaderOnceAndEachRunALine)
{
    TempFolder dir;
    for (const bool existsEmpty : {false, true}) {
        const std::string path = dir.file(existsEmpty ? "empty.csv" : "new.csv");
        // Creates the empty file and closes it at once. The braces matter: with parentheses the
        // statement would declare a stream named `path` and create nothing.
        if (existsEmpty) std::ofstream{path};
        kx::Sentence error;
        ASSERT_TRUE(appendResultsLog(path, loggedRun("KX-1"), &error)) << error.english();
        ASSERT_TRUE(appendResultsLog(path, loggedRun("KX-2"), &error)) << error.english();
        EXPECT_EQ(contentsOf(path), resultsLogHeader() + resultsLogLine(loggedRun("KX-1")) +
                                        resultsLogLine(loggedRun("KX-2")));
    }
    // One log from each round and nothing else.
    EXPECT_EQ(dir.names().size(), 2u) << "a temporary file was left behind";
}

TEST(ResultsLog, AnExistingLogKeepsItsLinesItsColumnsAndGetsNoLineGluedOn)
{
    TempFolder dir;
    struct Case {
        const char* name;
        std::string before;
        std::string after; // what the run's line follows
        LogColumns columns;
    };
    // A log begun under an older header must go on in that header's columns, or its new lines
    // would not fit the old ones. The BOM cases check that three bytes before the header do not
    // hide which columns it has.
    const std::string oldHeader = resultsLogHeader(LogColumns::WithoutNotTested);
    const std::string noBackend = resultsLogHeader(LogColumns::WithoutBackend);
    const Case cases[] = {
        {"current", resultsLogHeader() + "a\n", resultsLogHeader() + "a\n", LogColumns::Current},
        {"before the backend", noBackend + "a\n", noBackend + "a\n", LogColumns::WithoutBackend},
        {"before the backend, after a BOM", "\xEF\xBB\xBF" + noBackend, "\xEF\xBB\xBF" + noBackend,
         LogColumns::WithoutBackend},
        {"old columns", oldHeader + "a\n", oldHeader + "a\n", LogColumns::WithoutNotTested},
        {"old columns after a BOM", "\xEF\xBB\xBF" + oldHeader, "\xEF\xBB\xBF" + oldHeader,
         LogColumns::WithoutNotTested},
        // A line a full disk or a kill left without its end gets one.
        {"torn last line", resultsLogHeader() + "2026-12-25T00:01:40+", resultsLogHeader() + "2026-12-25T00:01:40+\n",
         LogColumns::Current},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("results.csv");
        // All cases share one name; trunc clears what the case before left.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.before;
        kx::Sentence error;
        ASSERT_TRUE(appendResultsLog(path, loggedRun("KX-3"), &error)) << c.name << ": " << error.english();
        EXPECT_EQ(contentsOf(path), c.after + resultsLogLine(loggedRun("KX-3"), c.columns)) << c.name;
    }
}

TEST(ResultsLog, ALineTheDiskTakesOnlyPartOfIsCutOffAndAnError)
{
    TempFolder dir;
    const std::string path = dir.file("results.csv");
    kx::Sentence error;
    ASSERT_TRUE(appendResultsLog(path, loggedRun("KX-1"), &error)) << error.english();
    const std::string before = contentsOf(path);
    // Leaves room for 20 bytes, less than a run's line, so the write stops partway through it. The
    // body reports by exit code, because a failed expectation in the child would not reach the
    // parent's result: 0 is a line accepted, 1 the expected error, 2 some other error.
    const int rc = inChildWithFileSizeLimit(before.size() + 20, [&] {
        kx::Sentence why;
        if (appendResultsLog(path, loggedRun("KX-2"), &why)) return 0;
        return why.english() == path + ": wrote only part of a line, which is cut off again: \u201CNo space left on device\u201D"
                   ? 1
                   : 2;
    });
    EXPECT_EQ(rc, 1) << "not refused as a torn line";
    EXPECT_EQ(contentsOf(path), before);
    // Back in the parent there is no limit. This line must follow the first directly, with no rest
    // of the torn one and no empty line between.
    ASSERT_TRUE(appendResultsLog(path, loggedRun("KX-3"), &error)) << error.english();
    EXPECT_EQ(contentsOf(path), before + resultsLogLine(loggedRun("KX-3")));
}

TEST(ResultsLog, WhatIsNoFileIsRefusedNamingIt)
{
    TempFolder dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.path, fifo}) {
        kx::Sentence error;
        EXPECT_FALSE(appendResultsLog(path, loggedRun("KX-1"), &error));
        // Fits both kinds, "is a folder" and "is a device, FIFO or socket".
        EXPECT_EQ(error.english().rfind(path + ": is a ", 0), 0u) << error.english();
    }
}

TEST(ResultsLog, TwentyBenchesAppendingToOneNewLogAtOnceLoseAndMixNoLine)
{
    TempFolder dir;
    const std::string path = dir.file("results.csv");
    constexpr int kBenches = 20;
    constexpr int kRuns = 10;
    // All start together on a log that does not exist yet, so all race to
    // create it; a long fixture makes a torn write visible.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int bench = 0; bench < kBenches; ++bench) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char c;
            ::close(go[1]);
            // The pipe is the starting gate. The read returns 0 only when every copy of the write
            // end is closed, the parent's and each child's own, which is why each child closes its
            // copy before it reads. Any other result means the gate failed: exit code 3.
            if (::read(go[0], &c, 1) != 0) ::_exit(3);
            for (int i = 0; i < kRuns; ++i) {
                CheckReport run = loggedRun("B" + std::to_string(bench) + "-" + std::to_string(i));
                // 400 times the bench's own letter, "a" for bench 0 up to "t" for bench 19, so a
                // piece of another bench's line inside this one shows.
                run.identity.fixture = std::string(400, static_cast<char>('a' + bench));
                kx::Sentence error;
                if (!appendResultsLog(path, run, &error)) ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]); // all start now
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // An EXPECT, so that one failed bench does not keep the others from being waited for.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a bench failed to append";
    }

    const std::vector<std::string> lines = linesOf(contentsOf(path));
    // The header and 20 * 10 runs: 201 lines. A second header written in the race to create the
    // log would make it 202.
    ASSERT_EQ(lines.size(), 1u + kBenches * kRuns);
    EXPECT_EQ(lines.front() + "\n", resultsLogHeader());
    std::map<int, int> next;
    for (size_t i = 1; i < lines.size(); ++i) {
        // The serial follows a comma and begins with B. In ",B12-3" the number starts two
        // characters on, and stoi stops at the dash: bench 12.
        const size_t at = lines[i].find(",B");
        ASSERT_NE(at, std::string::npos) << "line " << i << ": " << lines[i].substr(0, 40);
        const int bench = std::stoi(lines[i].substr(at + 2));
        // next[bench] starts at 0 and counts that bench's lines met so far, so its n-th line must
        // carry run n. The benches may interleave in any order; only the order within one is
        // checked.
        CheckReport run = loggedRun("B" + std::to_string(bench) + "-" + std::to_string(next[bench]++));
        run.identity.fixture = std::string(400, static_cast<char>('a' + bench));
        // Each bench's lines whole and in its own order.
        EXPECT_EQ(lines[i] + "\n", resultsLogLine(run)) << "line " << i;
    }
    // With the line count above, this shows that no bench made up for another's missing lines.
    for (int bench = 0; bench < kBenches; ++bench) EXPECT_EQ(next[bench], kRuns) << "bench " << bench;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"results.csv"}) << "a temporary file was left behind";
}
