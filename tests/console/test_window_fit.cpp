// Both windows on the bench screens that are common: each opens wholly inside
// the screen's available area, frame included, and the acquisition window
// clear of the main window's per-bit view. The screens are offscreen ones of
// their own size and scale, side by side, from the table below; this program
// makes them before its QApplication.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "acquisition/FrmMultiBuf.h"
#include "acquisition/HistoryView.h"
#include "console/TestKX4160.h"
#include "tests/widgets/Bench.h"

using namespace kx;
using namespace kx::test;

namespace {

struct BenchScreen {
    const char* name;
    int width, height; // device pixels
    int percent;       // the desktop's scale
};

const BenchScreen kScreens[] = {
    {"1024x768 at 100 %", 1024, 768, 100},
    {"1366x768 at 100 %", 1366, 768, 100},
    {"1920x1080 at 100 %", 1920, 1080, 100},
    {"1920x1080 at 125 %", 1920, 1080, 125},
    {"1920x1080 at 150 %", 1920, 1080, 150},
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
                    .arg(s.height)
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

TEST(WindowFit, BothWindowsOpenInsideEveryBenchScreenAndClearOfThePerBitView)
{
    for (const BenchScreen& s : kScreens) {
        SCOPED_TRACE(s.name);
        QScreen* screen = screenNamed(s.name);
        ASSERT_NE(screen, nullptr);
        const QRect area = screen->availableGeometry();
        ASSERT_EQ(area.width(), s.width * 100 / s.percent);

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
        EXPECT_FALSE(acq->frameGeometry().intersects(main.bitsPanelOnScreen()));

        // The main window fits at its design place on all of them; the
        // acquisition window keeps its designed height and its history.
        const double dpi = main.logicalDpiX();
        EXPECT_EQ(main.geometry().topLeft() - screen->geometry().topLeft(), QPoint(px(600, dpi), px(1644, dpi)));
        EXPECT_EQ(acq->height(), px(4788, dpi));
        const HistoryView* history = acq->findChild<HistoryView*>();
        EXPECT_TRUE(history->isVisible());
        // Narrowed where the screen is narrow: the history takes what is left, still readable.
        EXPECT_LE(history->geometry().right(), acq->width() - 1);
        EXPECT_GE(history->width(), px(HistoryView::kMinimumWidth, dpi));
        EXPECT_EQ(acq->width() < px(3576 + 7800 + 6000, dpi), s.width * 100 / s.percent < 1200);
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
