// The card lookup of the main window: at load and on the button.
#include "console/TestKX4160.h"
#include "tests/widgets/Bench.h"

using namespace kx;
using namespace kx::test;

namespace {

// Replaces just the card list; the other settings keep the simulator's defaults.
sim::SimConfig cards(std::initializer_list<sim::CardEntry> entries)
{
    sim::SimConfig c;
    c.cards = entries;
    return c;
}

// A locator that finds nothing but writes into base, as some drivers do.
class ScribblingLocator final : public ModuleSlotScanDef {
public:
    int32_t GetIOBaseByCardNo(int16_t, int16_t* base, int16_t*) override
    {
        *base = 0x0123;
        // 0 means not found; a hit returns 1, as the traced calls show.
        return 0;
    }
};

} // namespace

TEST(ConsoleLookup, LoadFindsCard1AndShowsItsBase)
{
    Bench bench;
    TestKX4160 w(bench.driver(), bench.acquisition);
    EXPECT_EQ(textOf(w, "txtIOBase"), "E000");
    // The base is a signed 16-bit number: 0xE000 is 57344, and 57344 - 65536 = -8192.
    EXPECT_EQ(w.ioBase(), -8192);
    ASSERT_FALSE(bench.calls().empty());
    EXPECT_EQ(bench.calls().front(), "SlotScan.DLL GetIOBaseByCardNo card=1 base=E000 -> 1");
}

TEST(ConsoleLookup, ButtonRepeatsTheLookupForTheTypedCardNumber)
{
    // Halves round to the even number: 2.5 asks for card 2, 3.5 for card 4, which is absent. The
    // traced base of a failed call is the one found at load, E000. Blanks around the number are
    // ignored, and the box shows hex without leading zeros.
    const struct {
        const char* cardText;
        const char* traced;
        const char* shown;
        int ioBase;
    } cases[] = {
        {"3", "SlotScan.DLL GetIOBaseByCardNo card=3 base=0300 -> 1", "300", 0x300},
        {"2.5", "SlotScan.DLL GetIOBaseByCardNo card=2 base=D800 -> 1", "D800", -10240},
        {"3.5", "SlotScan.DLL GetIOBaseByCardNo card=4 base=E000 -> 0", "NO", -8192}, // base left as it was
        {"-1", "SlotScan.DLL GetIOBaseByCardNo card=-1 base=E000 -> 0", "NO", -8192},
        {" 1 ", "SlotScan.DLL GetIOBaseByCardNo card=1 base=E000 -> 1", "E000", -8192},
    };
    for (const auto& c : cases) {
        Bench bench(cards({{1, static_cast<int16_t>(0xE000)}, {2, static_cast<int16_t>(0xD800)}, {3, 0x300}}));
        TestKX4160 w(bench.driver(), bench.acquisition);
        // Drops the lookup made at load, so that the single call counted below is the button's.
        bench.clearTrace();
        type(w, "txtCardNo", QString::fromLatin1(c.cardText));
        click(w, "cmdIOBase");
        ASSERT_EQ(bench.calls().size(), 1u) << c.cardText;
        EXPECT_EQ(bench.calls()[0], c.traced) << c.cardText;
        EXPECT_EQ(textOf(w, "txtIOBase"), QString::fromLatin1(c.shown)) << c.cardText;
        EXPECT_EQ(w.ioBase(), c.ioBase) << c.cardText;
        // An absent card is reported by "NO" in the box alone; a message box is kept for text that
        // is no valid card number.
        EXPECT_TRUE(openMessageBoxes().empty()) << c.cardText;
    }
}

TEST(ConsoleLookup, AbsentCardAtLoadShowsNoAndKeepsBaseZero)
{
    // Card 5 exists, but the lookup at load asks for card 1.
    Bench bench(cards({{5, 0x300}}));
    TestKX4160 w(bench.driver(), bench.acquisition);
    EXPECT_EQ(textOf(w, "txtIOBase"), "NO");
    EXPECT_EQ(w.ioBase(), 0);
    EXPECT_EQ(bench.calls().front(), "SlotScan.DLL GetIOBaseByCardNo card=1 base=0000 -> 0");
}

TEST(ConsoleLookup, FailedLookupKeepsWhatTheLocatorLeftInBase)
{
    Bench bench;
    ScribblingLocator locator;
    // Only the locator is exchanged; port access and acquisition stay the bench's.
    TestKX4160 w(CardDriver{bench.driver().io, locator, bench.driver().acq}, bench.acquisition);
    EXPECT_EQ(textOf(w, "txtIOBase"), "NO");
    // The base is nonzero here although no card was found, so ioBase() alone does not tell whether
    // a lookup succeeded.
    EXPECT_EQ(w.ioBase(), 0x0123);
}

TEST(ConsoleLookup, InvalidCardNumberIsRefusedWithoutALocatorCall)
{
    // The number has to fit 16 signed bits, -32768 to 32767: -32769 is one too low, 40000 and 1e9
    // are too high. A trailing letter spoils the whole text.
    for (const char* text : {"", "abc", "1x", "40000", "-32769", "1e9"}) {
        Bench bench;
        TestKX4160 w(bench.driver(), bench.acquisition);
        bench.clearTrace();
        type(w, "txtCardNo", QString::fromLatin1(text));
        click(w, "cmdIOBase");
        EXPECT_TRUE(bench.calls().empty()) << text;
        // A refused number leaves the result of the lookup at load in place, both in the box and
        // in the base.
        EXPECT_EQ(textOf(w, "txtIOBase"), "E000") << text;
        EXPECT_EQ(w.ioBase(), -8192) << text;
        const std::vector<QString> shown = dismissMessageBoxes();
        ASSERT_EQ(shown.size(), 1u) << text;
        EXPECT_TRUE(shown[0].contains(QStringLiteral("卡号"))) << text;
    }
}
