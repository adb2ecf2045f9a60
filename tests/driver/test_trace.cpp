// The trace decorator: one line per call, whichever backend is underneath.
#include <gtest/gtest.h>

#include <sstream>

#include "driver/CardOps.h"
#include "driver/sim/SimDriver.h"
#include "driver/trace/Trace.h"
#include "driver/trace/TracingDriver.h"

using namespace kx;

namespace {

struct TracedSim {
    ManualClock clock;
    sim::SimBackend pc{sim::SimConfig{}, clock};
    std::ostringstream out;
    TraceLog log{out, clock};
    TracingDriver traced{pc.driver(), log};
    CardDriver d = traced.driver();
};

} // namespace

TEST(Trace, WritesOneLinePerCallWithTimeLibraryArgumentsAndResult)
{
    TracedSim t;
    int16_t base = 0;
    int16_t spare = 0;
    t.clock.advance(0.012);
    EXPECT_EQ(t.d.slotScan.GetIOBaseByCardNo(1, &base, &spare), 1);
    EXPECT_EQ(base, -8192);
    t.clock.advance(0.202);
    t.d.io.inportb(static_cast<int16_t>(0xE00C));
    t.clock.advance(0.788);
    t.d.io.outportb(static_cast<int16_t>(0xE003), 0x76);
    t.clock.set(2.0);
    card::initial(t.d.acq);
    card::startIntr(t.d.acq);
    t.d.acq.QueryBuf();
    int16_t block[kBlockBufElements] = {};
    t.d.acq.ADResult(block);
    t.d.acq.StopIntr();
    int16_t missing = 0x1234;
    t.d.slotScan.GetIOBaseByCardNo(7, &missing, &spare);

    const std::string expected =
        "0.012 SlotScan.DLL GetIOBaseByCardNo card=1 base=E000 -> 1\n"
        "0.214 PortKit.DLL inportb port=E00C -> 00FF\n"
        "1.002 PortKit.DLL outportb port=E003 value=0076\n"
        "2.000 acqdrv.dll Initial arg1=320 arg2=5 arg3=0 arg4=0 -> 0\n"
        "2.000 acqdrv.dll StartIntr bufs=10 scans=200 arg3=0 chans=4 arg5=1000 arg6=0 arg7=1 -> 0\n";
    EXPECT_EQ(t.out.str().substr(0, expected.size()), expected);
    EXPECT_NE(t.out.str().find("acqdrv.dll QueryBuf -> "), std::string::npos);
    EXPECT_NE(t.out.str().find("acqdrv.dll ADResult -> "), std::string::npos);
    EXPECT_NE(t.out.str().find("acqdrv.dll StopIntr -> "), std::string::npos);
    EXPECT_NE(t.out.str().find("SlotScan.DLL GetIOBaseByCardNo card=7 base=1234 -> 0\n"), std::string::npos);
}

TEST(Trace, AppendsToAFileAndReportsOneItCannotOpen)
{
    ManualClock clock;
    const std::string path = ::testing::TempDir() + "kx_trace_append.txt";
    std::remove(path.c_str());
    for (int round = 0; round < 2; ++round) {
        std::string error;
        auto log = TraceLog::openFile(path, clock, &error);
        ASSERT_TRUE(log) << error;
        log->call("PortKit.DLL", "outportb", TraceLog::arg("port", "E00B") + TraceLog::arg("value", "00A5"));
    }
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "0.000 PortKit.DLL outportb port=E00B value=00A5\n"
                         "0.000 PortKit.DLL outportb port=E00B value=00A5\n");

    std::string error;
    EXPECT_EQ(TraceLog::openFile("/nonexistent-dir/trace.txt", clock, &error), nullptr);
    EXPECT_NE(error.find("/nonexistent-dir/trace.txt"), std::string::npos);
}
