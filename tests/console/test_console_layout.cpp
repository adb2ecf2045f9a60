// The main window's layout, texts, tab order and focus.
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "acquisition/FrmMultiBuf.h"
#include "console/TestKX4160.h"
#include "tests/widgets/Bench.h"
#include "ui/ScrollingArea.h"

using namespace kx;
using namespace kx::test;

namespace {

// Every placed control of both windows at its design place, in twips, in
// its frame where it has one. An auto-sized label keeps its place and takes
// its text's size.
enum class Sizing { Fixed, AutoSized };

// One row of the layout table. The place is relative to the control's parent, so Label3_3 at 480,
// 360 is measured inside Frame2. The width and height are compared for Fixed rows only; for
// AutoSized rows they merely record the design.
struct DesignPlace {
    const char* window; // "main" or "acquisition"
    const char* name;
    int l, t, wd, ht;
    Sizing sizing;
};

constexpr Sizing F = Sizing::Fixed;
constexpr Sizing A = Sizing::AutoSized;

// Names are looked up within the window a row gives, so a control renamed in the code has to be
// renamed here too, or the test stops at the null check.
const DesignPlace kDesignPlaces[] = {
    {"main", "Frame1", 120, 120, 5412, 1212, F},
    {"main", "Label3_0", 480, 240, 360, 180, A},
    {"main", "Label3_1", 1320, 240, 540, 180, A},
    {"main", "txtCardNo", 600, 480, 252, 372, F},
    {"main", "txtIOBase", 1200, 480, 852, 372, F},
    {"main", "cmdIOBase", 2520, 360, 1692, 372, F},
    {"main", "Label3_2", 600, 960, 4572, 180, A},
    {"main", "Frame2", 120, 1368, 5412, 756, F},
    {"main", "Label3_3", 480, 360, 540, 180, A},
    {"main", "txtOutput0", 1080, 312, 612, 264, F},
    {"main", "cmdOutput", 1824, 264, 564, 372, F},
    {"main", "Label3_10", 2904, 336, 540, 180, A},
    {"main", "txtInput0", 3528, 312, 612, 264, F},
    {"main", "Frame4", 120, 2112, 5436, 660, F},
    {"main", "Label3_4", 576, 216, 720, 180, A},
    {"main", "txtClkOutput", 1416, 168, 612, 264, F},
    {"main", "cmdClk", 2184, 168, 972, 372, F},
    {"main", "Label3_5", 3264, 168, 1956, 444, F},
    {"main", "Frame5", 96, 2736, 5460, 1476, F},
    {"main", "Label3_7", 96, 432, 1320, 180, A},
    {"main", "TXTDA0", 1536, 384, 612, 264, F},
    {"main", "CMDDA0", 2208, 336, 972, 372, F},
    {"main", "Label3_6", 3336, 336, 1104, 180, A},
    {"main", "Label3_8", 96, 936, 1320, 180, A},
    {"main", "TXTDA1", 1584, 912, 612, 264, F},
    {"main", "CMDDA1", 2256, 888, 972, 372, F},
    {"main", "Label3_9", 3432, 1032, 1104, 180, A},
    {"main", "cmdAD", 120, 4344, 996, 300, F},
    {"main", "Command_exit", 4560, 4296, 972, 276, F},
    {"acquisition", "cmdStart", 360, 3960, 936, 444, F},
    {"acquisition", "cmdExit", 1848, 3936, 936, 444, F},
    {"acquisition", "Label1_0", 600, 480, 552, 180, A},
    {"acquisition", "Label1_1", 600, 840, 552, 180, A},
    {"acquisition", "Label1_2", 600, 1320, 552, 180, A},
    {"acquisition", "Label1_3", 600, 1800, 552, 180, A},
    {"acquisition", "lblAD_0", 1800, 480, 576, 180, F},
    {"acquisition", "lblAD_1", 1800, 840, 576, 180, F},
    {"acquisition", "lblAD_2", 1800, 1320, 576, 180, F},
    {"acquisition", "lblAD_3", 1800, 1800, 576, 180, F},
    {"acquisition", "Label4", 240, 2400, 1176, 180, A},
    {"acquisition", "lblBlock", 1920, 2400, 576, 180, A},
    {"acquisition", "Label5", 240, 2760, 996, 180, A},
    {"acquisition", "lblptr", 1920, 2760, 576, 180, A},
};

} // namespace

// Converts each row of the table from twips to pixels and compares it with the live widget. There
// are 1440 twips to the inch, so at 96 dpi a left of 1200 lands on pixel 80.
TEST(ConsoleLayout, CaptionClientAreaAndControlsSitAtTheirTwipsPlaces)
{
    Bench bench;
    TestKX4160 w(bench.driver(), bench.acquisition);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("KX4160测试程序"));
    const double dx = w.logicalDpiX();
    const double dy = w.logicalDpiY();
    // The designed height under the menu bar; the per-bit view widens the
    // window to the right.
    EXPECT_EQ(w.height(), px(4692, dy) + menuBarHeight(&w));
    EXPECT_GT(w.width(), px(5688, dx));

    // The acquisition window is fetched only after this click has opened it; its rows in the table
    // are checked against that window.
    click(w, "cmdAD");
    const QWidget* acquisition = w.acquisitionWindow();
    ASSERT_NE(acquisition, nullptr);
    for (const DesignPlace& c : kDesignPlaces) {
        // QByteArray compares the characters, where == on two plain pointers would compare
        // addresses. The cast gives both branches of the conditional one type.
        const QWidget& window = QByteArray(c.window) == "main" ? static_cast<const QWidget&>(w) : *acquisition;
        auto* control = child<QWidget>(window, c.name);
        ASSERT_NE(control, nullptr) << c.window << " window";
        // Each window's own dpi is used, across and down apart, since the two can differ.
        const QPoint place(px(c.l, window.logicalDpiX()), px(c.t, window.logicalDpiY()));
        if (c.sizing == Sizing::AutoSized) {
            EXPECT_EQ(control->pos(), place) << c.name;
            // The text's size depends on the font in use, so the label is held to its own size
            // hint and not to the size in the table.
            EXPECT_EQ(control->size(), control->sizeHint()) << c.name << " takes its text's size";
        } else {
            // Size and place are converted separately, so the right edge is the sum of two
            // converted numbers and not the conversion of left + width.
            EXPECT_EQ(control->geometry(),
                      QRect(place, QSize(px(c.wd, window.logicalDpiX()), px(c.ht, window.logicalDpiY()))))
                << c.name;
        }
    }
}

// A window without an icon yields an empty pixmap, which fails the size check. QIcon may return a
// smaller pixmap than asked for but never a larger one, so an exact match at 16, 32 and 48 shows
// that each size can be served.
TEST(ConsoleLayout, BothWindowsCarryTheProgramIconAtTheTitleBarsSizes)
{
    Bench bench;
    TestKX4160 w(bench.driver(), bench.acquisition);
    click(w, "cmdAD");
    for (const QWidget* window : {static_cast<const QWidget*>(&w), static_cast<const QWidget*>(w.acquisitionWindow())}) {
        const QIcon icon = window->windowIcon();
        for (int size : {16, 32, 48}) {
            const QImage img = icon.pixmap(size).toImage();
            EXPECT_EQ(img.size(), QSize(size, size)) << window->objectName().toStdString();
            // An opaque centre rules out an image of the right size that is wholly transparent.
            EXPECT_EQ(img.pixelColor(size / 2, size / 2).alpha(), 255) << window->objectName().toStdString();
        }
    }
}

// Reads the window as it stands after construction, before any poll: txtInput0 still holds its
// design text "Text1". The texts are compared to the character, including the leading space in
// Frame5's title.
TEST(ConsoleLayout, DesignTextsAreExact)
{
    Bench bench(sim::SimConfig{{}});
    TestKX4160 w(bench.driver(), bench.acquisition);
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"Frame1", "基地址"}, {"Frame2", "开关量"}, {"Frame4", "脉冲量"}, {"Frame5", " D/A输出"},
        {"Label3_0", "卡号"}, {"Label3_1", "基地址"},
        {"Label3_2", "求基地址前,必须用软件BoardSet.exe设定各个板卡的卡号"},
        {"Label3_3", "输出："}, {"Label3_4", "分频因子"},
        {"Label3_5", "输出后,应该在J1的20,23上有脉冲频率输出"}, {"Label3_6", "在J2的28输出"},
        {"Label3_7", "DA0数值(0-FFF)"}, {"Label3_8", "DA1数值(0-FFF)"}, {"Label3_9", "在J2的29输出"},
        {"Label3_10", "输入："}, {"txtCardNo", "1"}, {"txtOutput0", "00"}, {"txtInput0", "Text1"},
        {"txtClkOutput", "10"}, {"TXTDA0", "800"}, {"TXTDA1", "800"}, {"cmdIOBase", "得到板卡的基地址"},
        {"cmdOutput", "输出"}, {"cmdClk", "时钟输出"}, {"CMDDA0", "DA0输出"}, {"CMDDA1", "DA1输出"},
        {"cmdAD", "A/D"}, {"Command_exit", "Exit"},
    };
    for (const auto& c : cases) {
        // Looked up as a plain QObject because the names belong to four widget classes; the casts
        // below then pick the property that holds the text.
        QObject* o = w.findChild<QObject*>(QString::fromLatin1(c.name));
        ASSERT_NE(o, nullptr) << c.name;
        // Stays empty if no cast fits, so a control turned into some other class fails the
        // comparison.
        QString text;
        if (auto* g = qobject_cast<QGroupBox*>(o)) text = g->title();
        else if (auto* l = qobject_cast<QLabel*>(o)) text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(o)) text = e->text();
        else if (auto* b = qobject_cast<QPushButton*>(o)) text = b->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ(textOf(w, "txtIOBase"), "NO"); // no card: the lookup replaced "E00d"
    auto* timer = w.findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 200);
    // The poll timer already runs although the window was never shown.
    EXPECT_TRUE(timer->isActive());
}

// Walks Qt's focus chain directly and does not send Tab keys. The list ends with the first toggle,
// which ties this order to the one checked for the per-bit view.
TEST(ConsoleLayout, TabOrderStartsAtExitWhichHoldsTheFocus)
{
    Bench bench;
    TestKX4160 w(bench.driver(), bench.acquisition);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "Command_exit");

    // The design's order; the per-bit toggles follow it (test_console_bits.cpp).
    const QStringList expected = {"Command_exit", "txtCardNo", "txtIOBase", "cmdIOBase", "cmdOutput",
                                  "txtOutput0",   "cmdClk",    "txtClkOutput", "TXTDA0", "CMDDA0",
                                  "TXTDA1",       "CMDDA1",    "txtInput0",  "cmdAD",  "cmdOutBit_7"};
    QStringList seen;
    QWidget* at = QApplication::focusWidget();
    for (int i = 0; i < expected.size(); ++i) {
        seen << at->objectName();
        // The chain also holds widgets that Tab skips, such as labels and frames. The do loop
        // steps at least once, or it would stay on the current control; the chain is a ring with
        // Command_exit on it, so the loop ends.
        do at = at->nextInFocusChain();
        while (!(at->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(seen, expected);
}

TEST(ConsoleLayout, EnterOrSpaceOnTheFocusedExitClicksIt)
{
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        Bench bench;
        TestKX4160 w(bench.driver(), bench.acquisition);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto* exitButton = child<QPushButton>(w, "Command_exit");
        QSignalSpy clicked(exitButton, &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), key);
        // Exactly one: the press and release that make up a key click must not count twice.
        EXPECT_EQ(clicked.count(), 1) << "key " << key;
    }
}

TEST(ConsoleLayout, ExitEndsTheEventLoop)
{
    Bench bench;
    TestKX4160 w(bench.driver(), bench.acquisition);
    w.show();
    // A zero timer fires only once the event loop runs, so the click arrives inside exec() and has
    // a loop to end.
    QTimer::singleShot(0, &w, [&w] { click(w, "Command_exit"); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // a safety net, not a timing check
    // The exit codes tell the two endings apart: 0 comes from the button, 99 from the timer when
    // the button did nothing.
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A style may draw the menu bar taller once the window is shown than it
// reckoned before (Windows' under Wine): the window then grows by the
// difference rather than scroll its controls.
TEST(ConsoleLayout, AMenuBarDrawnTallerThanReckonedGrowsTheWindowRatherThanScrollingIt)
{
    Bench bench;
    TestKX4160 w(bench.driver(), bench.acquisition);
    auto* bar = w.findChild<QMenuBar*>(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    // Taken before the style sheet and show(), so it is the height the window worked out from the
    // bar as first measured.
    const int reckoned = w.height();
    // Forces the bar to at least 40 pixels on any platform, which stands in for a style that draws
    // it taller.
    bar->setStyleSheet(QStringLiteral("QMenuBar { min-height: 40px; }"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The window grows while events are handled, so its height is waited for and not read straight
    // after show().
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.height() > reckoned; }));
    const auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scroll->verticalScrollBar()->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scroll->horizontalScrollBar()->isVisible(); }));
    // Equal heights mean that the content neither scrolls nor leaves a gap under it. Hidden scroll
    // bars alone would not show a gap.
    EXPECT_EQ(scroll->viewport()->height(), scroll->widget()->height())
        << "window " << w.width() << 'x' << w.height() << " max " << w.maximumHeight() << " reckoned " << reckoned
        << " bar " << bar->height() << " scroll " << scroll->width() << 'x' << scroll->height() << " area "
        << scroll->widget()->width() << 'x' << scroll->widget()->height();
}
