// The TimerAD tick: draining the driver into the ring, the loss warning, the
// counters and the channel means.
#include <QMessageBox>
#include <cmath>
#include <array>
#include <functional>

#include "common/Volts.h"
#include "ui/UserMessage.h"
#include "tests/acquisition/AcqWindowTest.h"
#include "tests/acquisition/StatsReference.h"
#include "tests/reference/HalfEven.h"

using namespace kx;
using namespace kx::test;

namespace {

using Calls = std::vector<std::string>;

// The displayed voltage of a channel, straight from its definition: the mean
// code rounded to the nearest integer (halves to even), (code - 2048) / 4095
// x 10 V, kept in single precision.
float referenceVolts(const std::vector<int16_t>& block, int c)
{
    const double code = referenceHalfEven(referenceMeanCode(block, c));
    return static_cast<float>((code - 2048) / 4095 * 10);
}

class AcqTick : public AcqWindowTest {
protected:
    void SetUp() override
    {
        AcqWindowTest::SetUp();
        start();
        takeCalls();
    }
};

} // namespace

TEST_F(AcqTick, NothingWaitingTakesNoBlockButRewritesTheCounters)
{
    tick(0);
    EXPECT_EQ(takeCalls(), Calls{"QueryBuf"});
    EXPECT_EQ(text("lblBlock"), " 0");
    EXPECT_EQ(text("lblptr"), " 0");
    for (const char* name : {"lblBlock", "lblptr"})
        EXPECT_EQ(child<QLabel>(w, name)->size(), child<QLabel>(w, name)->sizeHint()) << name;
    EXPECT_EQ(channelTexts(), QStringList({"0.000", "0.000", "0.000", "0.000"}));
    EXPECT_TRUE(openMessageBoxes().empty());

    // After a block came, an empty tick leaves the channel labels as they were.
    acq.blocks.push_back(blockOf([](int, int) { return 3000; }));
    tick(1);
    tick(0);
    EXPECT_EQ(text("lblBlock"), " 1");
    EXPECT_EQ(text("lblptr"), " 800");
    EXPECT_EQ(channelTexts(), QStringList({"2.325", "2.325", "2.325", "2.325"}));
}

TEST_F(AcqTick, DrainsEveryWaitingBlockIntoBlockBufAndOnIntoTheRing)
{
    tick(3);
    EXPECT_EQ(takeCalls(), queryThenBlocks(3));
    ASSERT_EQ(acq.targets.size(), 3u);
    for (const int16_t* t : acq.targets) EXPECT_EQ(t, state.BlockBuf.data()); // element 0 of BlockBuf
    EXPECT_EQ(w.blockCount(), 3);
    EXPECT_EQ(text("lblBlock"), " 3");
    EXPECT_EQ(text("lblptr"), " 2400");
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= kBlockSamples; ++j)
            ASSERT_EQ(state.RingBuf[static_cast<size_t>((k - 1) * 800 + j - 1)], serialSample(k, j))
                << "block " << k << " element " << j;
    EXPECT_EQ(state.RingBuf[2400], 0); // the next block's place is untouched
}

TEST_F(AcqTick, LossWarningOpensOnlyAboveTheDriversBuffers)
{
    const struct {
        int16_t n;
        bool warned;
    } cases[] = {{10, false}, {11, true}};
    for (const auto& c : cases) {
        tick(c.n);
        const std::vector<QMessageBox*> boxes = openMessageBoxes();
        ASSERT_EQ(boxes.size(), c.warned ? 1u : 0u) << "n = " << c.n;
        EXPECT_EQ(takeCalls(), queryThenBlocks(c.n)) << "n = " << c.n;
        if (c.warned) {
            QMessageBox* box = boxes[0];
            EXPECT_EQ(box->text(), QStringLiteral("数据丢失"));
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8(kAppTitle));
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            // Modal to this window only, and the tick went on without waiting for it.
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            EXPECT_EQ(box->parentWidget(), &w);
        }
    }
    EXPECT_EQ(text("lblBlock"), " 21");
    EXPECT_EQ(text("lblptr"), QString(" %1").arg(21 % 20 * 800));
}

TEST_F(AcqTick, FurtherLossWhileTheWarningIsOpenOpensNoSecondOne)
{
    tick(11);
    tick(12);
    EXPECT_EQ(openMessageBoxes().size(), 1u);
    EXPECT_EQ(w.blockCount(), 23); // both ticks drained everything
    EXPECT_EQ(acq.handedOver, 23);

    EXPECT_EQ(dismissMessageBoxes(), std::vector<QString>{QStringLiteral("数据丢失")});
    tick(11);
    EXPECT_EQ(openMessageBoxes().size(), 1u); // once read, the next loss is told again
}

TEST_F(AcqTick, ClosingTheWindowTakesItsWarningAlong)
{
    tick(11);
    ASSERT_EQ(openMessageBoxes().size(), 1u);
    w.close();
    QApplication::processEvents();
    EXPECT_TRUE(openMessageBoxes().empty());
}

TEST_F(AcqTick, TwentiethBlockEndsTheRingAndTheNextStartsItAgain)
{
    tick(10);
    EXPECT_EQ(text("lblptr"), " 8000");
    tick(10);
    EXPECT_EQ(text("lblptr"), " 0");
    EXPECT_EQ(state.RingBuf[15200], serialSample(20, 1));
    EXPECT_EQ(state.RingBuf[15999], serialSample(20, 800));
    EXPECT_EQ(state.RingBuf[16000], 0); // the extra element is never written

    tick(1);
    EXPECT_EQ(text("lblptr"), " 800");
    EXPECT_EQ(text("lblBlock"), " 21");
    for (int j = 1; j <= kBlockSamples; ++j)
        ASSERT_EQ(state.RingBuf[static_cast<size_t>(j - 1)], serialSample(21, j)) << "element " << j;
    EXPECT_EQ(state.RingBuf[800], serialSample(2, 1)); // the rest of the ring is as block 2 left it
}

TEST_F(AcqTick, NegativeCountIsAFaultThatTakesAndCountsNothing)
{
    acq.blocks.push_back(blockOf([](int, int) { return 3000; }));
    tick(2);
    takeCalls();
    const std::vector<int16_t> ring = state.RingBuf;
    const QStringList shown = channelTexts();
    for (int16_t n : {int16_t{-1}, int16_t{-32768}}) {
        tick(n);
        EXPECT_EQ(takeCalls(), Calls{"QueryBuf"}) << "n = " << n;
        EXPECT_EQ(w.blockCount(), 2) << "n = " << n;
        EXPECT_EQ(text("lblBlock"), " 2") << "n = " << n;
        EXPECT_EQ(text("lblptr"), " 1600") << "n = " << n;
        EXPECT_EQ(state.RingBuf, ring) << "n = " << n;
        EXPECT_TRUE(openMessageBoxes().empty()) << "n = " << n;
    }
    EXPECT_EQ(channelTexts(), shown);
}

TEST_F(AcqTick, CounterGoesBeyond32767)
{
    tick(32767);
    dismissMessageBoxes();
    tick(2);
    EXPECT_EQ(w.blockCount(), 32769);
    EXPECT_EQ(text("lblBlock"), " 32769");
    EXPECT_EQ(text("lblptr"), QString(" %1").arg(32769 % 20 * 800));
}

TEST_F(AcqTick, ChannelLabelsShowTheMeanVoltageOfEachChannel)
{
    const struct {
        const char* what;
        std::function<int(int, int)> sample;
        QStringList shown;
    } cases[] = {
        {"channel 0 at 3000, the rest at 0 V", [](int c, int) { return c == 0 ? 3000 : 2048; },
         {"2.325", ".000", ".000", ".000"}},
        {"each channel its own level", [](int c, int) { return std::array{0, 4095, 2253, 2047}[c]; },
         {"-5.001", "4.999", ".501", "-.002"}},
        // Means of 2048.5 and 2049.5 both round to the even code.
        {"alternating codes", [](int c, int s) { return 2048 + c + s % 2; }, {".000", ".005", ".005", ".010"}},
        // Codes are used as they come, neither masked to 12 bits nor clamped.
        {"codes outside 0..4095", [](int c, int) { return std::array{5000, -100, 32767, -32768}[c]; },
         {"7.209", "-5.245", "75.016", "-85.021"}},
    };
    for (const auto& c : cases) {
        const std::vector<int16_t> block = blockOf(c.sample);
        acq.blocks.push_back(block);
        tick(1);
        EXPECT_EQ(channelTexts(), c.shown) << c.what;
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(w.channelTables().ChanVolt[static_cast<size_t>(ch)], referenceVolts(block, ch))
                << c.what << ", channel " << ch;
            EXPECT_EQ(text(("lblAD_" + std::to_string(ch)).c_str()),
                      QString::fromStdString(formatVolts(referenceVolts(block, ch))))
                << c.what << ", channel " << ch;
        }
    }
}

TEST_F(AcqTick, TablesHoldTheNewestBlockSplitByChannel)
{
    acq.blocks.push_back(blockOf([](int, int) { return 4000; }));
    acq.blocks.push_back(blockOf([](int c, int s) { return 100 * c + s; }));
    tick(2); // only the last block of a tick reaches the display
    const ChannelTables& t = w.channelTables();
    for (int c = 0; c < 4; ++c) {
        for (int s = 0; s < 200; ++s)
            ASSERT_EQ(t.sample(c, s), static_cast<float>(100 * c + s)) << "channel " << c << " scan " << s;
        // Mean 100c + 99.5 goes to the even neighbour, 100c + 100.
        EXPECT_EQ(t.ChanCode[static_cast<size_t>(c)], 100 * c + 100) << "channel " << c;
    }
}
