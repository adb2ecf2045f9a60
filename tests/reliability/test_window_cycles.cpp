// Open/start/stop cycles of the acquisition window as a bench engineer runs
// them all day: from the main window's A/D button, Start, three ticks, and
// Exit or the title-bar close. After every round the card must be stopped;
// over the rounds the number of live Qt objects must not grow. The sanitizer
// build runs this program under LeakSanitizer, which fails it on any leak.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <set>

#include "console/TestKX4160.h"
#include "tests/reliability/PatternRig.h"

using namespace kx;
using namespace kx::test;

namespace {

constexpr int kRounds = 1000;
constexpr int kBaselineRound = 10; // the first rounds create what later ones reuse (fonts, styles)

// Every QObject reachable from the application: its widgets, each top-level
// widget's tree of children (timers and layouts too) and the application's own.
size_t liveQObjects()
{
    std::set<const QObject*> seen;
    for (QWidget* w : QApplication::allWidgets()) seen.insert(w);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        seen.insert(top);
        for (QObject* o : top->findChildren<QObject*>()) seen.insert(o);
    }
    for (QObject* o : qApp->findChildren<QObject*>()) seen.insert(o);
    return seen.size();
}

// Deletes what was handed to deleteLater, such as a closed message box, as
// the event loop would between two clicks.
void flushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

enum class Ending { ExitButton, TitleBarClose };

class WindowCycles : public ::testing::Test {
protected:
    void SetUp() override { console.show(); }
    void TearDown() override { dismissMessageBoxes(); }

    // One round; lossOnThirdTick stalls the clock before the third tick, so
    // that the window closes while its loss warning is open.
    void round(Ending ending, bool lossOnThirdTick)
    {
        click(console, "cmdAD");
        FrmMultiBuf* window = console.acquisitionWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        click(*window, "cmdStart");
        ASSERT_TRUE(card().running());

        RingChecker check; // each Start numbers the blocks from 0 again
        for (int t = 0; t < 3; ++t) {
            const bool stall = lossOnThirdTick && t == 2;
            const int32_t ptrBefore = bench.acquisition.RingPtr;
            const int64_t countBefore = window->blockCount();
            bench.clock.advance(stall ? 5.0 : 0.5);
            ASSERT_NO_FATAL_FAILURE(fireTimerAD(*window));
            if (!stall) check.afterTick(bench.acquisition, ptrBefore, window->blockCount() - countBefore);
        }
        ASSERT_TRUE(check.findings().empty()) << ::testing::PrintToString(check.findings());
        ASSERT_EQ(window->blockCount(), card().completedBlocks());
        ASSERT_EQ(openMessageBoxes().size(), lossOnThirdTick ? 1u : 0u);

        bench.clearTrace();
        if (ending == Ending::ExitButton)
            click(*window, "cmdExit");
        else
            ASSERT_TRUE(window->close());
        flushDeferredDeletes();

        // Closed and stopped: the timer is off, the driver's last call was
        // StopIntr, and the card completes no more blocks as time goes on.
        ASSERT_FALSE(window->isVisible());
        ASSERT_FALSE(window->findChild<QTimer*>(QStringLiteral("TimerAD"))->isActive());
        ASSERT_TRUE(openMessageBoxes().empty()) << "the warning goes with its window";
        const std::vector<std::string> calls = acquisitionCalls();
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.back(), "acqdrv.dll StopIntr -> 0");
        ASSERT_FALSE(card().running());
        const int64_t completed = card().completedBlocks();
        bench.clock.advance(2.0);
        card().catchUp();
        ASSERT_EQ(card().completedBlocks(), completed);
    }

    // Runs kRounds rounds; returns the live objects after the baseline round and at the end.
    std::pair<size_t, size_t> cycle(Ending ending, bool lossOnThirdTick)
    {
        size_t baseline = 0;
        for (int r = 1; r <= kRounds; ++r) {
            round(ending, lossOnThirdTick);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "in round " << r;
                return {0, 0};
            }
            if (r == kBaselineRound) baseline = liveQObjects();
        }
        return {baseline, liveQObjects()};
    }

    // The acquisition driver's calls in the trace since it was last cleared.
    std::vector<std::string> acquisitionCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& c : bench.calls())
            if (c.rfind("acqdrv.dll ", 0) == 0) calls.push_back(c);
        return calls;
    }

    sim::SimAcquisition& card() { return bench.pc.card(0).acquisition(); }

    Bench bench{patternConfig()};
    TestKX4160 console{bench.driver(), bench.acquisition};
};

} // namespace

TEST_F(WindowCycles, AThousandRoundsEndedWithExitLeaveTheCardStoppedAndNoObjectBehind)
{
    const auto [baseline, after] = cycle(Ending::ExitButton, false);
    EXPECT_EQ(after, baseline);
    reportFigure("cycles_exit", kRounds);
    reportFigure("cycles_exit_objects_round_10", static_cast<int64_t>(baseline));
    reportFigure("cycles_exit_objects_round_1000", static_cast<int64_t>(after));
}

TEST_F(WindowCycles, AThousandTitleBarClosesWithTheLossWarningOpenLeaveTheCardStoppedAndNoObjectBehind)
{
    const auto [baseline, after] = cycle(Ending::TitleBarClose, true);
    EXPECT_EQ(after, baseline);
    reportFigure("cycles_close", kRounds);
    reportFigure("cycles_close_objects_round_10", static_cast<int64_t>(baseline));
    reportFigure("cycles_close_objects_round_1000", static_cast<int64_t>(after));
}

// Shows that the leak check of this program is live: memory of ours that
// nothing points to any more must make LeakSanitizer fail the run. (A widget
// never deleted is not such memory: Qt keeps every widget in its own list, so
// the object counts above are what catch one.) Disabled, because it is meant
// to fail; scripts/reliability runs it and expects the leak report.
TEST(DISABLED_LeakCheck, ReportsAnAcquisitionStateThatIsNeverDeleted)
{
    static AcquisitionState* volatile state = nullptr;
    state = new AcquisitionState;
    state->RingBuf.assign(16001, 0);
    state = nullptr;
}
