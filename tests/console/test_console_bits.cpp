// The per-bit view of the digital port: the output toggles in step with the
// output box and the port, the input lamps fed by the 200 ms poll, the marks
// of differing bits, and its place beside the designed window.
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <array>
#include <functional>

#include "tests/console/ConsoleRig.h"
#include "ui/ScrollingArea.h"

using namespace kx;
using namespace kx::test;

namespace {

// Drives the console window through its named widgets and checks the per-bit view against the text
// of the output box and the port calls the bench traced. The helpers fold the eight toggles, lamps
// or marks into one value, so a test compares a whole row with a single number or string. A
// typical test builds a Console, types into txtOutput0, writes through cmdOutput or a toggle, and
// calls tick() where a poll is needed. The trace runs on from step to step, so it is cleared
// before a step whose calls are to be compared alone.
QPushButton* toggle(const QWidget& w, int bit)
{
    return child<QPushButton>(w, QStringLiteral("cmdOutBit_%1").arg(bit).toLatin1().constData());
}

// The kind is the object name before the underscore: "lblInBit" with bit 5 finds lblInBit_5. The
// byte array behind constData() is a temporary that lasts until the end of the full expression, so
// the name must be used within the call and not kept.
QLabel* bitLabel(const QWidget& w, const char* kind, int bit)
{
    return child<QLabel>(w, QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(bit).toLatin1().constData());
}

// What the toggles show, read back as a byte; a toggle whose text and state
// disagree fails the test.
int toggles(const QWidget& w)
{
    int value = 0;
    for (int b = 0; b < 8; ++b) {
        QPushButton* t = toggle(w, b);
        // An EXPECT and not an ASSERT, since a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_EQ(t->text(), t->isChecked() ? "1" : "0") << "bit " << b;
        // Bits 1, 3, 4 and 6 checked give 02 + 08 + 10 + 40 = 5A.
        if (t->isChecked()) value |= 1 << b;
    }
    return value;
}

// The lamps as text, bit 7 first: "1", "0" or "-" (not read yet) each.
QString lamps(const QWidget& w)
{
    QString s;
    // Going down from bit 7 makes the string read like the binary number, so A5 gives "10100101".
    // An unread lamp adds one character as well, which keeps the bits in their columns.
    for (int b = 7; b >= 0; --b) s += bitLabel(w, "lblInBit", b)->text();
    return s;
}

// The bits marked as differing.
int marks(const QWidget& w)
{
    // Any text in a mark counts here; which sign it is gets checked in
    // BitsWhereTheInputDiffersFromTheOutputAreMarked.
    int value = 0;
    for (int b = 0; b < 8; ++b)
        if (!bitLabel(w, "lblBitDiff", b)->text().isEmpty()) value |= 1 << b;
    return value;
}

void clickBit(const QWidget& w, int bit) { QTest::mouseClick(toggle(w, bit), Qt::LeftButton); }

// The trace line of one poll. The port is fixed at base E000 + 7, so it fits a Console left at its
// default base and no other.
std::string in(int value) { return "inportb port=E007 -> " + TraceLog::hex4(static_cast<int16_t>(value)); }

} // namespace

// A toggle click takes the number in the box, flips one bit and writes the result: 5A with bit 1
// (02) gives 58. The whole 16-bit value goes out while the toggles show its low byte, so 1FF with
// bit 0 writes 1FE and shows FE. Text that is no hex number counts as 0, hence "NO" with bit 4
// writes 10.
TEST(ConsoleBits, ToggleFlipsItsBitInTheBoxAndOutputsAsTheButtonDoes)
{
    const struct {
        const char* box; // typed after 5A was output
        int bit;
        // The box is rewritten as upper-case hex without leading zeros, so 000FF with bit 7
        // becomes 7F. A refused value stays as it was typed.
        const char* after;
        Writes writes; // empty: refused with a message
        // The low byte of what was written, or still 5A from the first output when the value is
        // refused.
        int toggles;
    } cases[] = {
        {"5A", 0, "5B", {out(0xE00B, 0x5B)}, 0x5B},
        {"5A", 1, "58", {out(0xE00B, 0x58)}, 0x58},
        {"a5", 7, "25", {out(0xE00B, 0x25)}, 0x25}, // the box's value, not the last output
        {"1FF", 0, "1FE", {out(0xE00B, 0x1FE)}, 0xFE}, // bits 8..15 kept and passed on
        {"FFFF", 3, "FFF7", {out(0xE00B, 0xFFF7)}, 0xF7},
        {"8000", 7, "8080", {out(0xE00B, 0x8080)}, 0x80},
        {"NO", 4, "10", {out(0xE00B, 0x10)}, 0x10},
        {"000FF", 7, "7F", {out(0xE00B, 0x7F)}, 0x7F},
        {" 0 1", 0, "0", {out(0xE00B, 0x00)}, 0x00},
        {"10000", 0, "10000", {}, 0x5A},
        {"123456", 5, "123456", {}, 0x5A},
    };
    for (const auto& c : cases) {
        Console con;
        // A known output that differs from the typed values tells apart a toggle working on the
        // box and one working on the last output.
        type(con.w, "txtOutput0", QStringLiteral("5A"));
        click(con.w, "cmdOutput");
        ASSERT_EQ(toggles(con.w), 0x5A);
        // Drops the write of 5A, so the comparison below sees the toggle's write alone.
        con.bench.clearTrace();

        type(con.w, "txtOutput0", QString::fromLatin1(c.box));
        // At this click the toggles still show 5A. With a5 in the box, bit 7 is off on the toggle
        // but on in the box; the expected 25 has it off, so the toggle must end unchecked although
        // the click itself would check it.
        clickBit(con.w, c.bit);
        EXPECT_EQ(con.portCalls(), c.writes) << c.box << " bit " << c.bit;
        EXPECT_EQ(textOf(con.w, "txtOutput0"), QString::fromLatin1(c.after)) << c.box << " bit " << c.bit;
        EXPECT_EQ(toggles(con.w), c.toggles) << c.box << " bit " << c.bit;
        const std::vector<QString> shown = dismissMessageBoxes();
        ASSERT_EQ(shown.size(), c.writes.empty() ? 1u : 0u) << c.box << " bit " << c.bit;
        if (!shown.empty()) {
            // The message must speak of the output value; a refused base is reported with other
            // words, as the next test checks.
            EXPECT_TRUE(shown[0].contains(QStringLiteral("输出值"))) << c.box;
        }
    }
}

// The bases are no number, zero, one above FFFF, and FFF8, whose last port FFF8 + B = 10003 lies
// past FFFF. Flipping bit 0 would turn 3C into 3D, so a box or toggle that moved in spite of the
// refusal shows up.
TEST(ConsoleBits, ToggleWithoutABaseIsRefusedAsTheButtonIsAndChangesNothing)
{
    for (const char* base : {"NO", "0", "10000", "FFF8"}) {
        Console con;
        type(con.w, "txtOutput0", QStringLiteral("3C"));
        click(con.w, "cmdOutput");
        con.bench.clearTrace();
        // No tick is needed after typing: the digital output takes its base from the box at the
        // click, while the clock output works with the base that the last lookup or tick left.
        type(con.w, "txtIOBase", QString::fromLatin1(base));
        clickBit(con.w, 0);
        EXPECT_TRUE(con.portCalls().empty()) << base;
        EXPECT_EQ(textOf(con.w, "txtOutput0"), "3C") << base;
        EXPECT_EQ(toggles(con.w), 0x3C) << base;
        const std::vector<QString> shown = dismissMessageBoxes();
        ASSERT_EQ(shown.size(), 1u) << base;
        EXPECT_TRUE(shown[0].contains(QStringLiteral("基地址"))) << base;
    }
}

// The steps share one Console and build on each other, so their order matters: the second "7" can
// prove the move to 07 only because the first left A5 standing.
TEST(ConsoleBits, TypingMovesTheTogglesOnlyAtTheNextWrite)
{
    Console con;
    EXPECT_EQ(toggles(con.w), 0x00); // the box's design text 00
    const struct {
        const char* typed;
        bool write;
        int toggles;
    } steps[] = {
        {"C3", false, 0x00}, {"C3", true, 0xC3}, {"1A5", true, 0xA5},
        {"10000", true, 0xA5}, // refused: the toggles keep the last output
        {"7", false, 0xA5},    {"7", true, 0x07},
    };
    for (const auto& s : steps) {
        type(con.w, "txtOutput0", QString::fromLatin1(s.typed));
        if (s.write) click(con.w, "cmdOutput");
        // Only the refused 10000 raises a message; closing it here keeps it out of the next step.
        dismissMessageBoxes();
        EXPECT_EQ(toggles(con.w), s.toggles) << s.typed << (s.write ? " written" : " typed");
    }
}

TEST(ConsoleBits, LampsShowWhatThePollReadWithoutAReadOfTheirOwn)
{
    const struct {
        int input;
        const char* lamps;
    } cases[] = {
        {0x00, "00000000"}, {0xA5, "10100101"}, {0xFF, "11111111"}, {0x01, "00000001"}, {0x80, "10000000"},
    };
    for (const auto& c : cases) {
        sim::SimConfig config;
        // Without the loopback the input does not depend on the output, so each case can set the
        // byte the poll will read.
        config.digitalLoopback = false;
        config.fixedInput = static_cast<uint8_t>(c.input);
        Console con(config);
        EXPECT_EQ(lamps(con.w), "--------") << c.input; // nothing read yet
        con.tick();
        // One read for both the input box and the lamps: a second inportb for the lamps would
        // lengthen this list and fail.
        EXPECT_EQ(con.portCalls(), Writes{in(c.input)}) << c.input;
        EXPECT_EQ(lamps(con.w), QString::fromLatin1(c.lamps)) << c.input;
        // Box and lamps show the same byte in different forms: 01 is "1" in the box and "00000001"
        // on the lamps.
        EXPECT_EQ(textOf(con.w, "txtInput0"), QString::number(c.input, 16).toUpper()) << c.input;
    }
}

// One Console runs through all steps, so each poll must replace the lamps of the one before. Only
// eight bits come back from the plug: 1F0 is written whole but lights the lamps as F0.
TEST(ConsoleBits, LampsFollowTheLoopbackAndKeepTheirLastReadWhileThePollSkips)
{
    Console con;
    const struct {
        const char* output;
        const char* lamps;
    } steps[] = {{"A5", "10100101"}, {"3", "00000011"}, {"1F0", "11110000"}};
    for (const auto& s : steps) {
        type(con.w, "txtOutput0", QString::fromLatin1(s.output));
        click(con.w, "cmdOutput");
        // The write itself is traced too and would make the count below 2.
        con.bench.clearTrace();
        con.tick();
        ASSERT_EQ(con.portCalls().size(), 1u) << s.output; // the poll's one read, nothing more
        EXPECT_EQ(lamps(con.w), QString::fromLatin1(s.lamps)) << s.output;
    }
    type(con.w, "txtIOBase", QStringLiteral("NO"));
    con.bench.clearTrace();
    con.tick(); // no base: the poll reads nothing and the lamps stay
    EXPECT_TRUE(con.portCalls().empty());
    EXPECT_EQ(lamps(con.w), "11110000");
}

// A mark is a bit where the polled input and the last output disagree. With bits 0 and 7 held at
// 0, writing FF reads back 7E, and FF against 7E differs in 81. A stuck bit stays unmarked while
// the written value happens to agree with it, as A5 does with bit 1 at 0.
TEST(ConsoleBits, BitsWhereTheInputDiffersFromTheOutputAreMarked)
{
    const struct {
        const char* what;
        // Masks of the input bits that read 0 or 1 whatever was written.
        uint8_t stuckLow, stuckHigh;
        int written, marked;
    } cases[] = {
        {"a good plug", 0x00, 0x00, 0xA5, 0x00},
        {"bit 1 stuck at 0", 0x02, 0x00, 0xA7, 0x02},
        {"bit 1 stuck at 0, written 0", 0x02, 0x00, 0xA5, 0x00},
        {"bit 4 stuck at 1", 0x00, 0x10, 0x00, 0x10},
        {"bits 0 and 7 at 0, bit 6 at 1", 0x81, 0x40, 0x00, 0x40},
        {"bits 0 and 7 at 0, bit 6 at 1, all written", 0x81, 0x40, 0xFF, 0x81},
    };
    for (const auto& c : cases) {
        sim::SimConfig config;
        config.faults.digitalStuckLow = c.stuckLow;
        config.faults.digitalStuckHigh = c.stuckHigh;
        Console con(config);
        // number() gives lower-case digits, so this also relies on the box taking "a5" like "A5".
        type(con.w, "txtOutput0", QString::number(c.written, 16));
        click(con.w, "cmdOutput");
        EXPECT_EQ(marks(con.w), 0) << c.what; // nothing read yet
        con.tick();
        EXPECT_EQ(marks(con.w), c.marked) << c.what;
        for (int b = 0; b < 8; ++b) {
            if (c.marked & (1 << b)) {
                EXPECT_EQ(bitLabel(con.w, "lblBitDiff", b)->text(), QStringLiteral("≠")) << c.what;
            }
        }
    }
}

// A mark needs both sides known, an input read and an output written, and it is worked out anew
// when either changes. The input stays at FF here, so any change in the marks comes from the
// writes.
TEST(ConsoleBits, NothingIsMarkedBeforeTheFirstWriteAndAWriteMarksAtOnce)
{
    sim::SimConfig config;
    config.digitalLoopback = false;
    config.fixedInput = 0xFF;
    Console con(config);
    con.tick();
    EXPECT_EQ(marks(con.w), 0); // what the output holds is not known yet
    type(con.w, "txtOutput0", QStringLiteral("0F"));
    click(con.w, "cmdOutput");
    EXPECT_EQ(marks(con.w), 0xF0); // against the last poll, before the next
    // The flip turns 0F into 8F; against FF that leaves 70, again without a poll in between.
    clickBit(con.w, 7);
    EXPECT_EQ(textOf(con.w, "txtOutput0"), "8F");
    EXPECT_EQ(marks(con.w), 0x70);
}

TEST(ConsoleBits, AClickSpaceAndTheAccessibleToggleEachFlipAndWriteTheBit)
{
    // Every way a user or a tool can flip a toggle does what the click does.
    const struct {
        const char* way;
        // Returns nothing, so a failed ASSERT inside one of these leaves the lambda only and the
        // checks after the call still run.
        std::function<void(QPushButton*)> flip;
    } ways[] = {
        {"click", [](QPushButton* t) { QTest::mouseClick(t, Qt::LeftButton); }},
        {"Space", [](QPushButton* t) {
             t->setFocus();
             QTest::keyClick(t, Qt::Key_Space);
         }},
        {"accessible Toggle", [](QPushButton* t) {
             QAccessibleInterface* a = QAccessible::queryAccessibleInterface(t);
             ASSERT_NE(a, nullptr);
             ASSERT_NE(a->actionInterface(), nullptr);
             // Checking the name first makes a missing action fail here, where the cause is plain,
             // and not later as a missing write.
             ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
             a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
    };
    for (const auto& w : ways) {
        Console con;
        con.w.show();
        con.w.activateWindow();
        // Keyboard focus belongs to the active window, so the window must be active before a
        // toggle is given the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&con.w));
        w.flip(toggle(con.w, 2));
        EXPECT_EQ(con.portCalls(), Writes{out(0xE00B, 0x04)}) << w.way;
        EXPECT_EQ(textOf(con.w, "txtOutput0"), "4") << w.way;
        EXPECT_EQ(toggles(con.w), 0x04) << w.way;
        w.flip(toggle(con.w, 2));
        // The trace was not cleared, so the list holds both writes in order: the second flip must
        // add exactly one.
        EXPECT_EQ(con.portCalls(), (Writes{out(0xE00B, 0x04), out(0xE00B, 0x00)})) << w.way;
        EXPECT_EQ(toggles(con.w), 0x00) << w.way;

        // Refused, as 输出 would refuse it: the toggle shows what it showed before.
        type(con.w, "txtIOBase", QStringLiteral("NO"));
        // Qt changes the checked state of a checkable button by itself when it is clicked, so
        // after a refusal the toggle has to be put back; left alone it would show 20.
        w.flip(toggle(con.w, 5));
        EXPECT_EQ(toggles(con.w), 0x00) << w.way;
        EXPECT_EQ(dismissMessageBoxes().size(), 1u) << w.way;
    }
}

TEST(ConsoleBits, TogglesFollowTheDesignedControlsInTheTabOrderAndAClickLeavesTheFocus)
{
    Console con;
    con.w.show();
    con.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&con.w));
    // cmdAD is the last designed control before the toggles, so eight Tabs cross them from bit 7
    // down to bit 0 and the ninth comes round to Command_exit.
    child<QWidget>(con.w, "cmdAD")->setFocus();
    QStringList seen;
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(seen, QStringList({"cmdOutBit_7", "cmdOutBit_6", "cmdOutBit_5", "cmdOutBit_4", "cmdOutBit_3",
                                 "cmdOutBit_2", "cmdOutBit_1", "cmdOutBit_0", "Command_exit"}));

    // The mouse click must flip the bit without taking the focus from Command_exit.
    clickBit(con.w, 2);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "Command_exit");
    EXPECT_EQ(toggles(con.w), 0x04);
}

// Repainting all eight lamps five times a second would be wasted work while the input rests. The
// palette events show which lamps a poll touched, something the lamps' text cannot tell.
TEST(ConsoleBits, APollTouchesOnlyTheLampsOfBitsThatChanged)
{
    // Counts the palette changes of each input lamp.
    struct PaletteCount : QObject {
        int changes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::PaletteChange) ++changes;
            // False passes the event on, so the lamp still handles its own palette change.
            return false;
        }
    };
    Console con; // the loopback plug: the input reads what was output
    type(con.w, "txtOutput0", QStringLiteral("A5"));
    click(con.w, "cmdOutput");
    std::array<PaletteCount, 8> counts;
    // Installed after the write and before the first poll, so that the step from "-" to a value is
    // the first change counted. The array does not move its elements, so the filter addresses stay
    // valid.
    for (int b = 0; b < 8; ++b) bitLabel(con.w, "lblInBit", b)->installEventFilter(&counts[static_cast<size_t>(b)]);
    con.tick();
    for (int b = 0; b < 8; ++b) EXPECT_EQ(counts[static_cast<size_t>(b)].changes, 1) << "first poll, bit " << b;
    for (int i = 0; i < 5; ++i) con.tick();
    for (int b = 0; b < 8; ++b) EXPECT_EQ(counts[static_cast<size_t>(b)].changes, 1) << "unchanged, bit " << b;
    EXPECT_EQ(lamps(con.w), "10100101");

    type(con.w, "txtOutput0", QStringLiteral("A4"));
    click(con.w, "cmdOutput");
    con.tick();
    // A5 and A4 differ in bit 0 alone, so that lamp reaches 2 and the others stay at 1.
    for (int b = 0; b < 8; ++b) EXPECT_EQ(counts[static_cast<size_t>(b)].changes, b == 0 ? 2 : 1) << "bit 0 fell, bit " << b;
    EXPECT_EQ(lamps(con.w), "10100100");
}

TEST(ConsoleBits, ViewLiesRightOfTheDesignedWindowWithItsLabels)
{
    Console con;
    const double dx = con.w.logicalDpiX();
    const double dy = con.w.logicalDpiY();
    EXPECT_EQ(con.w.height(), px(4692, dy) + menuBarHeight(&con.w)); // the designed height, under the menu bar
    auto* panel = child<QGroupBox>(con.w, "fraBits");
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->geometry().left(), px(5688, dx));
    EXPECT_TRUE(con.w.rect().contains(panel->geometry()));
    // Its edges fall on whole screen pixels at 125 %, 150 % and 175 %, where
    // a fraction would lose the frame's bottom line.
    const QRect g = panel->geometry();
    // Multiples of 4 stay whole at these scales: 4 becomes 5, 6 and 7. The far edges are left +
    // width and top + height because QRect's right() and bottom() lie one pixel short of them.
    for (int edge : {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}) EXPECT_EQ(edge % 4, 0) << edge;
    EXPECT_EQ(panel->title(), QStringLiteral("开关量按位"));
    const struct {
        const char* name;
        const char* text;
    } labels[] = {{"lblBitsNo", "位"}, {"lblBitsOut", "输出"}, {"lblBitsIn", "输入"}, {"lblBitsDiff", "不同"}};
    for (const auto& l : labels) EXPECT_EQ(child<QLabel>(con.w, l.name)->text(), QString::fromUtf8(l.text)) << l.name;

    // Bit 7 at the left as the hex digits read, each column in its place.
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(bitLabel(con.w, "lblBitNo", b)->text(), QString::number(b));
        // Centres are compared, not left edges, so a toggle and its labels may differ in width and
        // still share a column.
        const int x = toggle(con.w, b)->geometry().center().x();
        EXPECT_EQ(bitLabel(con.w, "lblInBit", b)->geometry().center().x(), x) << b;
        EXPECT_EQ(bitLabel(con.w, "lblBitDiff", b)->geometry().center().x(), x) << b;
        // Bit 0 is the rightmost and has no lower bit to be compared with.
        if (b > 0) {
            EXPECT_LT(x, toggle(con.w, b - 1)->geometry().center().x()) << b;
        }
    }
}
