// The card's register sequences and driver calls, against the port writes
// and arguments the card and the driver must see, written out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "driver/CardOps.h"

using namespace kx;

namespace {

using Calls = std::vector<std::string>;

// Records every call; the digital input reads back `input`.
class Recorder final : public IoDef, public DllDef {
public:
    // Handed back with all sixteen bits, so cutting it to a byte is left to the code under test.
    int16_t input = 0;
    Calls calls;

    int16_t inportb(int16_t port) override
    {
        // A negative port widens to a negative int, and the mask drops the copied sign bits: -8192
        // prints as E000, not FFFFE000.
        add("in  %04X", port & 0xFFFF);
        return input;
    }
    // Masked to sixteen bits rather than eight, so a value wider than a byte stays visible in the
    // log.
    void outportb(int16_t port, int16_t value) override { add("out %04X %04X", port & 0xFFFF, value & 0xFFFF); }
    int32_t Initial(int32_t a1, int32_t a2, int32_t a3, int32_t a4) override
    {
        add("Initial %d %d %d %d", a1, a2, a3, a4);
        // 7 here and 8 from StartIntr differ from each other and from zero, so a wrapper that
        // drops or swaps a result is noticed.
        return 7;
    }
    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t a3, int16_t chans, int32_t a5, int32_t a6,
                      int16_t a7) override
    {
        add("StartIntr %d %d %d %d %d %d %d", bufs, scans, a3, chans, a5, a6, a7);
        return 8;
    }
    // These three calls leave no trace in the log, so a test cannot tell from it whether they were
    // made.
    int16_t QueryBuf() override { return 0; }
    int32_t ADResult(int16_t*) override { return 0; }
    int32_t StopIntr() override { return 0; }

private:
    void add(const char* fmt, auto... args)
    {
        // The longest line, StartIntr with seven extreme values, takes 73 characters, so nothing
        // is cut off.
        char buf[96];
        std::snprintf(buf, sizeof buf, fmt, args...);
        calls.emplace_back(buf);
    }
};

constexpr int32_t kE000 = -8192; // E000 as the console holds it

} // namespace

TEST(CardOps, EachSequenceWritesItsRegistersInOrder)
{
    // A D/A write sends the low byte, the high byte, then 0 to base + 8. A counter gets its
    // control word at base + 3 before its two count bytes, low byte first; holding it low sends
    // the control word alone. The wrap case adds 0xB to 0xFFF8, which gives 0x10003 and so port
    // 0003 in sixteen bits.
    const struct {
        const char* what;
        std::function<void(Recorder&)> run;
        Calls expected;
    } cases[] = {
        {"DA0 at mid-scale", [](Recorder& r) { card::writeDa(r, kE000, card::DaChannel::Da0, {0x00, 0x08}); },
         {"out E004 0000", "out E005 0008", "out E008 0000"}},
        {"DA1 at full scale", [](Recorder& r) { card::writeDa(r, kE000, card::DaChannel::Da1, {0xFF, 0x0F}); },
         {"out E006 00FF", "out E007 000F", "out E008 0000"}},
        {"DA0 at another base", [](Recorder& r) { card::writeDa(r, 0x300, card::DaChannel::Da0, {0x34, 0x12}); },
         {"out 0304 0034", "out 0305 0012", "out 0308 0000"}},
        {"counter 1 divides by 10",
         [](Recorder& r) { card::squareWave(r, kE000, card::Counter::Counter1, {0x0A, 0x00}); },
         {"out E003 0076", "out E001 000A", "out E001 0000"}},
        {"counter 2 divides by 1000",
         [](Recorder& r) { card::squareWave(r, kE000, card::Counter::Counter2, {0xE8, 0x03}); },
         {"out E003 00B6", "out E002 00E8", "out E002 0003"}},
        {"counter 1 held low", [](Recorder& r) { card::holdLow(r, kE000, card::Counter::Counter1); },
         {"out E003 0070"}},
        {"counter 2 held low", [](Recorder& r) { card::holdLow(r, kE000, card::Counter::Counter2); },
         {"out E003 00B0"}},
        {"clock output by 65535", [](Recorder& r) { card::clockOutput(r, kE000, {0xFF, 0xFF}); },
         {"out E003 0076", "out E001 00FF", "out E001 00FF", "out E003 00B6", "out E002 00FF", "out E002 00FF"}},
        {"digital output passed whole", [](Recorder& r) { card::writeDigitalOut(r, kE000, 0x1FF); },
         {"out E00B 01FF"}},
        {"digital output wraps past FFFF", [](Recorder& r) { card::writeDigitalOut(r, 0xFFF8, 0xA5); },
         {"out 0003 00A5"}},
        {"digital input", [](Recorder& r) { card::readDigitalIn(r, kE000); }, {"in  E007"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        // Each case starts with an empty log and the whole log is compared, so an extra, missing
        // or reordered call fails as surely as a wrong value.
        c.run(r);
        EXPECT_EQ(r.calls, c.expected) << c.what;
    }
}

TEST(CardOps, DigitalInputKeepsTheLowEightBits)
{
    // The values have bits above the low byte or the sign set: 0x12C3 must give C3, and 0x0100
    // must give 0 although the port read was not zero.
    const struct {
        int16_t read;
        uint8_t expected;
    } cases[] = {{0x00A5, 0xA5}, {0x12C3, 0xC3}, {-1, 0xFF}, {0x0100, 0x00}};
    for (const auto& c : cases) {
        Recorder r;
        r.input = c.read;
        EXPECT_EQ(card::readDigitalIn(r, kE000), c.expected) << "read " << c.read;
    }
}

TEST(CardOps, DriverCallsPassTheProgramsValuesAndReturnTheDriversResult)
{
    Recorder r;
    EXPECT_EQ(card::initial(r), 7);
    // Without a layout the defaults of StartArgs apply: 10 buffers, 200 scans, 4 channels, 1000
    // scans/s.
    EXPECT_EQ(card::startIntr(r), 8);
    card::StartArgs layout;
    layout.bufs = 3;
    layout.scans = 100;
    layout.chans = 2;
    layout.scanRate = 4000;
    card::startIntr(r, layout);
    // The log shows the argument positions: channels come fourth and the scan rate fifth, with
    // fixed values between and after them. All four layout fields differ from their defaults, so
    // one that is not passed on shows up.
    EXPECT_EQ(r.calls, (Calls{"Initial 320 5 0 0", "StartIntr 10 200 0 4 1000 0 1", "StartIntr 3 100 0 2 4000 0 1"}));
}

TEST(CardOps, BytesOfSplitsASixteenBitValue)
{
    // 0xC350 is 50000 and has its top bit set, so it also shows that the high byte comes out
    // unsigned, as C3.
    const struct {
        uint16_t value;
        uint8_t lo, hi;
    } cases[] = {{0x0000, 0x00, 0x00}, {0x0800, 0x00, 0x08}, {0x0FFF, 0xFF, 0x0F}, {0xC350, 0x50, 0xC3}, {0xFFFF, 0xFF, 0xFF}};
    for (const auto& c : cases) {
        const ByteSplit b = card::bytesOf(c.value);
        EXPECT_EQ(b.lo, c.lo) << std::hex << c.value;
        EXPECT_EQ(b.hi, c.hi) << std::hex << c.value;
    }
}
