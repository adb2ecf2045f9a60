// The history of the channel means in the acquisition window: fed from the
// blocks the tick drained, a gap where the driver lost blocks, the span
// selector, and its bound over a long run on the simulated card.
#include <QComboBox>
#include <QImage>
#include <QScreen>
#include <cmath>

#include "acquisition/HistoryView.h"
#include "acquisition/PlotFrame.h"
#include "tests/acquisition/AcqWindowTest.h"
#include "tests/acquisition/StatsReference.h"

using namespace kx;
using namespace kx::test;

namespace {

using Calls = std::vector<std::string>;

// Block k of a run: every channel at its own level, rising with k.
std::vector<int16_t> levelBlock(int k)
{
    return blockOf([k](int c, int s) { return 600 + 800 * c + 10 * k + s % 3; });
}

// Whether any pixel of column x of the plot's area is a trace's colour.
bool traceInColumn(const QImage& img, const QRectF& area, int x)
{
    for (int y = static_cast<int>(area.top()) + 1; y < static_cast<int>(area.bottom()); ++y)
        for (int c = 0; c < 4; ++c)
            if (img.pixelColor(x, y) == plotframe::traceColour(c)) return true;
    return false;
}

// The window on a hand-advanced clock, on which the blocks arrive at the
// scan clock's pace: a tick of n blocks comes n block periods after the last.
class AcqHistory : public AcqWindowTest {
protected:
    void SetUp() override
    {
        AcqWindowTest::SetUp();
        w.setClock(clock);
        start();
        takeCalls();
    }
    void tick(int16_t n)
    {
        clock.advance(0.2 * std::max<int16_t>(n, 0));
        AcqWindowTest::tick(n);
    }
    const MeanHistory& history() const { return w.history().history(); }
    QComboBox* spanBox() const { return child<QComboBox>(w, "cboHistorySpan"); }

    ManualClock clock;
};

} // namespace

TEST_F(AcqHistory, LostBlockStallShowsAsAGapBetweenTheMeansOfTheDrainedBlocks)
{
    // Blocks are numbered by the card from 1, lost ones included.
    for (int k = 1; k <= 5; ++k) acq.blocks.push_back(levelBlock(k));
    tick(5);
    // A stall: 15 waiting in 10 buffers. Blocks 6..10 were overwritten; the
    // reads hand over the survivors 11..20, then the newest once more for
    // each block lost.
    for (int k = 11; k <= 20; ++k) acq.blocks.push_back(levelBlock(k));
    for (int k = 0; k < 5; ++k) acq.blocks.push_back(levelBlock(20));
    tick(15);
    for (int k = 21; k <= 25; ++k) acq.blocks.push_back(levelBlock(k));
    tick(5);
    dismissMessageBoxes(); // the loss warning

    // The history is fed from what the ticks drained, with no call of its own.
    Calls expected = queryThenBlocks(5);
    for (int n : {15, 5}) {
        const Calls more = queryThenBlocks(n);
        expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_EQ(takeCalls(), expected);

    std::vector<int> shown; // the card's number of each point, from its time
    for (size_t i = 0; i < history().size(); ++i) shown.push_back(static_cast<int>(std::lround(history().at(i).t / 0.2)));
    std::vector<int> want;
    for (int k = 1; k <= 25; ++k)
        if (k <= 5 || k >= 11) want.push_back(k);
    ASSERT_EQ(shown, want);
    for (size_t i = 0; i < history().size(); ++i) {
        const int k = want[i];
        EXPECT_EQ(history().at(i).afterGap, k == 11) << "block " << k;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(history().at(i).volts[static_cast<size_t>(c)], referenceMeanVolts(levelBlock(k), c), 1e-5)
                << "block " << k << " channel " << c;
    }

    // On the screen: over a 10 s span the lines stop at block 5 (1.0 s) and
    // go on from block 11 (2.2 s), with nothing drawn between.
    spanBox()->setCurrentIndex(0);
    HistoryPlot& plot = *child<HistoryPlot>(w, "plotHistory");
    const QImage img = plot.grab().toImage();
    const QRectF area = plot.plotArea();
    const int gapFrom = static_cast<int>(std::ceil(plot.toPixels(1.0, 0).x())) + 1;
    const int gapTo = static_cast<int>(std::floor(plot.toPixels(2.2, 0).x())) - 1;
    ASSERT_GT(gapTo - gapFrom, 10);
    for (int x = gapFrom; x <= gapTo; ++x) EXPECT_FALSE(traceInColumn(img, area, x)) << "column " << x;
    for (double t : {0.6, 3.0, 4.8}) EXPECT_TRUE(traceInColumn(img, area, static_cast<int>(plot.toPixels(t, 0).x()))) << t;
}

TEST_F(AcqHistory, TicksWithoutBlocksOrWithoutLossLeaveNoGap)
{
    for (int n : {3, 0, 10, 0, 0, 2}) tick(static_cast<int16_t>(n));
    ASSERT_EQ(history().size(), 15u);
    for (size_t i = 0; i < history().size(); ++i) {
        EXPECT_FALSE(history().at(i).afterGap) << i;
        EXPECT_NEAR(history().at(i).t, 0.2 * static_cast<double>(i + 1), 1e-9) << i;
    }
    EXPECT_TRUE(dismissMessageBoxes().empty());
}

TEST_F(AcqHistory, SpanSelectorOffersTenSecondsAMinuteAndTenMinutes)
{
    QComboBox* box = spanBox();
    ASSERT_NE(box, nullptr);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, QStringList({"10 秒", "60 秒", "10 分钟"}));
    EXPECT_EQ(box->currentIndex(), 1); // the last minute at first

    const HistoryPlot& plot = w.history().plot();
    for (int i = 0; i < 70; ++i) tick(5); // 70 s of blocks
    const struct {
        int index;
        double span, left;
    } cases[] = {{0, 10, 60}, {1, 60, 10}, {2, 600, 0}};
    for (const auto& c : cases) {
        box->setCurrentIndex(c.index);
        EXPECT_DOUBLE_EQ(plot.span(), c.span) << c.index;
        EXPECT_NEAR(plot.leftTime(), c.left, 1e-9) << c.index;
    }
}

TEST_F(AcqHistory, LabelsAreChinese)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"lblHistoryTitle", "各通道平均值历史（每个数据块一点）"},
        {"lblHistorySpan", "显示时长:"},
        {"lblHistoryNote", "曲线断开处：数据块丢失"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.name), QString::fromUtf8(c.text)) << c.name;
}

TEST_F(AcqHistory, StartBeginsTheHistoryAgainAndReopeningClearsIt)
{
    tick(12);
    dismissMessageBoxes();
    ASSERT_EQ(history().size(), 10u);
    start();
    EXPECT_EQ(history().size(), 0u);
    EXPECT_EQ(history().endTime(), 0.0);
    tick(1);
    ASSERT_EQ(history().size(), 1u);
    EXPECT_FALSE(history().at(0).afterGap); // the loss belonged to the run before
    EXPECT_NEAR(history().at(0).t, 0.2, 1e-12);

    w.close();
    w.showFromMainWindow();
    EXPECT_EQ(history().size(), 0u);
}

TEST(AcqHistoryLongRun, RingStaysBoundedOnTheSimulatedCard)
{
    Bench bench;
    FrmMultiBuf w(bench.pc.driver().acq, bench.acquisition);
    w.setClock(bench.clock);
    w.showFromMainWindow();
    w.holdTimerAD(true); // ticks come from the clock below only
    const double t0 = bench.clock.now();
    click(w, "cmdStart");
    // Channel 3 is wired to the card's 4 V, 1 Hz sine: the mean of the block
    // that ends at t (since Start) is the mean of its 200 scans, 1 ms apart.
    auto sineMean = [t0](double t) {
        double sum = 0;
        for (int s = 0; s < 200; ++s)
            sum += 4.0 * std::sin(2 * M_PI * (t0 + t - 0.2 + s / 1000.0));
        return sum / 200;
    };
    const MeanHistory& h = w.history().history();
    auto tickAfter = [&](double seconds) {
        bench.clock.advance(seconds);
        ASSERT_TRUE(w.runTick());
    };

    // Fifteen minutes at 5 blocks a second, with a 2.8 s stall at 5 minutes:
    // more blocks waiting than the 10 buffers hold. Not a whole number of the
    // sine's periods lost, so that a block taken for another shows in its mean.
    size_t bytes = 0;
    const int stall = 5 * 60 * 2;
    for (int i = 1; i <= 15 * 60 * 2; ++i) {
        if (i == stall) tickAfter(2.8);
        tickAfter(0.5);
        if (i == stall + 10) { // the lost blocks' time is one gap, and no block shows twice
            int gaps = 0;
            for (size_t p = 1; p < h.size(); ++p) {
                const double step = h.at(p).t - h.at(p - 1).t;
                if (h.at(p).afterGap) {
                    ++gaps;
                    EXPECT_NEAR(step, static_cast<double>(w.runRecord().lost() + 1) * 0.2, 1e-6) << p;
                } else {
                    ASSERT_NEAR(step, 0.2, 1e-6) << p;
                }
                ASSERT_NEAR(h.at(p).volts[2], sineMean(h.at(p).t), 0.01) << "at " << h.at(p).t << " s";
            }
            EXPECT_EQ(gaps, 1);
            EXPECT_GT(w.runRecord().lost(), 0);
            EXPECT_NE(w.runRecord().lost() % 5, 0);
        }
        ASSERT_LE(h.size(), h.capacity()) << "tick " << i;
        if (h.size() == h.capacity() && bytes == 0) bytes = h.memoryBytes();
    }
    dismissMessageBoxes();
    EXPECT_EQ(h.capacity(), 3001u); // 10 minutes of 0.2 s blocks and one
    EXPECT_EQ(h.size(), h.capacity());
    EXPECT_EQ(h.memoryBytes(), bytes); // full since before the end, and no larger since

    // The newest point is the last block drained; the points run without
    // a gap, since the stall has left the ring.
    EXPECT_NEAR(h.endTime(), static_cast<double>(w.runRecord().sequence()) * 0.2, 1e-6); // as the run counts the card's blocks
    for (size_t i = 1; i < h.size(); ++i) {
        ASSERT_FALSE(h.at(i).afterGap) << i;
        ASSERT_NEAR(h.at(i).t - h.at(i - 1).t, 0.2, 1e-6) << i;
        ASSERT_NEAR(h.at(i).volts[2], sineMean(h.at(i).t), 0.01) << "at " << h.at(i).t << " s";
    }
}

TEST(AcqHistoryView, TenMinutesOfFourChannelsAtNearbyLevelsShowEveryChannel)
{
    // Ten minutes of 0.2 s blocks: channels 1..3 close together, channel 4
    // swinging from block to block across all of them.
    QWidget host;
    HistoryView view(&host);
    view.setGeometry(0, 0, 390, 311);
    view.start(0.2, 4);
    for (int k = 0; k < 3000; ++k) {
        const std::vector<int16_t> b = blockOf([k](int c, int) {
            return c < 3 ? 2048 + 60 * c : 2348 + (k % 2 ? 800 : -800);
        });
        view.addBlock(b.data(), 200);
    }
    view.findChild<QComboBox*>(QStringLiteral("cboHistorySpan"))->setCurrentIndex(2);
    const HistoryPlot& plot = view.plot();
    const QImage img = const_cast<HistoryPlot&>(plot).grab().toImage();
    const QRect area = plot.plotArea().toRect();
    for (int c = 0; c < 4; ++c) {
        int seen = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) seen += img.pixelColor(x, y) == plotframe::traceColour(c);
        EXPECT_GT(seen, area.width() / 2) << "channel " << c + 1 << " hidden: " << seen;
    }
}

TEST(AcqHistoryView, TimeAxisKeptWhileItStandsStillFollowsTheSpanAndTheSize)
{
    // Thirty seconds of blocks and no more: the time axis stands still over
    // every span, and is kept with the frame from paint to paint. What the
    // window shows after the span or the size changed is what a plot given
    // that span and size from the start shows.
    auto fill = [](HistoryView& v) {
        v.start(0.2, 4);
        for (int k = 1; k <= 150; ++k) v.addBlock(levelBlock(k).data(), 200);
    };
    auto plotOf = [](HistoryView& v) { return v.findChild<QWidget*>(QStringLiteral("plotHistory")); };
    auto spanBoxOf = [](HistoryView& v) { return v.findChild<QComboBox*>(QStringLiteral("cboHistorySpan")); };
    QWidget host;
    host.resize(640, 340);
    HistoryView view(&host);
    view.setGeometry(0, 0, 390, 311);
    fill(view);
    host.show();
    QCoreApplication::processEvents();
    const struct {
        int span;
        int width;
    } cases[] = {{1, 390}, {2, 390}, {0, 390}, {0, 520}, {2, 520}, {1, 430}};
    for (const auto& c : cases) {
        spanBoxOf(view)->setCurrentIndex(c.span);
        view.setGeometry(0, 0, c.width, 311);
        for (int paint = 0; paint < 3; ++paint) { // the axis stands: kept from the second paint on
            view.refresh();
            QCoreApplication::processEvents();
        }
        const QRect shownAt = plotOf(view)->geometry();
        const QImage shown = host.screen()->grabWindow(host.winId()).toImage().copy(shownAt).convertToFormat(QImage::Format_RGB32);

        QWidget freshHost;
        freshHost.resize(640, 340);
        HistoryView fresh(&freshHost);
        fresh.setGeometry(0, 0, c.width, 311);
        fill(fresh);
        spanBoxOf(fresh)->setCurrentIndex(c.span);
        const QImage want = plotOf(fresh)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, want) << "span " << c.span << ", width " << c.width;
    }
}
