// The simulated PC: the card locator and the port space the cards decode.
#include <gtest/gtest.h>

#include "driver/sim/SimDriver.h"

using namespace kx;
using namespace kx::sim;

namespace {

SimConfig twoCards()
{
    SimConfig c;
    c.cards = {CardEntry{1, static_cast<int16_t>(0xE000)}, CardEntry{3, 0x300}};
    return c;
}

} // namespace

TEST(SimSlotScan, FindsRegisteredCardsAndLeavesBaseAloneOtherwise)
{
    ManualClock clock;
    SimBackend pc(twoCards(), clock);
    ModuleSlotScanDef& locator = pc.driver().slotScan;
    const struct {
        int card;
        int32_t ok;
        int baseAfter; // base starts at 0x1234
    } cases[] = {{1, 1, -8192}, {3, 1, 0x300}, {2, 0, 0x1234}, {0, 0, 0x1234}, {-1, 0, 0x1234}};
    for (const auto& c : cases) {
        int16_t base = 0x1234;
        int16_t spare = 0;
        EXPECT_EQ(locator.GetIOBaseByCardNo(static_cast<int16_t>(c.card), &base, &spare), c.ok) << "card " << c.card;
        EXPECT_EQ(base, c.baseAfter) << "card " << c.card;
    }
}

TEST(SimPortIo, PortsNoCardDecodesReadFF)
{
    ManualClock clock;
    SimBackend pc(twoCards(), clock);
    IoDef& io = pc.driver().io;
    for (int port : {0x0000, 0x0007, 0x000B, 0x02FF, 0x030C, 0xDFFF, 0xE00C, 0xFFFF}) {
        io.outportb(static_cast<int16_t>(port), 0x12); // ignored
        EXPECT_EQ(io.inportb(static_cast<int16_t>(port)), 0xFF) << std::hex << "port " << port;
    }
}

TEST(SimBackend, DecodesTwelvePortsFromEachBase)
{
    ManualClock clock;
    SimBackend pc(twoCards(), clock);
    int offset = -1;
    EXPECT_EQ(pc.decode(0xE000, &offset), &pc.card(0));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(pc.decode(0xE00B, &offset), &pc.card(0));
    EXPECT_EQ(offset, 11);
    EXPECT_EQ(pc.decode(0x307, &offset), &pc.card(1));
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(pc.decode(0xE00C, &offset), nullptr);
    EXPECT_EQ(pc.decode(0xDFFF, &offset), nullptr);
}

TEST(SimConfig, ParsesCardEntriesAndWiring)
{
    const auto e = parseCardEntry("2=d800");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->cardNo, 2);
    EXPECT_EQ(static_cast<uint16_t>(e->base), 0xD800);
    for (const char* bad : {"", "1", "=E000", "1=", "1=10000", "x=E000", "1=E00G", "40000=100"})
        EXPECT_FALSE(parseCardEntry(bad).has_value()) << bad;

    const auto w = parseWiring("ground,sine,da1,counter2");
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ((*w)[0], AdSource::Ground);
    EXPECT_EQ((*w)[2], AdSource::Da1);
    for (const char* bad : {"", "da0", "da0,da1,sine", "da0,da1,sine,counter2,da0", "da0,da1,sine,dac"})
        EXPECT_FALSE(parseWiring(bad).has_value()) << bad;
}

TEST(SimConfig, ParsesFaultOptions)
{
    const struct {
        const char* text;
        void (*check)(const SimFaults&);
    } good[] = {
        {"stuck0=01", [](const SimFaults& f) { EXPECT_EQ(f.digitalStuckLow, 0x01); }},
        {"stuck1=a0", [](const SimFaults& f) { EXPECT_EQ(f.digitalStuckHigh, 0xA0); }},
        {"da-offset=1:-12.5", [](const SimFaults& f) { EXPECT_EQ(f.daOffsetCodes[1], -12.5); }},
        {"da-gain=0:0.02", [](const SimFaults& f) { EXPECT_EQ(f.daGainError[0], 0.02); }},
        {"dead-ad=3", [](const SimFaults& f) { EXPECT_EQ(f.deadAdChannel, 3); EXPECT_EQ(f.deadAdCode, 2048); }},
        {"dead-ad=4:0", [](const SimFaults& f) { EXPECT_EQ(f.deadAdChannel, 4); EXPECT_EQ(f.deadAdCode, 0); }},
        {"dead-counter=2", [](const SimFaults& f) { EXPECT_EQ(f.deadCounter, 2); }},
        {"drop-every=7", [](const SimFaults& f) { EXPECT_EQ(f.dropEveryNthBlock, 7); }},
    };
    for (const auto& g : good) {
        SimFaults f;
        EXPECT_TRUE(parseFault(g.text, &f)) << g.text;
        g.check(f);
    }
    for (const char* bad : {"", "stuck0", "stuck0=", "stuck0=100", "stuck2=01", "da-offset=2:1", "da-offset=0",
                            "da-offset=0:", "da-gain=0:x", "da-gain=0:inf", "dead-ad=0", "dead-ad=5", "dead-ad=1:4096",
                            "dead-ad=1:", "dead-counter=0", "dead-counter=3", "drop-every=0", "drop-every=-2",
                            "drop-every=2x", "jammed=1"}) {
        SimFaults f;
        f.deadCounter = 1; // left as it was
        EXPECT_FALSE(parseFault(bad, &f)) << bad;
        EXPECT_EQ(f.deadCounter, 1) << bad;
        EXPECT_EQ(f.deadAdChannel, 0) << bad;
    }
    SimFaults several; // one option after another adds up
    EXPECT_TRUE(parseFault("stuck0=01", &several));
    EXPECT_TRUE(parseFault("drop-every=3", &several));
    EXPECT_EQ(several.digitalStuckLow, 0x01);
    EXPECT_EQ(several.dropEveryNthBlock, 3);
}
