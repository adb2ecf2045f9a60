// The trace decorator: one line per call, whichever backend is underneath.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/Backend.h"
#include "driver/CardOps.h"
#include "driver/sim/SimDriver.h"
#include "driver/trace/Trace.h"
#include "driver/trace/TracingDriver.h"

using namespace kx;

namespace {

// Puts a tracing driver over a simulated card so that a test can make calls through d and read the
// resulting lines in out. Members are built in the order they are declared, which the initialisers
// depend on: pc needs clock, log needs out and clock, traced needs pc and log, and d comes from
// traced. Log lines and simulated card share the one clock, so moving it both completes blocks and
// sets the time printed.
struct TracedSim {
    explicit TracedSim(sim::SimConfig config = {}) : pc(std::move(config), clock) {}
    ManualClock clock;
    sim::SimBackend pc;
    std::ostringstream out;
    TraceLog log{out, clock};
    TracingDriver traced{pc.driver(), log};
    CardDriver d = traced.driver();
};

} // namespace

// The whole text is compared at the end, so an extra, missing or reordered line fails as surely as
// a wrong value.
TEST(Trace, WritesOneLinePerCallWithTimeLibraryArgumentsAndResult)
{
    TracedSim t;
    int16_t base = 0;
    int16_t spare = 0;
    t.clock.advance(0.012);
    EXPECT_EQ(t.d.slotScan.GetIOBaseByCardNo(1, &base, &spare), 1);
    // The base address E000h comes back in a signed 16-bit integer: 57344 - 65536 = -8192. The
    // trace prints the same bits as E000.
    EXPECT_EQ(base, -8192);
    // The advances add up to the times in the trace: 0.012 + 0.202 = 0.214, then + 0.788 = 1.002.
    t.clock.advance(0.202);
    t.d.io.inportb(static_cast<int16_t>(0xE00C));
    t.clock.advance(0.788);
    t.d.io.outportb(static_cast<int16_t>(0xE003), 0x76);
    t.clock.set(2.0);
    card::initial(t.d.acq);
    card::startIntr(t.d.acq);
    t.clock.advance(0.45); // two blocks of 200 scans at 1000 scans/s
    t.d.acq.QueryBuf();
    int16_t block[kBlockBufElements] = {};
    t.d.acq.ADResult(block);
    t.d.acq.ADResult(block);
    t.d.acq.QueryBuf();
    // The error code is kept and put into the expected text below, so this test asks only that it
    // is not zero and that the trace repeats it.
    const int32_t nothingWaiting = t.d.acq.ADResult(block);
    EXPECT_NE(nothingWaiting, 0) << "an ADResult with no block waiting fails";
    t.d.acq.StopIntr();
    // A recognisable value set beforehand: the lookup of card 7 returns 0 and leaves it alone, so
    // the trace shows base=1234.
    int16_t missing = 0x1234;
    t.d.slotScan.GetIOBaseByCardNo(7, &missing, &spare);

    EXPECT_EQ(t.out.str(),
              "0.012 SlotScan.DLL GetIOBaseByCardNo card=1 base=E000 -> 1\n"
              "0.214 PortKit.DLL inportb port=E00C -> 00FF\n"
              "1.002 PortKit.DLL outportb port=E003 value=0076\n"
              "2.000 acqdrv.dll Initial arg1=320 arg2=5 arg3=0 arg4=0 -> 0\n"
              "2.000 acqdrv.dll StartIntr bufs=10 scans=200 arg3=0 chans=4 arg5=1000 arg6=0 arg7=1 -> 0\n"
              "2.450 acqdrv.dll QueryBuf -> 2\n"
              "2.450 acqdrv.dll ADResult -> 0\n"
              "2.450 acqdrv.dll ADResult -> 0\n"
              "2.450 acqdrv.dll QueryBuf -> 0\n"
              "2.450 acqdrv.dll ADResult -> " + std::to_string(nothingWaiting) + "\n"
              "2.450 acqdrv.dll StopIntr -> 0\n"
              "2.450 SlotScan.DLL GetIOBaseByCardNo card=7 base=1234 -> 0\n");
}

// Each result is gathered twice, from the call itself and from the trace text, and the two lists
// must agree.
TEST(Trace, RecordsWhatEachAcquisitionCallReturnedInEveryResultStyle)
{
    // Success as the style gives it; a failure (ADResult with nothing
    // waiting) keeps its error code in every style.
    const struct {
        const char* style;
        // In the count style a successful ADResult gives the samples in the block: 200 scans x 4
        // channels = 800.
        std::vector<int32_t> results; // Initial, StartIntr, ADResult, failing ADResult, StopIntr; empty: drawn
    } cases[] = {
        {"result-style=zero", {0, 0, 0, -3, 0}},
        {"result-style=one", {1, 1, 1, -3, 1}},
        {"result-style=count", {0, 0, 800, -3, 0}},
        {"result-style=random", {}},
    };
    for (const auto& c : cases) {
        sim::SimConfig config;
        ASSERT_EQ(sim::parseFault(c.style, &config.faults), sim::FaultError::None) << c.style;
        TracedSim t(config);
        std::vector<int32_t> got;
        got.push_back(card::initial(t.d.acq));
        got.push_back(card::startIntr(t.d.acq));
        // At 1000 scans/s, 0.25 s completes one block of 200 scans. The first ADResult below takes
        // it and the second finds nothing, which is the failure at index 3.
        t.clock.advance(0.25);
        int16_t block[kBlockBufElements] = {};
        t.d.acq.QueryBuf();
        got.push_back(t.d.acq.ADResult(block));
        got.push_back(t.d.acq.ADResult(block));
        got.push_back(t.d.acq.StopIntr());
        // The random style has no fixed results to compare with; it is still held to the error
        // code and to the match with the trace.
        if (!c.results.empty()) {
            EXPECT_EQ(got, c.results) << c.style;
        }
        EXPECT_EQ(got[3], -3) << c.style << ": an error keeps its code";
        // The trace gives each result as the call returned it, in decimal.
        std::istringstream lines(t.out.str());
        std::vector<int32_t> traced;
        for (std::string l; std::getline(lines, l);) {
            // QueryBuf lines are passed over because its result was not put in got. From the
            // others the number after the last arrow is read, sign included: "-> -3" gives -3.
            if (l.find(" QueryBuf ") == std::string::npos) traced.push_back(std::stoi(l.substr(l.rfind("-> ") + 3)));
        }
        EXPECT_EQ(traced, got) << c.style << "\n" << t.out.str();
    }
}

// Opening a log directly writes no header, so the file holds just the two call lines, one from
// each round.
TEST(Trace, AppendsToAFileAndReportsOneItCannotOpen)
{
    ManualClock clock;
    const std::string path = ::testing::TempDir() + "kx_trace_append.txt";
    // Files are opened for appending, so one left by an earlier run would add its lines to the
    // expected text.
    std::remove(path.c_str());
    for (int round = 0; round < 2; ++round) {
        kx::Sentence error;
        // The log is destroyed at the end of each round, which frees the file for the next one; a
        // file still open for a trace is refused.
        auto log = TraceLog::openFile(path, clock, &error);
        ASSERT_TRUE(log) << error.english();
        log->call("PortKit.DLL", "outportb", TraceLog::arg("port", "E00B") + TraceLog::arg("value", "00A5"));
    }
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "0.000 PortKit.DLL outportb port=E00B value=00A5\n"
                         "0.000 PortKit.DLL outportb port=E00B value=00A5\n");

    kx::Sentence error;
    EXPECT_EQ(TraceLog::openFile("/nonexistent-dir/trace.txt", clock, &error), nullptr);
    EXPECT_NE(error.english().find("/nonexistent-dir/trace.txt"), std::string::npos);
}

TEST(Trace, EachRunBeginsWithAHeaderNamingProgramVersionBackendAndTime)
{
    const std::string path = ::testing::TempDir() + "kx_trace_header.txt";
    std::remove(path.c_str());
    for (int round = 0; round < 2; ++round) {
        BackendOptions o;
        o.traceFile = path;
        o.program = "kx4160-check";
        o.version = "9.8.7";
        kx::Sentence error;
        auto backend = Backend::create(o, &error);
        ASSERT_TRUE(backend) << error.english();
        backend->driver().acq.QueryBuf();
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    // "# kx4160-check 9.8.7 backend=sim start=2026-12-22T17:43:10Z": the time as digits in that shape.
    const std::string head = "# kx4160-check 9.8.7 backend=sim start=";
    // A d stands for any digit; every other character must appear as it is.
    const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
    for (size_t i : {0u, 2u}) {
        // Must stop the test on a wrong length, since the loop below indexes the line up to
        // head.size() + shape.size() - 1.
        ASSERT_EQ(lines[i].size(), head.size() + shape.size()) << lines[i];
        EXPECT_EQ(lines[i].substr(0, head.size()), head) << lines[i];
        for (size_t k = 0; k < shape.size(); ++k) {
            const char c = lines[i][head.size() + k];
            EXPECT_TRUE(shape[k] == 'd' ? c >= '0' && c <= '9' : c == shape[k]) << lines[i];
        }
    }
    for (size_t i : {1u, 3u}) EXPECT_NE(lines[i].find(" acqdrv.dll QueryBuf -> 0"), std::string::npos) << lines[i];
    std::remove(path.c_str());
}

TEST(Trace, AFileThatCannotBeWrittenIsAnErrorAtOpenAndToldOnceLater)
{
    // A device is no trace file, and a folder that is not there holds none:
    // refused before anything is written, in one sentence that names the file
    // and says what is wrong with it once.
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"/dev/full", "the trace file /dev/full: is a device, FIFO or socket, not a file to write"},
        {"/nonexistent-kx-folder/t.txt",
         "the trace file /nonexistent-kx-folder/t.txt: cannot be opened for appending: \u201CNo such file or directory\u201D"},
    };
    for (const auto& c : cases) {
        BackendOptions o;
        o.traceFile = c.path;
        kx::Sentence error;
        EXPECT_EQ(Backend::create(o, &error), nullptr) << c.path;
        EXPECT_EQ(error.english(), c.error);
    }

    // A stream that fails after the start: told once, later lines dropped.
    ManualClock clock;
    std::ostringstream out;
    TraceLog log(out, clock);
    std::vector<std::string> told;
    log.onWriteError([&told](const kx::Sentence& t) { told.push_back(t.english()); });
    log.event("PortKit.DLL", "fine");
    // Makes every later write to the stream fail. The next event brings the one report, and the
    // event after it adds none.
    out.setstate(std::ios::badbit);
    log.event("PortKit.DLL", "lost");
    log.event("PortKit.DLL", "lost too");
    EXPECT_TRUE(log.failed());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("cannot write the trace file"), std::string::npos);
}

TEST(Trace, ABackendTellsOfATraceThatStopsBeingWritten)
{
    // A file size limit just past the header: a later line fails as on a full disk.
    const std::string path = ::testing::TempDir() + "kx_trace_full.txt";
    std::remove(path.c_str());
    std::vector<std::string> told;
    BackendOptions o;
    o.traceFile = path;
    o.traceFailed = [&told](const kx::Sentence& t) { told.push_back(t.english()); };
    kx::Sentence error;
    auto backend = Backend::create(o, &error);
    ASSERT_TRUE(backend) << error.english();
    // By default this signal ends the process when a write passes the size limit; ignored, it lets
    // the write fail with an error that the log can notice.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered, so the old value can be set again without privileges.
    small.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(path) + 200);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // A line such as "0.000 acqdrv.dll QueryBuf -> 0" takes 31 bytes with its newline, so twenty
    // need about 620 bytes where 200 are left. Many calls fail to write, yet one message is
    // expected.
    for (int i = 0; i < 20; ++i) backend->driver().acq.QueryBuf();
    // The limit holds for the whole process, so it is put back before any assertion can leave the
    // test.
    setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "cannot write the trace file " + path);
    // The line the disk had no room for is cut off whole: the next run's
    // header starts a line of its own.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    ASSERT_FALSE(all.str().empty());
    EXPECT_EQ(all.str().back(), '\n');
    // Taking str() above did not move the read position, so this loop still starts at the first
    // line.
    for (std::string l; std::getline(all, l);)
        EXPECT_TRUE(l.rfind("# ", 0) == 0 || l.find(" acqdrv.dll QueryBuf -> ") != std::string::npos) << l;
    std::remove(path.c_str());
}

// The claim on a file lasts as long as its log object, and it also holds against a second open in
// the same process.
TEST(Trace, ASecondTraceIntoOneFileIsRefusedNamingIt)
{
    ManualClock clock;
    const std::string path = ::testing::TempDir() + "kx_trace_busy.txt";
    std::remove(path.c_str());
    kx::Sentence error;
    auto first = TraceLog::openFile(path, clock, &error);
    ASSERT_TRUE(first) << error.english();
    EXPECT_TRUE(TraceLog::isOpenTraceFile(path));
    EXPECT_EQ(TraceLog::openFile(path, clock, &error), nullptr);
    EXPECT_EQ(error.english(), "the trace file " + path + " is in use by another program");
    first.reset(); // the first program ends
    EXPECT_FALSE(TraceLog::isOpenTraceFile(path));
    // The log returned here is a temporary that is gone by the end of the statement, so nothing
    // holds the file when it is removed.
    EXPECT_TRUE(TraceLog::openFile(path, clock, &error)) << error.english();
    std::remove(path.c_str());
}
