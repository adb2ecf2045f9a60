// What the console's buttons and its 200 ms poll write to and read from the
// card, seen through the trace.
#include "tests/console/ConsoleRig.h"

using namespace kx;
using namespace kx::test;

// Presses the console's buttons and steps its poll, then compares the traced port calls with exact
// lists, so the order and number of calls count as much as the values. Each case gets a new
// Console at base E000, and the expected ports are offsets from that base. An empty list stands
// for a refusal: no call at all and exactly one message. The later tests change where the base
// comes from, the box, the lookup or the locator, and check which bases are used and which are
// turned away.
TEST(ConsoleDigitalOutput, WritesTheHexValueWholeToBasePlus11)
{
    const struct {
        const char* text;
        Writes expected; // empty: refused with a message
    } cases[] = {
        {"00", {out(0xE00B, 0x00)}},   {"a5", {out(0xE00B, 0xA5)}},     {"1FF", {out(0xE00B, 0x1FF)}},
        {"000FF", {out(0xE00B, 0xFF)}}, {"NO", {out(0xE00B, 0x00)}},    {"FFFF", {out(0xE00B, 0xFFFF)}},
        {"10000", {}},                  {"123456", {}},
    };
    for (const auto& c : cases) {
        Console con;
        type(con.w, "txtOutput0", QString::fromLatin1(c.text));
        click(con.w, "cmdOutput");
        EXPECT_EQ(con.portCalls(), c.expected) << c.text;
        EXPECT_EQ(dismissMessageBoxes().size(), c.expected.empty() ? 1u : 0u) << c.text;
    }
}

TEST(ConsoleClockOutput, ProgramsCounters1And2AsSquareWaveDividers)
{
    // The sequence for one divider: a control byte to base + 3, then the low and the high byte to
    // the counter's own port, first for counter 1 and then for counter 2. 1000 is 03E8, so lo is
    // E8 and hi is 03.
    auto six = [](int lo, int hi) {
        return Writes{out(0xE003, 0x76), out(0xE001, lo), out(0xE001, hi),
                      out(0xE003, 0xB6), out(0xE002, lo), out(0xE002, hi)};
    };
    // The fractional cases pin down each byte. For 255.6 the low byte fits the rounded 256 and the
    // high byte the whole part of 255.6 / 256, so both are 00; 65535.6 gives 00 and FF in the same
    // way. 2.5 goes to 2, its even neighbour. Text that is no number counts as 0, while a negative
    // value, 65536 or one too large for a double is refused.
    const struct {
        const char* text;
        Writes expected;
    } cases[] = {
        {"10", six(0x0A, 0x00)},   {"1000", six(0xE8, 0x03)}, {"65535", six(0xFF, 0xFF)},
        {"0", six(0x00, 0x00)},    {"255.6", six(0x00, 0x00)}, {"2.5", six(0x02, 0x00)},
        {"abc", six(0x00, 0x00)},  {"1e3", six(0xE8, 0x03)},   {"65535.6", six(0x00, 0xFF)},
        {"-1", {}},                {"65536", {}},              {"1e400", {}},
    };
    for (const auto& c : cases) {
        Console con;
        type(con.w, "txtClkOutput", QString::fromLatin1(c.text));
        click(con.w, "cmdClk");
        EXPECT_EQ(con.portCalls(), c.expected) << c.text;
        EXPECT_EQ(dismissMessageBoxes().size(), c.expected.empty() ? 1u : 0u) << c.text;
    }
}

// DA0 uses base + 4 and + 5, DA1 base + 6 and + 7, and both share the latch at base + 8. The latch
// comes last, when both halves are in place. Values up to 7FFF go out whole, as 1000 does with 00
// and 10; from 8000 on they are refused.
TEST(ConsoleDaOutput, WritesLowHighThenLatchesWithZeroAtBasePlus8)
{
    const struct {
        const char* button;
        const char* box;
        const char* text;
        Writes expected;
    } cases[] = {
        {"CMDDA0", "TXTDA0", "800", {out(0xE004, 0x00), out(0xE005, 0x08), out(0xE008, 0)}},
        {"CMDDA0", "TXTDA0", "FFF", {out(0xE004, 0xFF), out(0xE005, 0x0F), out(0xE008, 0)}},
        {"CMDDA0", "TXTDA0", "0", {out(0xE004, 0x00), out(0xE005, 0x00), out(0xE008, 0)}},
        {"CMDDA0", "TXTDA0", "7FFF", {out(0xE004, 0xFF), out(0xE005, 0x7F), out(0xE008, 0)}},
        {"CMDDA0", "TXTDA0", "1000", {out(0xE004, 0x00), out(0xE005, 0x10), out(0xE008, 0)}},
        {"CMDDA0", "TXTDA0", "8000", {}},
        {"CMDDA0", "TXTDA0", "FFFF", {}},
        {"CMDDA0", "TXTDA0", "10000", {}},
        {"CMDDA1", "TXTDA1", "800", {out(0xE006, 0x00), out(0xE007, 0x08), out(0xE008, 0)}},
        {"CMDDA1", "TXTDA1", "abc", {out(0xE006, 0xBC), out(0xE007, 0x0A), out(0xE008, 0)}},
        {"CMDDA1", "TXTDA1", "8000", {}},
    };
    for (const auto& c : cases) {
        Console con;
        type(con.w, c.box, QString::fromLatin1(c.text));
        click(con.w, c.button);
        EXPECT_EQ(con.portCalls(), c.expected) << c.button << " " << c.text;
        EXPECT_EQ(dismissMessageBoxes().size(), c.expected.empty() ? 1u : 0u) << c.button << " " << c.text;
    }
}

TEST(ConsolePoll, ShowsTheDigitalInputWithoutLeadingZeros)
{
    const struct {
        int input;
        const char* shown;
    } cases[] = {{0x05, "5"}, {0x00, "0"}, {0xA5, "A5"}, {0xFF, "FF"}, {0x10, "10"}};
    for (const auto& c : cases) {
        sim::SimConfig config;
        config.digitalLoopback = false;
        config.fixedInput = static_cast<uint8_t>(c.input);
        Console con(config);
        EXPECT_EQ(textOf(con.w, "txtInput0"), "Text1");
        con.tick();
        // The list holds a single entry, so the tick must read the port once and write nothing.
        EXPECT_EQ(con.portCalls(), Writes{"inportb port=E007 -> " + TraceLog::hex4(static_cast<int16_t>(c.input))});
        EXPECT_EQ(textOf(con.w, "txtInput0"), QString::fromLatin1(c.shown)) << c.input;
    }
}

TEST(ConsolePoll, LoopbackPlugShowsWhatWasOutput)
{
    Console con;
    type(con.w, "txtOutput0", QStringLiteral("a5"));
    click(con.w, "cmdOutput");
    con.tick();
    // Typed in lower case and shown in upper case: the box displays the number read, not a copy of
    // the output text.
    EXPECT_EQ(textOf(con.w, "txtInput0"), "A5");
}

TEST(ConsolePoll, ReReadsABaseTypedIntoTheBoxOnEveryTick)
{
    sim::SimConfig config;
    // Two cards, so that the looked-up base E000 and the typed base 300 both have a card behind
    // them.
    config.cards = {{1, static_cast<int16_t>(0xE000)}, {2, 0x300}};
    Console con(config);
    type(con.w, "txtIOBase", QStringLiteral("300"));
    // The clock output uses the base the last lookup or tick left, not the box.
    click(con.w, "cmdClk");
    // front() on an empty vector is undefined, so the list is checked first.
    ASSERT_FALSE(con.portCalls().empty());
    EXPECT_EQ(con.portCalls().front(), out(0xE003, 0x76));
    con.bench.clearTrace();
    con.tick();
    // Only the first 19 characters are compared, up to the arrow, which leaves the value read
    // open.
    EXPECT_EQ(con.portCalls().front().substr(0, 19), "inportb port=0307 -");
    EXPECT_EQ(con.w.ioBase(), 0x300);
    con.bench.clearTrace();
    click(con.w, "cmdClk");
    // The same button now writes to 0303: the tick has taken the base over from the box.
    EXPECT_EQ(con.portCalls().front(), out(0x0303, 0x76));
}

TEST(ConsoleNoCard, NoPortAccessWithoutAValidBase)
{
    // "NO" after a failed lookup, a typed 0, and a base above FFFF all leave
    // no base; a base below 0100, or one whose ports (base + 0 to base + B)
    // would wrap past FFFF, is the PC's own devices'.
    const char* bases[] = {"NO", "0", "10000", "FF", "FFF5", "FFF8", "FFFF"};
    for (const char* base : bases) {
        Console con;
        type(con.w, "txtIOBase", QString::fromLatin1(base));
        // The tick must come before the buttons: it takes the bad base over from the box. Without
        // it cmdClk would still write to the base found by the lookup.
        con.tick(); // silently skipped, the input box keeps its text
        EXPECT_EQ(textOf(con.w, "txtInput0"), "Text1") << base;
        EXPECT_TRUE(dismissMessageBoxes().empty()) << base;
        for (const char* button : {"cmdOutput", "cmdClk", "CMDDA0", "CMDDA1"}) {
            click(con.w, button);
            // Emptied after each button, so every refusal is counted by itself.
            const std::vector<QString> shown = dismissMessageBoxes();
            ASSERT_EQ(shown.size(), 1u) << base << " " << button;
            EXPECT_TRUE(shown[0].contains(QStringLiteral("基地址"))) << base << " " << button;
            // The range named: where a card's ports lie, and the bases that keep them there.
            EXPECT_TRUE(shown[0].contains(QStringLiteral("0100..FFFF"))) << base << " " << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(QStringLiteral("0100..FFF4"))) << base << " " << shown[0].toStdString();
        }
        EXPECT_TRUE(con.portCalls().empty()) << base;
    }
}

TEST(ConsoleNoCard, ALocatorBaseWhosePortsWrapPastFFFFIsShownAndNeverAddressed)
{
    // The locator reports FFF8: the card's ports would wrap to 0000..0003,
    // the DMA controller. The box shows the base as the lookup gave it.
    sim::SimConfig config;
    // Asserted, because a setting that was not understood would leave an ordinary card and make
    // the rest of the test meaningless.
    ASSERT_EQ(sim::parseFault("locator-base=FFF8", &config.faults), sim::FaultError::None);
    Console con(config);
    EXPECT_EQ(textOf(con.w, "txtIOBase"), "FFF8");
    con.tick();
    EXPECT_EQ(textOf(con.w, "txtInput0"), "Text1") << "no poll there";
    EXPECT_TRUE(dismissMessageBoxes().empty());
    for (const char* button : {"cmdOutput", "cmdClk", "CMDDA0", "CMDDA1"}) {
        click(con.w, button);
        const std::vector<QString> shown = dismissMessageBoxes();
        ASSERT_EQ(shown.size(), 1u) << button;
        EXPECT_TRUE(shown[0].contains(QStringLiteral("0100..FFFF"))) << button;
    }
    EXPECT_TRUE(con.portCalls().empty()) << con.portCalls().size() << " port calls";
}

TEST(ConsoleNoCard, FailedLookupShowsNoAndStopsPortAccess)
{
    sim::SimConfig config;
    // The console asks for card 1, its design text, and only card 7 is present, so the lookup
    // fails.
    config.cards = {{7, 0x300}};
    Console con(config);
    EXPECT_EQ(textOf(con.w, "txtIOBase"), "NO");
    con.tick();
    click(con.w, "cmdOutput");
    EXPECT_EQ(dismissMessageBoxes().size(), 1u);
    EXPECT_TRUE(con.portCalls().empty());
}

TEST(ConsolePorts, BaseNear7FFFWrapsToItsSixteenBitPort)
{
    Console con;
    // 7FF8 + B = 8003. As a signed 16-bit number the base is positive and the sum is past 7FFF, so
    // the addition has to carry on into the upper half of the port range and not be refused.
    type(con.w, "txtIOBase", QStringLiteral("7FF8"));
    click(con.w, "cmdOutput");
    EXPECT_EQ(con.portCalls(), Writes{out(0x8003, 0x00)});
}
