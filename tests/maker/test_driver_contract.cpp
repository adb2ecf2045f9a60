// What the program relies on from the three libraries, checked against the
// in-process simulated card and against the maker backend loading the
// stand-in libraries: the same cases, one suite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Registers.h"
#include "driver/Backend.h"
#include "driver/CardOps.h"
#include "driver/sim/SimDriver.h"
#include "tests/maker/Standins.h"

using namespace kx;

namespace {

constexpr int16_t kBase = static_cast<int16_t>(0xE000); // card 1 of the default settings

// The sum is made in int and narrowed back, so at(0x0C) is port 0xE00C in the signed form the port
// calls take.
int16_t at(int offset) { return static_cast<int16_t>(kBase + offset); }

// A card to talk to and a way to let time pass on it.
class Bench {
public:
    virtual ~Bench() = default;
    virtual CardDriver driver() = 0;
    virtual void advance(double seconds) = 0;
    // A constructor cannot return a failure, so a bench whose set-up can fail overrides this, and
    // the tests ask before they call driver().
    virtual bool ready() const { return true; }
    std::vector<std::string> messages; // what the backend told the user
};

class InProcessBench final : public Bench {
public:
    CardDriver driver() override { return sim_.driver(); }
    void advance(double seconds) override { clock_.advance(seconds); }

private:
    // Declared before sim_, which is built on it.
    ManualClock clock_;
    sim::SimBackend sim_{sim::SimConfig{}, clock_};
};

// The program's own start-up path with --card maker, optionally traced.
class StandinBench final : public Bench {
public:
    explicit StandinBench(bool traced)
    {
        test::StandinCard::get().resetWithManualClock();
        BackendOptions o;
        o.kind = BackendKind::Maker;
        o.makerLibDir = test::kStandinDir;
        o.notify = [this](const std::string& text) { messages.push_back(text); };
        if (traced) {
            std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
            for (char& ch : name)
                if (ch == '/') ch = '-';
            // The process in the name: the temporary folder is shared with other builds' tests.
            tracePath_ = testing::TempDir() + "kx-maker-contract-" + name + "-" + std::to_string(getpid()) + ".trace";
            std::remove(tracePath_.c_str());
            o.traceFile = tracePath_;
        }
        kx::Sentence error;
        backend_ = Backend::create(o, &error);
        if (!backend_) ADD_FAILURE() << error.english();
    }
    ~StandinBench() override
    {
        backend_.reset();
        if (!tracePath_.empty()) std::remove(tracePath_.c_str());
    }
    CardDriver driver() override { return backend_->driver(); }
    void advance(double seconds) override { test::StandinCard::get().advance(seconds); }
    bool ready() const override { return backend_ != nullptr; }

private:
    std::string tracePath_;
    std::unique_ptr<Backend> backend_;
};

struct BenchKind {
    const char* name;
    // A factory rather than a bench, so each test gets a fresh card, and the bench is built while
    // its test runs, when current_test_info() has a name to give.
    std::function<std::unique_ptr<Bench>()> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const BenchKind& b, std::ostream* os) { *os << b.name; }

const BenchKind kBenches[] = {
    {"InProcessSim", [] { return std::make_unique<InProcessBench>(); }},
    {"MakerStandins", [] { return std::make_unique<StandinBench>(false); }},
    {"MakerStandinsTraced", [] { return std::make_unique<StandinBench>(true); }},
};

class DriverContract : public testing::TestWithParam<BenchKind> {
protected:
    void SetUp() override
    {
        bench_ = GetParam().make();
        // A fatal failure in SetUp skips the test body, so no test calls driver() on a bench
        // without a backend.
        ASSERT_TRUE(bench_->ready());
    }
    // Every library and function was there: nothing to tell the user.
    void TearDown() override
    {
        if (bench_) {
            // The streamed part is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(bench_->messages.empty()) << bench_->messages.front();
        }
    }

    // driver() returns its CardDriver by value; handing out a reference from it works because the
    // members are references themselves.
    IoDef& io() { return bench_->driver().io; }
    ModuleSlotScanDef& locator() { return bench_->driver().slotScan; }
    DllDef& acq() { return bench_->driver().acq; }

    void writeDa0(int code)
    {
        card::writeDa(io(), kBase, card::DaChannel::Da0, card::bytesOf(static_cast<uint16_t>(code)));
    }

    void startAsTheProgramDoes()
    {
        card::initial(acq());
        card::startIntr(acq());
    }

    std::unique_ptr<Bench> bench_;
};

TEST_P(DriverContract, LookupFindsCard1AndLeavesBaseAloneWhenNotFound)
{
    const struct {
        int16_t card;
        bool found;
        int16_t baseAfter; // base goes in as 0x1234
    } cases[] = {{1, true, kBase}, {2, false, 0x1234}, {0, false, 0x1234}, {-1, false, 0x1234}};
    for (const auto& c : cases) {
        int16_t base = 0x1234;
        int16_t spare = 0x55;
        const int32_t r = locator().GetIOBaseByCardNo(c.card, &base, &spare);
        // Only zero or nonzero is part of the contract here, not which nonzero value a hit
        // returns.
        EXPECT_EQ(r != 0, c.found) << "card " << c.card;
        EXPECT_EQ(base, c.baseAfter) << "card " << c.card;
    }
}

TEST_P(DriverContract, PortsNoCardDecodesReadFFAndIgnoreWrites)
{
    // Both ends of the port range, the port just below the card's base and one twelve above it.
    // The write comes first, so a port that kept it would read back 0x12.
    for (int port : {0x0000, 0x0300, 0xDFFF, 0xE00C, 0xFFFF}) {
        io().outportb(static_cast<int16_t>(port), 0x12);
        EXPECT_EQ(io().inportb(static_cast<int16_t>(port)) & 0xFF, 0xFF) << std::hex << "port " << port;
    }
}

TEST_P(DriverContract, DigitalOutputComesBackThroughTheLoopbackPlug)
{
    // Only the low 8 bits of the value reach the port.
    const struct {
        int16_t written;
        int readBack;
    } cases[] = {{0xA5, 0xA5}, {0x5A, 0x5A}, {0x00, 0x00}, {0xFF, 0xFF}, {0x1A5, 0xA5}, {-256, 0x00}};
    // Wide values show the cut to 8 bits: 0x1A5 reads back as 0xA5, and -256, which is 0xFF00, as
    // 0x00.
    for (const auto& c : cases) {
        io().outportb(at(reg::kDigitalOut), c.written);
        EXPECT_EQ(io().inportb(at(reg::kDigitalIn)) & 0xFF, c.readBack) << std::hex << "wrote " << c.written;
    }
}

TEST_P(DriverContract, NoBlockWaitsBeforeStartOrBeforeTimePasses)
{
    card::initial(acq());
    // Two seconds would be ten blocks if time counted from Initial; it must count from StartIntr
    // only.
    bench_->advance(2.0);
    EXPECT_EQ(acq().QueryBuf(), 0) << "before StartIntr";
    card::startIntr(acq());
    EXPECT_EQ(acq().QueryBuf(), 0) << "at StartIntr";
}

TEST_P(DriverContract, BlocksArriveByElapsedTimeAndHoldTwelveBitCodesChannelInterleaved)
{
    constexpr int kDa0 = 0xC00;
    // Set before the start, so that all five blocks are sampled with this output in place.
    writeDa0(kDa0);
    startAsTheProgramDoes();
    bench_->advance(1.1); // 1100 scans at 1000 scans/s: five blocks of 200
    ASSERT_EQ(acq().QueryBuf(), 5);

    for (int b = 0; b < 5; ++b) {
        // Filled with -1, so a sample that ADResult leaves unwritten fails the range check below.
        std::vector<int16_t> buf(kBlockBufElements, -1);
        acq().ADResult(buf.data());
        double sum0 = 0;
        for (int s = 0; s < 200; ++s) {
            for (int c = 0; c < 4; ++c) {
                // Samples begin at element 1: scan 2, channel 3 is element 1 + 8 + 3 = 12, and the
                // last one, scan 199, channel 3, is element 800.
                const int16_t code = buf[static_cast<size_t>(1 + 4 * s + c)];
                ASSERT_TRUE(code >= 0 && code <= 4095) << "block " << b << " scan " << s << " channel " << c;
            }
            sum0 += buf[static_cast<size_t>(1 + 4 * s)];
        }
        // Channel 1 is wired to DA0: its mean is DA0's code, give or take noise.
        EXPECT_NEAR(sum0 / 200, kDa0, 3.0) << "block " << b;
        EXPECT_EQ(acq().QueryBuf(), 4 - b) << "each ADResult takes one waiting block";
    }
}

TEST_P(DriverContract, MoreBlocksThanBuffersReportsLoss)
{
    startAsTheProgramDoes();
    bench_->advance(3.1); // fifteen blocks' worth into ten buffers
    // The count is not capped at the ten buffers; a number above ten is how the caller learns that
    // blocks were lost.
    EXPECT_GT(acq().QueryBuf(), 10);
}

TEST_P(DriverContract, StopIntrStopsAndIsSafeUnstartedAndTwice)
{
    // What the calls return is the driver's own to mean: the contract is
    // what they do, seen in the blocks that come.
    card::initial(acq());
    acq().StopIntr(); // never started
    card::startIntr(acq()); // after a StopIntr that had nothing to stop
    bench_->advance(0.5);
    const int16_t waiting = acq().QueryBuf();
    ASSERT_EQ(waiting, 2) << "Start after a StopIntr that had nothing to stop";
    acq().StopIntr();
    acq().StopIntr(); // twice in a row
    bench_->advance(2.0);
    EXPECT_EQ(acq().QueryBuf(), waiting) << "no block arrives after StopIntr, and the waiting ones stay";

    // The next Start is accepted and its blocks arrive from its own start.
    card::startIntr(acq());
    bench_->advance(0.45);
    EXPECT_EQ(acq().QueryBuf(), 2) << "the new run's blocks";
}

INSTANTIATE_TEST_SUITE_P(Backends, DriverContract, testing::ValuesIn(kBenches),
                         [](const testing::TestParamInfo<BenchKind>& p) { return std::string(p.param.name); });

// Everything the card answers, for one fixed session on a bench.
std::vector<int> sessionTranscript(Bench& bench)
{
    std::vector<int> out;
    CardDriver d = bench.driver();
    int16_t base = 0;
    int16_t spare = 0;
    out.push_back(d.slotScan.GetIOBaseByCardNo(1, &base, &spare));
    out.push_back(base);
    for (int v : {0x3C, 0xC3}) {
        d.io.outportb(static_cast<int16_t>(base + reg::kDigitalOut), static_cast<int16_t>(v));
        out.push_back(d.io.inportb(static_cast<int16_t>(base + reg::kDigitalIn)));
    }
    card::writeDa(d.io, base, card::DaChannel::Da1, card::bytesOf(0x234));
    out.push_back(card::initial(d.acq));
    out.push_back(card::startIntr(d.acq));
    // 700 scans give three full blocks, so the transcript has 7 + 3 * 801 + 1 = 2411 entries.
    bench.advance(0.7);
    const int16_t n = d.acq.QueryBuf();
    out.push_back(n);
    for (int b = 0; b < n; ++b) {
        std::vector<int16_t> buf(kBlockBufElements, 0);
        out.push_back(d.acq.ADResult(buf.data()));
        // Elements 1 to 800 are the 200 scans of 4 channels; element 0 is left out, as it holds no
        // sample.
        out.insert(out.end(), buf.begin() + 1, buf.begin() + 801);
    }
    out.push_back(d.acq.StopIntr());
    return out;
}

// The stand-ins add nothing and lose nothing: every argument and result
// crosses the C interface intact, so the answers match the card's own.
TEST(StandinLibraries, AnswerExactlyAsTheSimulatedCardDoes)
{
    // Both benches start from a fresh card in default settings. The samples are compared one by
    // one, noise included, so the noise has to repeat from run to run.
    InProcessBench direct;
    StandinBench throughLibraries(false);
    ASSERT_TRUE(throughLibraries.ready());
    const std::vector<int> expected = sessionTranscript(direct);
    const std::vector<int> actual = sessionTranscript(throughLibraries);
    // Equal lengths are required first, since the loop indexes both transcripts by the length of
    // one.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "answer " << i;
    EXPECT_TRUE(throughLibraries.messages.empty());
}

} // namespace
