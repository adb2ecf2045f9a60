// Both windows on the bench screens that are common: each opens wholly inside
// the screen's available area, frame included; the acquisition window clear
// of the whole main window where the screen has room for that, else of its
// per-bit view, and what it cannot show at once reachable by scrolling. The
// screens are offscreen ones of their own size and scale, side by side, from
// the table below, less a taskbar (offscreen screens have none of their
// own); this program makes them before its QApplication.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "acquisition/FrmMultiBuf.h"
#include "acquisition/HistoryView.h"
#include "console/TestKX4160.h"
#include "tests/widgets/Bench.h"
#include "ui/ScrollingArea.h"

using namespace kx;
using namespace kx::test;

namespace {

// Where the screen has room, the acquisition window covers nothing of the
// main window; where it has less, nothing of its per-bit view at least.
enum class Clear { MainWindow, PerBitView, Nothing };

struct BenchScreen {
    const char* name;
    int width, height; // device pixels
    int percent;       // the desktop's scale
    // What the windows do there:
    Clear clear;       // what the acquisition window leaves uncovered of the main window
    bool scrolls;      // the acquisition window's controls do not all show at once
    bool historyBelow; // its history lies beneath the signal area
    bool mainScrolls;  // the main window is narrower than its controls
};

// A taskbar along the bottom, in device pixels, as the desktops draw it.
int taskbar(int percent) { return 40 * percent / 100; }

const BenchScreen kScreens[] = {
    {"1024x768 at 100 %", 1024, 768, 100, Clear::MainWindow, true, false, false},
    {"1024x768 at 125 %", 1024, 768, 125, Clear::PerBitView, true, false, false},
    {"1024x768 at 150 %", 1024, 768, 150, Clear::PerBitView, true, false, true},
    {"1366x768 at 100 %", 1366, 768, 100, Clear::MainWindow, true, false, false},
    {"1366x768 at 125 %", 1366, 768, 125, Clear::Nothing, false, false, false},
    {"1366x768 at 150 %", 1366, 768, 150, Clear::Nothing, true, false, false},
    {"1920x1080 at 100 %", 1920, 1080, 100, Clear::MainWindow, false, false, false},
    {"1920x1080 at 125 %", 1920, 1080, 125, Clear::MainWindow, false, false, false},
    {"1920x1080 at 150 %", 1920, 1080, 150, Clear::MainWindow, true, false, false},
    {"1280x1024 at 150 %", 1280, 1024, 150, Clear::Nothing, true, false, false},
    {"1080x1920 at 125 % (portrait)", 1080, 1920, 125, Clear::MainWindow, false, true, false},
};

// A title bar and borders as the desktops draw them: the windows must leave
// room for them, whatever the offscreen platform's own thin frame.
constexpr QMargins kRealFrame(8, 32, 8, 8);

// The offscreen platform's configuration: the screens 2000 pixels apart, a
// scale given as its DPI, as the desktops report it.
QByteArray screensJson()
{
    QByteArray json = R"({"windowFrameMargins": true, "screens": [)";
    int x = 0;
    for (const BenchScreen& s : kScreens) {
        if (x > 0) json += ',';
        json += QStringLiteral(R"({"name": "%1", "x": %2, "y": 0, "width": %3, "height": %4, )"
                               R"("logicalDpi": %5, "logicalBaseDpi": 96, "dpr": 1})")
                    .arg(QString::fromLatin1(s.name))
                    .arg(x)
                    .arg(s.width)
                    .arg(s.height - taskbar(s.percent))
                    .arg(96 * s.percent / 100)
                    .toUtf8();
        x += 2000;
    }
    return json + "]}";
}

QScreen* screenNamed(const char* name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name)) return s;
    return nullptr;
}

void expectInside(const QWidget& w, const QRect& area, const char* which)
{
    EXPECT_TRUE(area.contains(w.frameGeometry())) << which << " frame " << w.frameGeometry().x() << ','
                                                  << w.frameGeometry().y() << ' ' << w.frameGeometry().width()
                                                  << 'x' << w.frameGeometry().height();
    EXPECT_TRUE(area.contains(w.geometry().marginsAdded(kRealFrame))) << which << " with a real title bar";
}

} // namespace

// Whether every control of the acquisition window can be brought into view:
// shown whole, or its area larger than the view only where a scroll bar lets
// the rest be reached.
void expectEveryControlReachable(const FrmMultiBuf& acq, bool scrolls)
{
    const auto* scroll = acq.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    ASSERT_NE(scroll, nullptr);
    const QWidget* area = scroll->widget();
    const QSize view = scroll->viewport()->size();
    EXPECT_EQ(area->width() > view.width(), scroll->horizontalScrollBar()->isVisible());
    EXPECT_EQ(area->height() > view.height(), scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), std::max(0, area->width() - view.width()));
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), std::max(0, area->height() - view.height()));
    EXPECT_EQ(!QRect(QPoint(0, 0), view).contains(area->rect()), scrolls)
        << "area " << area->width() << 'x' << area->height() << " in a view of " << view.width() << 'x'
        << view.height();
    for (const QWidget* c : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!c->isWindow() && c->isVisible()) {
            EXPECT_TRUE(area->rect().contains(c->geometry())) << c->objectName().toStdString();
        }
    }
}

TEST(WindowFit, BothWindowsOpenInsideEveryBenchScreenAndClearOfEachOthersControls)
{
    for (const BenchScreen& s : kScreens) {
        SCOPED_TRACE(s.name);
        QScreen* screen = screenNamed(s.name);
        ASSERT_NE(screen, nullptr);
        const QRect area = screen->availableGeometry();
        ASSERT_EQ(area.width(), qRound(s.width * 100.0 / s.percent));
        ASSERT_EQ(area.height(), qRound((s.height - taskbar(s.percent)) * 100.0 / s.percent));

        Bench bench;
        TestKX4160 main(bench.driver(), bench.acquisition);
        main.placeOn(screen);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        click(main, "cmdAD");
        FrmMultiBuf* acq = main.acquisitionWindow();
        ASSERT_NE(acq, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(acq));

        EXPECT_EQ(main.screen(), screen);
        EXPECT_EQ(acq->screen(), screen);
        expectInside(main, area, "main window");
        expectInside(*acq, area, "acquisition window");
        EXPECT_EQ(!acq->frameGeometry().intersects(main.frameGeometry()), s.clear == Clear::MainWindow);
        EXPECT_EQ(!acq->frameGeometry().intersects(main.bitsPanelOnScreen()), s.clear != Clear::Nothing);
        expectEveryControlReachable(*acq, s.scrolls);

        // The main window at its design place where it fits, else scrolling;
        // the acquisition window keeps its history, readable, beside the
        // signal area or beneath it.
        const double dpi = main.logicalDpiX();
        const auto* mainScroll = main.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
        ASSERT_NE(mainScroll, nullptr);
        EXPECT_EQ(mainScroll->horizontalScrollBar()->isVisible(), s.mainScrolls);
        EXPECT_FALSE(mainScroll->verticalScrollBar()->isVisible());
        if (!s.mainScrolls) {
            EXPECT_EQ(main.geometry().topLeft() - screen->geometry().topLeft(), QPoint(px(600, dpi), px(1644, dpi)));
        }
        const HistoryView* history = acq->findChild<HistoryView*>();
        EXPECT_TRUE(history->isVisible());
        EXPECT_GE(history->width(), px(HistoryView::kMinimumWidth, dpi));
        EXPECT_EQ(history->y() > px(4788 - 120, dpi), s.historyBelow);
        // It can be made smaller, down to its stated minimum, and no larger than its controls.
        EXPECT_EQ(acq->minimumSize(), QSize(px(3576, dpi), px(2400, dpi)));
        acq->resize(acq->minimumSize() / 2);
        EXPECT_EQ(acq->size(), acq->minimumSize());
        acq->resize(QSize(9999, 9999));
        EXPECT_LE(acq->height(), px(s.historyBelow ? 2 * 4788 - 60 : 4788, dpi) + menuBarHeight(acq) + 20);
        acq->close();
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(screensJson()) < 0) return 2;
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
