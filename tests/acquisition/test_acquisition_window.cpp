// The acquisition window's layout, opening, Start, Exit and closing.
#include <QAccessible>
#include <QFile>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

#include "tests/acquisition/AcqWindowTest.h"
#include "ui/ScrollingArea.h"

using namespace kx;
using namespace kx::test;

namespace {

using Calls = std::vector<std::string>;

// The trace entry of the one driver call that opening the window makes, its arguments written out.
// Entries are compared as whole strings, so a change to a single argument fails each test that
// expects this entry.
const std::string kInitial = "Initial 320 5 0 0";
// The seven arguments stand in the order of the state fields checked after Start: DrvBufCount 10,
// ScanCount 200, StartArg3 0, ChanCount 4, ScanRate 1000, StartArg6 0 and StartArg7 1.
const std::string kStartIntr = "StartIntr 10 200 0 4 1000 0 1";

// An empty vector passes too, since all_of holds on an empty range. The size checks beside its
// uses are what show that the arrays were really made.
bool allZero(const std::vector<int16_t>& v)
{
    return std::all_of(v.begin(), v.end(), [](int16_t x) { return x == 0; });
}

} // namespace

using AcqLayout = AcqWindowTest;

TEST_F(AcqLayout, CaptionAndClientAreaWidenedForTheSignalArea)
{
    EXPECT_EQ(w.windowTitle(), QStringLiteral("多缓冲区采集方式"));
    // The expected sizes are worked out from the window's own logical DPI, so they don't depend on
    // the resolution of the screen the test runs on.
    const double dx = w.logicalDpiX();
    const double dy = w.logicalDpiY();
    // The client area widens to the right for the signal area; on this
    // 800-pixel test screen the history lies beneath the signal area, twice
    // the designed height (the bench screens: test_window_fit.cpp).
    ASSERT_EQ(w.screen()->availableGeometry().width(), 800);
    EXPECT_EQ(w.height(), px(2 * 4788 - 60, dy) + menuBarHeight(&w));
    // Only a lower bound: the signal area must add width beyond the designed 3576, but how much is
    // left open here.
    EXPECT_GT(w.width(), px(3576, dx));
    // Its controls' places are in the table of both windows in test_console_layout.cpp.
}

TEST_F(AcqLayout, DesignTextsColoursAndTimer)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"Label1_0", "通道1:"}, {"Label1_1", "通道2:"}, {"Label1_2", "通道3:"}, {"Label1_3", "通道4:"},
        {"lblAD_0", "0.000"},   {"lblAD_1", "0.000"},   {"lblAD_2", "0.000"},   {"lblAD_3", "0.000"},
        {"Label4", "接收数据块数:"}, {"lblBlock", "Label2"}, {"Label5", "缓冲区指针:"}, {"lblptr", "Label3"},
    };
    // The table holds narrow UTF-8 strings, so they are converted before the comparison with the
    // label's QString.
    for (const auto& c : cases) EXPECT_EQ(text(c.name), QString::fromUtf8(c.text)) << c.name;
    EXPECT_EQ(child<QPushButton>(w, "cmdStart")->text(), QStringLiteral("开始采集"));
    EXPECT_EQ(child<QPushButton>(w, "cmdExit")->text(), QStringLiteral("退出"));

    for (int c = 0; c < 4; ++c) {
        const QByteArray value = "lblAD_" + QByteArray::number(c);
        auto* lbl = child<QLabel>(w, value.constData());
        // Qt paints a plain label's palette background only when autoFillBackground is set, so the
        // colour check below would prove nothing visible without this one.
        EXPECT_TRUE(lbl->autoFillBackground()) << value.constData();
        EXPECT_EQ(lbl->palette().color(lbl->backgroundRole()), QColor(255, 192, 128)) << value.constData();
        const QByteArray name = "Label1_" + QByteArray::number(c);
        EXPECT_FALSE(child<QLabel>(w, name.constData())->autoFillBackground()) << name.constData();
    }

    auto* timer = child<QTimer>(w, "TimerAD");
    ASSERT_NE(timer, nullptr);
    // In milliseconds. At 200 scans a block and 1000 scans a second a block takes 0.2 s, so about
    // 2.5 blocks fall due per interval and one tick has to cope with several.
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_FALSE(timer->isActive()); // until Start
}

TEST_F(AcqLayout, ExitHoldsTheFocusThenStartThenTheAddedRecordAndSpan)
{
    // focusWidget() is null while no window of the application is active, so activation is awaited
    // before the focus is read.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdExit");

    // By the keys: 记录 takes the focus once Start has given it something to record.
    auto tabs = [](int n, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QStringList seen;
        for (int i = 0; i < n; ++i) {
            // The focus widget is looked up afresh for each key, because the key before has moved
            // the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mod);
            seen << QApplication::focusWidget()->objectName();
        }
        return seen;
    };
    // Three steps lead from cmdExit back to cmdExit, so the whole ring is seen and cmdRecord is
    // shown to be skipped.
    EXPECT_EQ(tabs(3), QStringList({"cmdStart", "cboHistorySpan", "cmdExit"})) << "before Start";
    start();
    // Puts the focus at a known place, so that the order after Start is counted from the same
    // button as before.
    child<QWidget>(w, "cmdExit")->setFocus();
    EXPECT_EQ(tabs(4), QStringList({"cmdStart", "cmdRecord", "cboHistorySpan", "cmdExit"}));
    // Continues from cmdExit, where the four forward steps ended, and walks the same ring
    // backwards.
    EXPECT_EQ(tabs(2, Qt::ShiftModifier), QStringList({"cboHistorySpan", "cmdRecord"}));
}

TEST_F(AcqLayout, TheAccessibleToggleOfRecordStartsAndStopsARecordingAsAClickDoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("by-tool.csv"));
    // Supplies the file name in place of the user's choice. The lambda refers to the local path,
    // so it may be called only while this test runs.
    w.setRecordFileChooser([&path](const QString&) { return path; });
    start();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child<QPushButton>(w, "cmdRecord"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(w.isRecording());
    EXPECT_TRUE(child<QPushButton>(w, "cmdRecord")->isChecked());
    tick(2);
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(w.isRecording());
    EXPECT_FALSE(child<QPushButton>(w, "cmdRecord")->isChecked());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The newline ties the match to the start of a row and the comma ends the block number, so
    // block 10 or a scan number 1 would not be counted. The header line supplies the newline
    // before the first row.
    EXPECT_EQ(f.readAll().count("\n1,"), 200); // the first block's 200 rows
}

using AcqRunControl = AcqWindowTest;

TEST_F(AcqRunControl, OpeningRunsTheLoadHandler)
{
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(takeCalls(), Calls{kInitial});
    EXPECT_EQ(state.RingBlocks, 20);
    EXPECT_EQ(state.RingPtr, 0);
    EXPECT_EQ(w.blockCount(), 0);
}

TEST_F(AcqRunControl, StartSetsTheParametersMakesZeroArraysAndStartsTheDriverAndTimer)
{
    // Drops the call made by opening, so that the next takeCalls() shows what Start alone did.
    takeCalls();
    start();
    EXPECT_EQ(takeCalls(), Calls{kStartIntr}); // nothing to stop when idle
    EXPECT_EQ(state.DrvBufCount, 10);
    EXPECT_EQ(state.ScanCount, 200);
    EXPECT_EQ(state.StartArg3, 0);
    EXPECT_EQ(state.ChanCount, 4);
    EXPECT_EQ(state.ScanRate, 1000);
    EXPECT_EQ(state.StartArg6, 0);
    EXPECT_EQ(state.StartArg7, 1);
    // 200 scans of 4 channels are 800 samples, and the block array has two elements more. The ring
    // has 20 blocks of 800 and one element more, 16001.
    EXPECT_EQ(state.BlockBuf.size(), 802u);
    EXPECT_EQ(state.RingBuf.size(), 16001u);
    EXPECT_TRUE(allZero(state.BlockBuf));
    EXPECT_TRUE(allZero(state.RingBuf));
    EXPECT_TRUE(child<QTimer>(w, "TimerAD")->isActive());
    // Until the first tick the counters keep their design texts.
    EXPECT_EQ(text("lblBlock"), "Label2");
    EXPECT_EQ(text("lblptr"), "Label3");
}

TEST_F(AcqRunControl, SecondStartStopsTheDriverFirstAndZeroesTheArraysAgain)
{
    start();
    // The argument is the number of blocks that one timeout finds, not a number of timeouts. Three
    // blocks of 800 samples move RingPtr to 2400.
    tick(3);
    ASSERT_EQ(state.RingPtr, 2400);
    ASSERT_FALSE(allZero(state.RingBuf));
    takeCalls();

    start();
    EXPECT_EQ(takeCalls(), (Calls{"StopIntr", kStartIntr}));
    EXPECT_TRUE(allZero(state.BlockBuf));
    EXPECT_TRUE(allZero(state.RingBuf));
    EXPECT_EQ(state.RingBuf.size(), 16001u);
    // The counter and the ring position go on.
    EXPECT_EQ(state.RingPtr, 2400);
    tick(1);
    EXPECT_EQ(text("lblBlock"), " 4");
    EXPECT_EQ(text("lblptr"), " 3200");
    // RingPtr is the index at which the next block begins: the fourth block's first sample lands
    // at 2400, although the second Start zeroed everything before it.
    EXPECT_EQ(state.RingBuf[2400], serialSample(4, 1));
}

TEST_F(AcqRunControl, ExitStopsTheDriverTwiceAndClosesWithTheTimer)
{
    // The idle pass comes first and leaves the window closed, which is why the second pass has to
    // show it again before Start.
    for (bool started : {false, true}) {
        if (!w.isVisible()) w.showFromMainWindow();
        if (started) start();
        takeCalls();
        click(w, "cmdExit");
        // One stop more than closing by the title bar gives, and the same two whether or not Start
        // was clicked.
        EXPECT_EQ(takeCalls(), (Calls{"StopIntr", "StopIntr"})) << "started " << started;
        EXPECT_FALSE(w.isVisible()) << "started " << started;
        EXPECT_FALSE(child<QTimer>(w, "TimerAD")->isActive()) << "started " << started;
    }
}

TEST_F(AcqRunControl, TitleBarCloseStopsTheDriverOnceAndIsNeverRefused)
{
    start();
    takeCalls();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(takeCalls(), Calls{"StopIntr"});
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(child<QTimer>(w, "TimerAD")->isActive());
}

TEST_F(AcqRunControl, ShowingAnOpenWindowAgainRunsNoLoadAndKeepsItsTexts)
{
    start();
    tick(2);
    takeCalls();
    // On a window that is already visible this must not run the load again, which would reset the
    // counter and the ring in the middle of a run.
    w.showFromMainWindow();
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(text("lblBlock"), " 2");
    EXPECT_EQ(state.RingPtr, 1600);
    EXPECT_TRUE(child<QTimer>(w, "TimerAD")->isActive());
}

TEST_F(AcqRunControl, ReopeningResetsCounterRingAndTextsButKeepsTheChannelTables)
{
    start();
    std::vector<int16_t> block(kBlockSamples, 2048);
    // Samples are interleaved by scan, so index 4 * s is the first channel of scan s. It gets 3000
    // while the other three stay at 2048, and the tick then shows 2.325 for it.
    for (int s = 0; s < 200; ++s) block[static_cast<size_t>(4 * s)] = 3000;
    acq.blocks.push_back(block);
    tick(1);
    ASSERT_EQ(text("lblAD_0"), "2.325");
    // The tables and the ring are copied before the window closes, so that the later comparison is
    // with the old values and not with the live objects.
    const ChannelTables before = w.channelTables();
    const std::vector<int16_t> ring = state.RingBuf;
    click(w, "cmdExit");
    takeCalls();

    w.showFromMainWindow();
    EXPECT_EQ(takeCalls(), Calls{kInitial});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(text("lblBlock"), "Label2");
    EXPECT_EQ(text("lblptr"), "Label3");
    EXPECT_EQ(channelTexts(), QStringList({"0.000", "0.000", "0.000", "0.000"}));
    // The label is fitted to its text again, so a size left over from the counter must not remain.
    EXPECT_EQ(child<QLabel>(w, "lblBlock")->size(), child<QLabel>(w, "lblBlock")->sizeHint());
    EXPECT_EQ(w.blockCount(), 0);
    EXPECT_EQ(state.RingPtr, 0);
    EXPECT_EQ(state.RingBlocks, 20);
    EXPECT_FALSE(child<QTimer>(w, "TimerAD")->isActive());
    // The window's tables and the program-wide arrays survive until the next Start.
    EXPECT_EQ(w.channelTables().ChanCode, before.ChanCode);
    EXPECT_EQ(w.channelTables().ChanVolt, before.ChanVolt);
    EXPECT_EQ(w.channelTables().ChanSamples, before.ChanSamples);
    EXPECT_EQ(state.RingBuf, ring);

    // Counted from 0 again.
    start();
    tick(2);
    EXPECT_EQ(text("lblBlock"), " 2");
    EXPECT_EQ(text("lblptr"), " 1600");
}

TEST_F(AcqRunControl, ReopenedWindowHoldsTheFocusOnExitAgain)
{
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Moves the focus off cmdExit first; otherwise the check after reopening would pass even if
    // showing the window left the focus alone.
    child<QPushButton>(w, "cmdStart")->setFocus();
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "cmdStart");
    w.close();
    w.showFromMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdExit");
}

TEST_F(AcqRunControl, MainWindowExitStopsOnlyARunningAcquisition)
{
    takeCalls();
    w.stopIfAcquiring();
    EXPECT_TRUE(takeCalls().empty()) << "idle";

    start();
    takeCalls();
    w.stopIfAcquiring();
    EXPECT_EQ(takeCalls(), Calls{"StopIntr"}) << "acquiring";
    EXPECT_TRUE(w.isVisible()); // none of the close handling

    // stopIfAcquiring() left the window open, so Exit can still be clicked to reach the closed
    // state.
    click(w, "cmdExit");
    takeCalls();
    w.stopIfAcquiring();
    EXPECT_TRUE(takeCalls().empty()) << "closed";
}

// Builds its own window instead of using the fixture, whose window is already open, because the
// state before the first opening is checked too. The driver and the state are declared before the
// window and so outlive it.
TEST(AcqRunState, FollowsOpeningStartExitAndCloseWithTheTimer)
{
    using S = FrmMultiBuf::RunState;
    ScriptedAcq acq;
    AcquisitionState state;
    FrmMultiBuf w(acq, state);
    EXPECT_EQ(w.runState(), S::Closed) << "never opened";
    auto* timer = child<QTimer>(w, "TimerAD");
    ASSERT_NE(timer, nullptr);

    // The steps form one sequence on one window: each starts from the state the step before left,
    // so they can't be reordered or run singly. The last one ends in Open, not Closed, since
    // stopIfAcquiring() doesn't close the window.
    const struct {
        const char* step;
        std::function<void()> act;
        S state;
    } steps[] = {
        {"open", [&] { w.showFromMainWindow(); }, S::Open},
        {"Start", [&] { click(w, "cmdStart"); }, S::Acquiring},
        {"Start again", [&] { click(w, "cmdStart"); }, S::Acquiring},
        {"show the open window again", [&] { w.showFromMainWindow(); }, S::Acquiring},
        {"Exit", [&] { click(w, "cmdExit"); }, S::Closed},
        {"reopen", [&] { w.showFromMainWindow(); }, S::Open},
        {"Exit without Start", [&] { click(w, "cmdExit"); }, S::Closed},
        {"reopen and Start", [&] { w.showFromMainWindow(); click(w, "cmdStart"); }, S::Acquiring},
        {"title-bar close", [&] { w.close(); }, S::Closed},
        {"reopen and Start once more", [&] { w.showFromMainWindow(); click(w, "cmdStart"); }, S::Acquiring},
        {"the main window's Exit", [&] { w.stopIfAcquiring(); }, S::Open},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(w.runState(), s.state) << s.step;
        EXPECT_EQ(timer->isActive(), s.state == S::Acquiring) << s.step;
    }
}

TEST_F(AcqRunControl, RunTickDrainsOnlyWhileAcquiring)
{
    // Block counts for two queries. The idle runTick() must not use up the 2, which the first tick
    // after Start then receives; the 3 must still be unused at the end, or blockCount() would be
    // 5.
    acq.counts = {2, 3};
    takeCalls();
    EXPECT_FALSE(w.runTick()) << "open, idle";
    EXPECT_TRUE(takeCalls().empty());

    start();
    takeCalls();
    EXPECT_TRUE(w.runTick());
    // One query gives the number of waiting blocks, then one ADResult follows for each of them.
    EXPECT_EQ(takeCalls(), (Calls{"QueryBuf", "ADResult", "ADResult"}));
    EXPECT_EQ(text("lblBlock"), " 2");

    click(w, "cmdExit");
    takeCalls();
    EXPECT_FALSE(w.runTick()) << "closed";
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(w.blockCount(), 2);
}

TEST_F(AcqRunControl, HeldTimerTicksNothingWhileTheWindowStaysAcquiring)
{
    w.holdTimerAD(true);
    start();
    auto* timer = child<QTimer>(w, "TimerAD");
    // Holding suppresses the work of a timeout, not the timer itself, so the timer still agrees
    // with the Acquiring state.
    EXPECT_TRUE(timer->isActive());
    takeCalls();

    tick(1); // the timer's timeout, held
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(w.runState(), FrmMultiBuf::RunState::Acquiring);
    EXPECT_EQ(text("lblBlock"), "Label2");

    // runTick() called directly is not subject to the hold, and it finds the one block that the
    // held timeout left waiting.
    EXPECT_TRUE(w.runTick()); // the held count, now
    EXPECT_EQ(takeCalls(), (Calls{"QueryBuf", "ADResult"}));
    EXPECT_EQ(text("lblBlock"), " 1");

    w.holdTimerAD(false);
    // A single timeout with two blocks, hence one QueryBuf and two ADResult calls; with the block
    // taken by runTick() the count is 3.
    tick(2);
    EXPECT_EQ(takeCalls(), (Calls{"QueryBuf", "ADResult", "ADResult"}));
    EXPECT_EQ(w.blockCount(), 3);
}

TEST(CounterText, BlankBeforeZeroAndUpMinusBelow)
{
    // The blank stands where a minus sign would. 32768 is just past the 16-bit range, and
    // INT64_MIN has no positive counterpart in int64_t, so formatting by negating the value first
    // would overflow.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, " 0"}, {123, " 123"}, {-5, "-5"}, {32768, " 32768"}, {INT64_MIN, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(counterText(c.value), c.text) << c.value;
}
