// The simulated PC: the card locator and the port space the cards decode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/sim/SimDriver.h"
#include "driver/sim/SimOptions.h"

using namespace kx;
using namespace kx::sim;

namespace {

// The order of the entries matters: card(0) in these tests is card number 1 at E000 and card(1) is
// number 3 at 0300. Number 2 is left out so that a lookup can fail between two that succeed.
SimConfig twoCards()
{
    SimConfig c;
    // 0xE000 does not fit a signed 16-bit base, and braces refuse a narrowing constant, so it
    // needs the cast; 0x300 fits as it stands.
    c.cards = {CardEntry{1, static_cast<int16_t>(0xE000)}, CardEntry{3, 0x300}};
    return c;
}

// A configuration with every fault set, each to a value of its own.
SimConfig everyFaultSet()
{
    SimConfig c;
    // A reference, so the writes below land in the configuration that is returned. The arrays
    // count channels from 0, while the single-channel settings such as deadAdChannel and
    // crosstalkFrom count from 1.
    SimFaults& f = c.faults;
    f.digitalStuckLow = 0x11;
    f.digitalStuckHigh = 0x22;
    f.daOffsetCodes = {3.5, -4.5};
    f.daGainError = {0.03, -0.04};
    f.daStuckLow = {0x003, 0x030};
    f.daStuckHigh = {0x300, 0x00C};
    f.daShorted = {0x0C0, 0xC00};
    f.deadAdChannel = 2;
    f.deadAdCode = 123;
    f.crosstalkFrom = 3;
    f.crosstalkTo = 4;
    f.crosstalkShare = 0.375;
    f.adStuckLow = {0x001, 0, 0, 0x040};
    f.adStuckHigh = {0, 0x200, 0, 0};
    f.deadCounter = 2;
    f.dropEveryNthBlock = 9;
    f.repeatEveryNthBlock = 5;
    f.twiceEveryNthBlock = 6;
    f.emptyNthTake = 7;
    f.failNthQuery = 8;
    f.overrunAtNthQuery = 11;
    f.maxScanRate = 1234.5;
    f.resultStyle = ResultStyle::Count;
    f.locatorBase = 0x0300;
    return c;
}

} // namespace

TEST(SimSlotScan, FindsRegisteredCardsAndLeavesBaseAloneOtherwise)
{
    ManualClock clock;
    SimBackend pc(twoCards(), clock);
    ModuleSlotScanDef& locator = pc.driver().slotScan;
    // The base comes back as a signed 16-bit value: E000 is 57344, less 65536 gives -8192. 0x1234
    // is the base of neither card, so a failed lookup that wrote to it would show.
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
    // The ports on both sides of the two windows are here: 02FF and 030C around 0300..030B, DFFF
    // and E00C around E000..E00B. 0007 and 000B would answer if a card matched on the low bits of
    // the address alone.
    for (int port : {0x0000, 0x0007, 0x000B, 0x02FF, 0x030C, 0xDFFF, 0xE00C, 0xFFFF}) {
        // Writing first shows that the port keeps nothing: a later read of 0x12 would mean
        // something had stored it.
        io.outportb(static_cast<int16_t>(port), 0x12); // ignored
        EXPECT_EQ(io.inportb(static_cast<int16_t>(port)), 0xFF) << std::hex << "port " << port;
    }
}

TEST(SimBackend, DecodesTwelvePortsFromEachBase)
{
    ManualClock clock;
    SimBackend pc(twoCards(), clock);
    // Starts at a value that is no offset, so the 0 expected for E000 has to come from decode
    // itself.
    int offset = -1;
    EXPECT_EQ(pc.decode(0xE000, &offset), &pc.card(0));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(pc.decode(0xE00B, &offset), &pc.card(0));
    EXPECT_EQ(offset, 11);
    EXPECT_EQ(pc.decode(0x307, &offset), &pc.card(1));
    EXPECT_EQ(offset, 7);
    // One past the last port: E000 + 12. The last one that decodes is E00B, offset 11.
    EXPECT_EQ(pc.decode(0xE00C, &offset), nullptr);
    EXPECT_EQ(pc.decode(0xDFFF, &offset), nullptr);
}

TEST(SimConfig, ParsesCardEntriesAndWiring)
{
    // The card number is decimal and the base is hexadecimal without a prefix, in either case of
    // letter.
    const auto e = parseCardEntry("2=d800");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->cardNo, 2);
    // Compared as unsigned because D800 is negative in the signed base field.
    EXPECT_EQ(static_cast<uint16_t>(e->base), 0xD800);
    // Besides missing parts and stray letters, two values are too large for their fields: 10000
    // hex is one past FFFF, and card number 40000 is above 32767, the largest int16_t.
    for (const char* bad : {"", "1", "=E000", "1=", "1=10000", "x=E000", "1=E00G", "40000=100"})
        EXPECT_FALSE(parseCardEntry(bad).has_value()) << bad;

    const auto w = parseWiring("ground,sine,da1,counter2");
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ((*w)[0], AdSource::Ground);
    EXPECT_EQ((*w)[2], AdSource::Da1);
    EXPECT_EQ(parseWiring("da0,da1,counter1,counter2"), kBenchWiring);
    // A wiring names exactly four sources: these have none, one, three and five, and the last has
    // four with one unknown name.
    for (const char* bad : {"", "da0", "da0,da1,sine", "da0,da1,sine,counter2,da0", "da0,da1,sine,dac"})
        EXPECT_FALSE(parseWiring(bad).has_value()) << bad;
}

TEST(SimConfig, ParsesFaultOptions)
{
    // Masks and port bases are read as hexadecimal, so a0 gives 0xA0, while counts, codes and
    // rates are decimal, so drop-block=14 gives 14. Where a trailing part may be left out, the
    // check expects the value filled in for it: dead-ad=3 gives code 2048.
    const struct {
        const char* text;
        // A plain function pointer is enough because the lambdas below capture nothing; one that
        // captured would not convert to it.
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
        {"drop-block=14", [](const SimFaults& f) { EXPECT_EQ(f.dropBlock, 14); }},
        {"da-stuck0=1:002", [](const SimFaults& f) { EXPECT_EQ(f.daStuckLow[1], 0x002); EXPECT_EQ(f.daStuckHigh[1], 0); }},
        {"da-stuck1=0:800", [](const SimFaults& f) { EXPECT_EQ(f.daStuckHigh[0], 0x800); }},
        {"ad-stuck0=4:008", [](const SimFaults& f) { EXPECT_EQ(f.adStuckLow[3], 0x008); EXPECT_EQ(f.adStuckHigh[3], 0); }},
        {"ad-stuck1=1:FFF", [](const SimFaults& f) { EXPECT_EQ(f.adStuckHigh[0], 0xFFF); }},
        {"repeat-block=7", [](const SimFaults& f) { EXPECT_EQ(f.repeatEveryNthBlock, 7); }},
        {"twice-block=1", [](const SimFaults& f) { EXPECT_EQ(f.twiceEveryNthBlock, 1); }},
        {"empty-take=5", [](const SimFaults& f) { EXPECT_EQ(f.emptyNthTake, 5); }},
        {"querybuf-error=40", [](const SimFaults& f) { EXPECT_EQ(f.failNthQuery, 40); }},
        {"overrun=3", [](const SimFaults& f) { EXPECT_EQ(f.overrunAtNthQuery, 3); }},
        {"max-scan-rate=2000", [](const SimFaults& f) { EXPECT_EQ(f.maxScanRate, 2000.0); }},
        {"notice-delay=10:19.5", [](const SimFaults& f) {
             EXPECT_EQ(f.noticeDelayMinMs, 10.0);
             EXPECT_EQ(f.noticeDelayMaxMs, 19.5);
         }},
        {"notice-delay=1500:1500", [](const SimFaults& f) { EXPECT_EQ(f.noticeDelayMinMs, 1500.0); }},
        {"adresult-delay=12", [](const SimFaults& f) { EXPECT_EQ(f.adResultDelayMs, 12.0); }},
        {"scan-clock=0.98", [](const SimFaults& f) { EXPECT_EQ(f.scanClockFactor, 0.98); }},
        {"hum=2:10", [](const SimFaults& f) {
             EXPECT_EQ(f.humChannel, 2);
             EXPECT_EQ(f.humCodes, 10.0);
             // The text has no third part, so 50 is the value filled in; the next row gives 60
             // itself.
             EXPECT_EQ(f.humHz, 50.0);
         }},
        {"hum=4:3.5:60", [](const SimFaults& f) { EXPECT_EQ(f.humHz, 60.0); }},
        {"counter-rate=2:0.5", [](const SimFaults& f) {
             EXPECT_EQ(f.counterRateOf, 2);
             EXPECT_EQ(f.counterRateFactor, 0.5);
         }},
        {"result-style=one", [](const SimFaults& f) { EXPECT_EQ(f.resultStyle, ResultStyle::One); }},
        {"result-style=random", [](const SimFaults& f) { EXPECT_EQ(f.resultStyle, ResultStyle::Random); }},
        {"locator-base=FFF8", [](const SimFaults& f) { EXPECT_EQ(f.locatorBase, 0xFFF8); }},
        {"locator-base=0", [](const SimFaults& f) { EXPECT_EQ(f.locatorBase, 0x0000); }},
        {"crosstalk=1:3:0.25", [](const SimFaults& f) {
             EXPECT_EQ(f.crosstalkFrom, 1);
             EXPECT_EQ(f.crosstalkTo, 3);
             EXPECT_EQ(f.crosstalkShare, 0.25);
         }},
    };
    for (const auto& g : good) {
        // New for each row, so a check that a neighbouring setting is still 0 is not upset by what
        // an earlier row wrote.
        SimFaults f;
        EXPECT_EQ(parseFault(g.text, &f), FaultError::None) << g.text;
        g.check(f);
    }
    // The reason turns on how far the text could be read: without a known name followed by '=' it
    // is Unknown, and with one, a missing or bad value is OutOfRange. So stuck0 is Unknown but
    // stuck0= is OutOfRange. Many rows sit just past a limit: stuck0=100 is hexadecimal and one
    // more than a byte holds, dead-ad=1:4096 is one past 4095.
    const struct {
        const char* text;
        FaultError why;
    } bad[] = {
        {"", FaultError::Unknown},              {"stuck0", FaultError::Unknown},
        {"stuck2=01", FaultError::Unknown},     {"jammed=1", FaultError::Unknown},
        {"stuck0=", FaultError::OutOfRange},    {"stuck0=100", FaultError::OutOfRange},
        {"da-offset=2:1", FaultError::OutOfRange}, {"da-offset=0", FaultError::OutOfRange},
        {"da-offset=0:", FaultError::OutOfRange}, {"da-gain=0:x", FaultError::OutOfRange},
        {"da-gain=0:inf", FaultError::OutOfRange}, {"da-stuck0=0:1000", FaultError::OutOfRange},
        {"da-stuck1=2:001", FaultError::OutOfRange}, {"dead-ad=0", FaultError::OutOfRange},
        {"crosstalk=1:1:0.1", FaultError::OutOfRange}, {"crosstalk=1:5:0.1", FaultError::OutOfRange},
        {"crosstalk=1:2:1.5", FaultError::OutOfRange}, {"crosstalk=1:2", FaultError::OutOfRange},
        {"dead-ad=5", FaultError::OutOfRange},  {"dead-ad=1:4096", FaultError::OutOfRange},
        {"dead-ad=1:", FaultError::OutOfRange}, {"dead-counter=0", FaultError::OutOfRange},
        {"dead-counter=3", FaultError::OutOfRange}, {"drop-every=0", FaultError::OutOfRange},
        {"drop-every=-2", FaultError::OutOfRange}, {"drop-block=0", FaultError::OutOfRange}, {"drop-every=2x", FaultError::OutOfRange},
        {"ad-stuck0=0:001", FaultError::OutOfRange}, {"ad-stuck1=5:001", FaultError::OutOfRange},
        {"ad-stuck0=1:1000", FaultError::OutOfRange}, {"repeat-block=1", FaultError::OutOfRange},
        {"twice-block=0", FaultError::OutOfRange}, {"empty-take=0", FaultError::OutOfRange},
        {"notice-delay=20:10", FaultError::OutOfRange}, {"notice-delay=-1:10", FaultError::OutOfRange},
        {"notice-delay=0:1501", FaultError::OutOfRange}, {"notice-delay=10", FaultError::OutOfRange},
        {"adresult-delay=-1", FaultError::OutOfRange}, {"adresult-delay=1501", FaultError::OutOfRange},
        {"scan-clock=0.4", FaultError::OutOfRange}, {"scan-clock=3", FaultError::OutOfRange},
        {"hum=0:8", FaultError::OutOfRange},       {"hum=2:8:0", FaultError::OutOfRange},
        {"hum=2:3000", FaultError::OutOfRange},    {"counter-rate=3:2", FaultError::OutOfRange},
        {"counter-rate=1:0", FaultError::OutOfRange},
        {"querybuf-error=x", FaultError::OutOfRange}, {"overrun=-1", FaultError::OutOfRange},
        {"max-scan-rate=0", FaultError::OutOfRange}, {"max-scan-rate=-5", FaultError::OutOfRange},
        {"result-style=two", FaultError::OutOfRange}, {"result-style=", FaultError::OutOfRange},
        {"result-style=Zero", FaultError::OutOfRange}, {"locator-base=10000", FaultError::OutOfRange},
        {"locator-base=", FaultError::OutOfRange}, {"locator-base=-1", FaultError::OutOfRange},
    };
    // A refused fault leaves every setting as it was: on a card with every
    // fault already set, to values that no refused text would write.
    const SimConfig before = everyFaultSet();
    for (const auto& b : bad) {
        // Parsing has to finish before anything is stored. In crosstalk=1:2:1.5 the two channels
        // are good and the share is not; a parser that stored as it went would leave crosstalkFrom
        // at 1 instead of 3.
        SimFaults f = before.faults;
        EXPECT_EQ(parseFault(b.text, &f), b.why) << b.text;
        EXPECT_TRUE(f == before.faults) << b.text << " changed a fault";
        // The same text again through the option layer, which must refuse it, leave the whole
        // configuration alone and give a message.
        SimConfig config = before;
        // Empty at the start of each row, so the message found below belongs to this refusal.
        kx::Sentence error;
        EXPECT_FALSE(applySimOption("sim-fault", b.text, config, &error)) << b.text;
        EXPECT_FALSE(error.empty()) << b.text;
        EXPECT_TRUE(config == before) << "--sim-fault " << b.text << " changed the configuration";
    }
    SimFaults several; // one option after another adds up
    EXPECT_EQ(parseFault("stuck0=01", &several), FaultError::None);
    EXPECT_EQ(parseFault("drop-every=3", &several), FaultError::None);
    EXPECT_EQ(several.digitalStuckLow, 0x01);
    EXPECT_EQ(several.dropEveryNthBlock, 3);
}

TEST(SimAcqDriver, AcquiresFromTheCardLookedUpLast)
{
    // Two cards on the bench, DA0 of each at its own level: the acquisition
    // reads whichever card the last successful lookup found.
    ManualClock clock;
    SimConfig cfg = twoCards();
    // Without noise a sample equals the D/A code exactly, which lets the checks below compare with
    // 0 and 4095.
    cfg.noiseCodes = 0.0;
    SimBackend pc(cfg, clock);
    CardDriver d = pc.driver();
    // The 12-bit code goes out in two parts, low byte to base + 4 and the rest to base + 5, then
    // base + 8 is written last. For 0xFFF that is 0xFF and 0x0F. It addresses the ports directly,
    // so both cards can be set before either is looked up.
    auto setDa0 = [&d](int base, int code) {
        d.io.outportb(static_cast<int16_t>(base + 4), static_cast<int16_t>(code & 0xFF));
        d.io.outportb(static_cast<int16_t>(base + 5), static_cast<int16_t>(code >> 8));
        d.io.outportb(static_cast<int16_t>(base + 8), 0);
    };
    setDa0(0xE000, 0x000);
    setDa0(0x300, 0xFFF);
    auto firstSampleAfterLookup = [&](int16_t cardNo) {
        int16_t base = 0;
        int16_t spare = 0;
        // The result is dropped on purpose: for a card that is not found the steps below run all
        // the same, on the card chosen before.
        d.slotScan.GetIOBaseByCardNo(cardNo, &base, &spare);
        // Initial has to come before StartIntr, which is refused without it.
        d.acq.Initial(0x140, 5, 0, 0);
        d.acq.StartIntr(10, 200, 0, 4, 1000, 0, 1);
        // 200 scans at 1000 scans/s take 0.2 s, so exactly one block is waiting when ADResult is
        // called.
        clock.advance(0.2);
        int16_t block[kBlockBufElements] = {};
        EXPECT_EQ(d.acq.ADResult(block), 0);
        d.acq.StopIntr();
        // The samples start at element 1; element 0 is not part of the block.
        return block[1];
    };
    // Card 3 goes first although it is second in the table, so taking the first card by default
    // would fail here.
    EXPECT_EQ(firstSampleAfterLookup(3), 4095);
    EXPECT_EQ(firstSampleAfterLookup(1), 0);
    EXPECT_EQ(firstSampleAfterLookup(2), 0); // not found: still card 1
    // Back to the full level, which shows that the two zeros above came from card 1 and not from
    // an acquisition that had stopped following the lookups.
    EXPECT_EQ(firstSampleAfterLookup(3), 4095);
}

TEST(SimOptions, CardTableRefusesDuplicatesOverlapsAndPortsPastFFFF)
{
    // A card takes twelve ports, base to base + 11. E000 ends at E00B, so a second card there
    // shares one port, while one at E00C shares none. E005 ends at E010 and so meets the other
    // card from below. FFF4 ends at FFFF, but FFF5 would end at 10000.
    const struct {
        std::vector<const char*> cards;
        const char* error; // nullptr: accepted
    } cases[] = {
        {{"1=E000", "2=E100"}, nullptr},
        {{"1=E000", "2=E00C"}, nullptr}, // the next twelve ports
        {{"1=FFF4"}, nullptr},           // FFF4..FFFF
        {{"1=E000", "1=E100"}, "card number 1 is given twice"},
        {{"1=E000", "2=E00B"}, "overlap those of card 1"},
        {{"1=E010", "2=E005"}, "overlap those of card 1"},
        {{"1=FFF5"}, "run past FFFF"},
    };
    for (const auto& c : cases) {
        SimConfig cfg;
        kx::Sentence error;
        bool ok = true;
        // Stops at the first refusal, so the error keeps the message of the card that caused it.
        for (const char* card : c.cards) ok = ok && applySimOption("sim-card", card, cfg, &error);
        if (!c.error) {
            EXPECT_TRUE(ok) << c.cards.back() << ": " << error.english();
            // A default configuration already has a card, so the equal count also shows that the
            // cards given replace it instead of joining it.
            EXPECT_EQ(cfg.cards.size(), c.cards.size());
        } else {
            EXPECT_FALSE(ok) << c.cards.back();
            EXPECT_NE(error.english().find(c.error), std::string::npos) << error.english();
        }
    }
}

TEST(SimOptions, AFaultValueOutOfRangeIsSaidSoAndAnUnknownNameToo)
{
    SimConfig cfg;
    kx::Sentence error;
    EXPECT_FALSE(applySimOption("sim-fault", "dead-counter=3", cfg, &error));
    EXPECT_NE(error.english().find("out of range"), std::string::npos) << error.english();
    // The same error object is used again, so a refusal has to replace the earlier message.
    EXPECT_FALSE(applySimOption("sim-fault", "jammed=1", cfg, &error));
    EXPECT_NE(error.english().find("does not know the fault jammed=1"), std::string::npos) << error.english();
    EXPECT_TRUE(applySimOption("sim-wiring", "da0,da1,counter1,counter2", cfg, &error)) << error.english();
    // The flag records that a wiring was asked for, which the wiring value by itself cannot tell.
    EXPECT_TRUE(cfg.wiringGiven);
    EXPECT_EQ(cfg.wiring, kBenchWiring);
}
