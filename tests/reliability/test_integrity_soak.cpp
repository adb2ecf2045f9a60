// Data integrity of the acquisition: the window on the simulated card in
// test-pattern mode, ticked by hand through a million blocks, a stall that
// loses blocks, and the check itself shown to catch lost, repeated and
// damaged blocks.
#include <QLabel>
#include <QMessageBox>
#include <algorithm>
#include <vector>

#include "tests/reliability/PatternRig.h"

using namespace kx;
using namespace kx::test;

namespace {

constexpr int32_t kBlock = 800;         // samples a block: 4 channels x 200 scans
constexpr int32_t kRingEnd = 16000;     // 20 blocks
constexpr int64_t kDrvBufCount = 10;    // more waiting than this is a loss
const QString kLossText = QStringLiteral("数据丢失");

// 4000 scans/s is 20 blocks/s: a 0.5 s tick brings exactly DrvBufCount
// blocks, the most the window may find waiting without a loss. Two ticks in
// ten come 1/32 s early and one at the same instant as the one before
// (nothing waiting), so that the ring's write position meets every block.
constexpr double kSoakScanRate = 4000.0;
constexpr double kSoakSteps[] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.46875, 0.46875, 0.0};
constexpr int64_t kSoakBlocks = 1'000'000;

sim::SimConfig atRate(double scanRate)
{
    sim::SimConfig config;
    config.scanRate = scanRate;
    return config;
}

QStringList openBoxTexts()
{
    QStringList texts;
    for (QMessageBox* box : openMessageBoxes()) texts << box->text();
    return texts;
}

} // namespace

TEST(IntegritySoak, AMillionBlocksEachTheDriversNextWithCounterAndRingInStep)
{
    PatternRig rig(atRate(kSoakScanRate));
    rig.openAndStart();
    DllDef& driver = rig.bench.pc.driver().acq;
    auto* lblBlock = rig.window.findChild<QLabel*>(QStringLiteral("lblBlock"));
    auto* lblptr = rig.window.findChild<QLabel*>(QStringLiteral("lblptr"));
    ASSERT_NE(lblBlock, nullptr);
    ASSERT_NE(lblptr, nullptr);
    const AcquisitionState& state = rig.state();
    ASSERT_EQ(state.RingBuf.size(), static_cast<size_t>(kRingEnd) + 1);

    int64_t ticks = 0;
    int64_t fullTicks = 0; // ticks that found exactly DrvBufCount blocks
    std::vector<bool> ptrSeen(kRingEnd / kBlock);
    while (rig.window.blockCount() < kSoakBlocks) {
        const int64_t n = rig.tick(kSoakSteps[ticks % std::size(kSoakSteps)]);
        ++ticks;
        ASSERT_LE(n, kDrvBufCount) << "tick " << ticks << ": the window fell behind";
        fullTicks += n == kDrvBufCount;

        ASSERT_TRUE(rig.check.findings().empty())
            << "tick " << ticks << ": " << ::testing::PrintToString(rig.check.findings().front());
        ASSERT_EQ(rig.check.blockBufMismatches(), 0) << "tick " << ticks;

        const int32_t ptr = state.RingPtr;
        ASSERT_TRUE(ptr >= 0 && ptr < kRingEnd && ptr % kBlock == 0) << "tick " << ticks << ": RingPtr " << ptr;
        ptrSeen[static_cast<size_t>(ptr / kBlock)] = true;
        ASSERT_EQ(state.RingBuf[kRingEnd], 0) << "tick " << ticks << ": the ring's spare element was written";

        // Every block the card completed was taken and counted, none is left waiting.
        const int64_t count = rig.window.blockCount();
        ASSERT_EQ(count, rig.card().completedBlocks()) << "tick " << ticks;
        ASSERT_EQ(count, rig.card().takenBlocks()) << "tick " << ticks;
        ASSERT_EQ(driver.QueryBuf(), 0) << "tick " << ticks;
        ASSERT_EQ(lblBlock->text().toStdString(), counterText(count)) << "tick " << ticks;
        ASSERT_EQ(lblptr->text().toStdString(), counterText(ptr)) << "tick " << ticks;

        if (ticks % 1000 == 0) {
            ASSERT_EQ(rig.check.ringOutOfOrder(state), 0) << "tick " << ticks;
            ASSERT_TRUE(openMessageBoxes().empty()) << "tick " << ticks << ": " << openBoxTexts().join(", ").toStdString();
        }
    }

    const int64_t count = rig.window.blockCount();
    EXPECT_GE(count, kSoakBlocks);
    EXPECT_GT(count, 32767); // well past where a 16-bit counter wraps
    EXPECT_EQ(rig.check.blocksChecked(), count);
    EXPECT_EQ(rig.check.ringOutOfOrder(state), 0);
    EXPECT_GT(fullTicks, ticks / 2);
    EXPECT_TRUE(std::all_of(ptrSeen.begin(), ptrSeen.end(), [](bool b) { return b; }));
    EXPECT_TRUE(openMessageBoxes().empty());

    reportFigure("soak_blocks", count);
    reportFigure("soak_ticks", ticks);
    reportFigure("soak_blocks_checked", rig.check.blocksChecked());
    reportFigure("soak_findings", static_cast<int64_t>(rig.check.findings().size()));
    reportFigure("soak_loss_boxes", static_cast<int64_t>(openMessageBoxes().size()));
}

// The default rate, 1000 scans/s, is 5 blocks/s: a clock stalled by 5 s
// leaves 25 blocks waiting, more than the driver's 10 buffers hold.
class IntegrityStall : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.openAndStart();
        keepUp(20);
    }
    void TearDown() override { dismissMessageBoxes(); }

    // Ticks on time, each checked block by block.
    void keepUp(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            const int64_t n = rig.tick(0.5);
            ASSERT_TRUE(n == 2 || n == 3) << n;
        }
        ASSERT_TRUE(rig.check.findings().empty()) << ::testing::PrintToString(rig.check.findings());
        ASSERT_EQ(rig.window.blockCount(), rig.card().completedBlocks());
    }

    // A tick after the clock stood still for `seconds`: returns the blocks it drained.
    int64_t stalledTick(double seconds)
    {
        const int64_t before = rig.window.blockCount();
        rig.bench.clock.advance(seconds);
        fireTimerAD(rig.window);
        return rig.window.blockCount() - before;
    }

    PatternRig rig;
};

TEST_F(IntegrityStall, WarnsOnceDrainsEveryWaitingBlockAndCountsWhatTheDriverCompleted)
{
    DllDef& driver = rig.bench.pc.driver().acq;
    ASSERT_TRUE(openMessageBoxes().empty());
    const int64_t completedBefore = rig.card().completedBlocks();

    EXPECT_EQ(stalledTick(5.0), 25);
    EXPECT_EQ(openBoxTexts(), QStringList{kLossText});
    EXPECT_EQ(driver.QueryBuf(), 0);
    EXPECT_EQ(rig.card().completedBlocks(), completedBefore + 25);
    EXPECT_EQ(rig.window.blockCount(), rig.card().completedBlocks());
    EXPECT_EQ(rig.window.blockCount(), rig.card().takenBlocks());
    EXPECT_EQ(rig.state().RingPtr % kBlock, 0);
    rig.expectLabelsShowTheCounters();

    // What was drained is whole blocks of the pattern, each one of the ten
    // newest, the ones still in the driver's buffers; the older ones are lost.
    const int64_t newest = rig.card().completedBlocks() - 1;
    for (int32_t at = 0; at < kRingEnd; at += kBlock) {
        const auto number = sim::testPatternBlockNumber(rig.state().RingBuf.data() + at, 4, 200);
        ASSERT_TRUE(number.has_value()) << "ring block at " << at;
        EXPECT_TRUE(*number > newest - kDrvBufCount && *number <= newest) << *number << " at " << at;
    }

    // On time again, every block is the driver's next, and no further warning comes.
    rig.check.expectNext(rig.card().completedBlocks());
    keepUp(20);
    EXPECT_EQ(openBoxTexts(), QStringList{kLossText});

    // Once the warning is read, the next stall brings exactly one again.
    dismissMessageBoxes();
    EXPECT_EQ(stalledTick(5.0), 25);
    EXPECT_EQ(openBoxTexts(), QStringList{kLossText});
    EXPECT_EQ(driver.QueryBuf(), 0);
    EXPECT_EQ(rig.window.blockCount(), rig.card().completedBlocks());

    reportFigure("stall_loss_boxes", static_cast<int64_t>(openMessageBoxes().size()));
}

TEST_F(IntegrityStall, StallsWhileTheWarningIsOpenAddNoBoxAndLoseNoCount)
{
    EXPECT_EQ(stalledTick(5.0), 25);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(stalledTick(5.0 + i), 25 + 5 * i);
        EXPECT_EQ(rig.window.blockCount(), rig.card().completedBlocks());
    }
    EXPECT_EQ(openBoxTexts(), QStringList{kLossText});
    EXPECT_EQ(rig.bench.pc.driver().acq.QueryBuf(), 0);
}

namespace {

// Faults that the simulated card does not have, put between the window and
// the card's driver: ADResult hands out the previous block again instead of
// taking the next one, or takes the next one and damages a sample of it.
class FaultyAcq final : public DllDef {
public:
    int32_t Initial(int32_t a1, int32_t a2, int32_t a3, int32_t a4) override { return inner->Initial(a1, a2, a3, a4); }
    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t a3, int16_t chans, int32_t a5, int32_t a6,
                      int16_t a7) override
    {
        return inner->StartIntr(bufs, scans, a3, chans, a5, a6, a7);
    }
    int16_t QueryBuf() override { return inner->QueryBuf(); }
    int32_t StopIntr() override { return inner->StopIntr(); }

    int32_t ADResult(int16_t* buf) override
    {
        const int64_t call = calls_++;
        if (call == repeatAtCall && !last_.empty()) {
            std::copy(last_.begin(), last_.end(), buf);
            return 0;
        }
        const int32_t r = inner->ADResult(buf);
        last_.assign(buf, buf + kBlockBufElements);
        if (call == damageAtCall) buf[1 + 401] ^= 0x0100;
        return r;
    }

    DllDef* inner = nullptr; // the card's driver, set before the window opens
    int64_t repeatAtCall = -1;
    int64_t damageAtCall = -1;

private:
    int64_t calls_ = 0;
    std::vector<int16_t> last_;
};

// The rig at the default rate, its window calling the card through the fault.
class IntegrityFault : public ::testing::Test {
protected:
    void SetUp() override { faulty.inner = &rig.bench.pc.driver().acq; }

    void run(int ticks)
    {
        rig.openAndStart();
        for (int i = 0; i < ticks; ++i) rig.tick(0.5);
    }

    FaultyAcq faulty;
    PatternRig rig{{}, &faulty};
};

using Kind = RingFinding::Kind;

} // namespace

TEST(IntegrityCheck, FindsEveryBlockTheDriverLoses)
{
    sim::SimConfig config = atRate(kSoakScanRate);
    config.faults.dropEveryNthBlock = 7;
    PatternRig rig(config);
    rig.openAndStart();
    for (int i = 0; i < 100; ++i) rig.tick(0.5);

    // 100 ticks of 10 blocks: the card completed 1000, the driver lost every 7th.
    ASSERT_EQ(rig.card().completedBlocks(), 1000);
    std::vector<int64_t> lost;
    for (int64_t b = 6; b < 1000; b += 7) lost.push_back(b);
    EXPECT_EQ(rig.check.missingBlocks(), lost);
    for (const RingFinding& f : rig.check.findings()) EXPECT_EQ(f.kind, Kind::Missing) << f;
    EXPECT_EQ(rig.window.blockCount(), 1000 - static_cast<int64_t>(lost.size()));
    EXPECT_TRUE(openMessageBoxes().empty()); // no warning: the driver never had too many waiting
    reportFigure("dropped_blocks", static_cast<int64_t>(lost.size()));
    reportFigure("dropped_blocks_found", static_cast<int64_t>(rig.check.missingBlocks().size()));
}

using IntegrityCheckOnAFault = IntegrityFault;

TEST_F(IntegrityCheckOnAFault, FindsARepeatedBlock)
{
    faulty.repeatAtCall = 57;
    run(40);
    EXPECT_EQ(rig.check.findings(), (std::vector<RingFinding>{{Kind::Repeated, 57, 56}}));
}

TEST_F(IntegrityCheckOnAFault, FindsADamagedBlock)
{
    faulty.damageAtCall = 40;
    run(40);
    EXPECT_EQ(rig.check.findings(), (std::vector<RingFinding>{{Kind::Damaged, 40, -1}}));
}

TEST_F(IntegrityCheckOnAFault, FindsNothingWithoutAFault)
{
    run(40);
    EXPECT_TRUE(rig.check.findings().empty()) << ::testing::PrintToString(rig.check.findings());
    EXPECT_EQ(rig.check.blocksChecked(), rig.card().completedBlocks());
    EXPECT_EQ(rig.check.blocksChecked(), 100);
}
