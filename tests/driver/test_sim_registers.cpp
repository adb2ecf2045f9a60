// The simulated card's register file as the console's port accesses reach it:
// digital output and input, the D/A's holding registers and latch, the 8254's
// programming, and what every other offset does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SimRig.h"

using namespace kx;
using namespace kx::sim;
using kx::test::SimRig;

namespace {

// Drives one simulated card through port writes and checks what each write changes, both in the
// card's inner state and in what a port read returns. The rig supplies the card and takes offsets
// relative to its base. For the table of writes, the card's state is gathered into one Effect, so
// a write that also disturbs another register is caught. D/A bytes and counter loads take several
// writes in order, and the expected values depend on that order. The later tests check the output
// voltages and the faults, which change the outputs but not the latches.
struct Effect {
    int latch;
    int da0;
    int da1;
    uint16_t counter1Count;
    uint16_t counter2Count;
};

Effect effectOf(SimRig& rig)
{
    SimCard& card = rig.card();
    // A counter that is not counting is reported as 0, so a half-loaded one looks untouched: after
    // its control word and 50 alone counter 2 gives 0, and once C3 follows it gives C350.
    const auto count = [&](int c) { return card.pit().status(c).counting ? card.pit().status(c).countRegister : uint16_t{0}; };
    return {card.digitalOutputLatch(), card.dac().outputCode(0), card.dac().outputCode(1), count(1), count(2)};
}

// Turns the writes into text for failure messages, for example "+4=255 +8=0 " in decimal; an empty
// list gives an empty string.
std::string describe(const std::vector<std::pair<int, int>>& writes)
{
    std::string s;
    for (const auto& [offset, value] : writes) {
        s += '+';
        s += std::to_string(offset);
        s += '=';
        s += std::to_string(value);
        s += ' ';
    }
    return s;
}

} // namespace

TEST(SimCardRegisters, EachWriteReachesItsRegisterOnly)
{
    const struct {
        std::vector<std::pair<int, int>> writes; // (offset, value) through outportb
        Effect expected;
    } cases[] = {
        {{}, {0x00, 0x800, 0x800, 0, 0}},                                  // power-up: outputs at 0 V
        {{{11, 0xA5}}, {0xA5, 0x800, 0x800, 0, 0}},
        {{{11, 0x1FF}}, {0xFF, 0x800, 0x800, 0, 0}},                       // low 8 bits of the value
        {{{4, 0xFF}, {5, 0x0F}}, {0x00, 0x800, 0x800, 0, 0}},              // held until base + 8
        {{{4, 0xFF}, {5, 0x0F}, {8, 0}}, {0x00, 0xFFF, 0x800, 0, 0}},
        {{{6, 0x34}, {7, 0x12}, {8, 0}}, {0x00, 0x800, 0x234, 0, 0}},      // 12 bits of 1234
        {{{4, 0x00}, {5, 0xF8}, {8, 0}}, {0x00, 0x800, 0x800, 0, 0}},      // F800 & FFF
        {{{5, 0x0C}, {7, 0x04}, {8, 0x55}}, {0x00, 0xC00, 0x400, 0, 0}},   // one latch moves both; any value
        {{{4, 0x21}, {8, 0}, {4, 0x43}}, {0x00, 0x821, 0x800, 0, 0}},      // a later byte waits for the next latch
        {{{0, 0xFF}, {9, 0xFF}, {10, 0xFF}}, {0x00, 0x800, 0x800, 0, 0}},  // nothing decoded there
        {{{3, 0x76}, {1, 0x0A}, {1, 0x00}}, {0x00, 0x800, 0x800, 0x000A, 0}},
        {{{3, 0xB6}, {2, 0x50}, {2, 0xC3}}, {0x00, 0x800, 0x800, 0, 0xC350}},
        {{{3, 0xB6}, {2, 0x50}}, {0x00, 0x800, 0x800, 0, 0}},              // high byte still to come
        {{{1, 0x0A}, {1, 0x00}}, {0x00, 0x800, 0x800, 0, 0}},              // no control word yet
    };
    for (const auto& c : cases) {
        // Each case needs a new card, because its expected values include the power-up state of
        // whatever it did not write.
        SimRig rig;
        for (const auto& [offset, value] : c.writes) rig.out(offset, value);
        const Effect e = effectOf(rig);
        EXPECT_EQ(e.latch, c.expected.latch) << describe(c.writes);
        EXPECT_EQ(e.da0, c.expected.da0) << describe(c.writes);
        EXPECT_EQ(e.da1, c.expected.da1) << describe(c.writes);
        EXPECT_EQ(e.counter1Count, c.expected.counter1Count) << describe(c.writes);
        EXPECT_EQ(e.counter2Count, c.expected.counter2Count) << describe(c.writes);
    }
}

TEST(SimCardRegisters, OnlyTheDigitalInputIsReadable)
{
    SimRig rig;
    // All the writes are done before any read, so a register that could wrongly be read back would
    // return 3C instead of FF.
    for (int offset = 0; offset < reg::kDecodedPorts; ++offset) rig.out(offset, 0x3C);
    for (int offset = 0; offset < reg::kDecodedPorts; ++offset)
        EXPECT_EQ(rig.in(offset), offset == reg::kDigitalIn ? 0x3C : 0xFF) << "offset " << offset;
}

TEST(SimCardRegisters, DigitalInputReadsTheLoopbackOrTheFixedByte)
{
    SimRig looped;
    // A5 and 5A are complements, as are 00 and FF, so each bit is seen at both levels.
    for (int v : {0xA5, 0x00, 0xFF, 0x5A}) {
        looped.out(reg::kDigitalOut, v);
        EXPECT_EQ(looped.in(reg::kDigitalIn), v);
    }

    SimConfig open;
    open.digitalLoopback = false;
    open.fixedInput = 0xC3;
    SimRig unplugged(open);
    for (int v : {0xA5, 0x00, 0xFF}) {
        unplugged.out(reg::kDigitalOut, v);
        EXPECT_EQ(unplugged.in(reg::kDigitalIn), 0xC3);
        // The pins still follow the latch with the loopback off; only the input stops seeing them.
        EXPECT_EQ(unplugged.card().digitalOutputPins(), v);
    }
}

TEST(SimCardRegisters, BasePlusSevenWritesDa1HighAndReadsTheInput)
{
    SimRig rig;
    rig.out(reg::kDigitalOut, 0x81);
    rig.out(reg::kDa1Low, 0xCD);
    rig.out(reg::kDa1High, 0x0A);                 // DA1 high byte, not the digital port
    EXPECT_EQ(rig.in(reg::kDigitalIn), 0x81);     // still the output latch
    EXPECT_EQ(rig.card().digitalOutputLatch(), 0x81);
    rig.in(reg::kDigitalIn);                      // reading does not disturb the holding byte
    rig.out(reg::kDaControl, 0);
    // The holding bytes 0A and CD join as ACD, which shows that the reads of the same offset in
    // between did not replace the high byte.
    EXPECT_EQ(rig.card().dac().outputCode(1), 0xACD);
    EXPECT_EQ(rig.in(reg::kDigitalIn), 0x81);
}

TEST(SimDac, OutputVoltsFollowTheBipolarTransfer)
{
    SimRig rig;
    EXPECT_EQ(rig.card().daVolts(0), 0.0); // power-up
    EXPECT_EQ(rig.card().daVolts(1), 0.0);
    for (int code : {0x000, 0x001, 0x400, 0x7FF, 0x800, 0x801, 0xC00, 0xFFE, 0xFFF}) {
        rig.setDa(0, code);
        // DA1 gets the complement, so the two channels never hold the same code and a mix-up would
        // show: for code 000, DA0 is at -5 V and DA1 at 4.9976 V.
        rig.setDa(1, 0xFFF - code);
        EXPECT_DOUBLE_EQ(rig.card().daVolts(0), (code - 2048) * 10.0 / 4096.0) << std::hex << code;
        EXPECT_DOUBLE_EQ(rig.card().daVolts(1), (0xFFF - code - 2048) * 10.0 / 4096.0) << std::hex << code;
    }
    rig.setDa(0, 0xFFF);
    // The top code is one step short of +5 V: 2047 x 10 / 4096 = 4.99756. The bottom code reaches
    // -5 V exactly.
    EXPECT_NEAR(rig.card().daVolts(0), 4.998, 0.0005);
    rig.setDa(0, 0);
    EXPECT_EQ(rig.card().daVolts(0), -5.0);
}

TEST(SimFaults, StuckDigitalBitsShowOnTheLoopback)
{
    SimConfig c;
    c.faults.digitalStuckLow = 0x01;
    c.faults.digitalStuckHigh = 0x81; // bit 0 in both: stuck at 0
    SimRig rig(c);
    // The high mask is applied first and the low mask last, so bit 0 ends at 0. For A5: A5 or 81
    // is A5, and clearing bit 0 gives A4; for 5A the steps are DB, then DA.
    const struct {
        int out;
        int in;
    } cases[] = {{0x00, 0x80}, {0xFF, 0xFE}, {0xA5, 0xA4}, {0x5A, 0xDA}};
    for (const auto& k : cases) {
        rig.out(reg::kDigitalOut, k.out);
        EXPECT_EQ(rig.in(reg::kDigitalIn), k.in) << std::hex << "out " << k.out;
        EXPECT_EQ(rig.card().digitalOutputLatch(), k.out); // the latch holds what was written
    }
}

TEST(SimFaults, DaOffsetAndGainErrorsMoveTheOutput)
{
    SimConfig c;
    // The offset is in D/A codes, so 12 shifts the output by 12 x 10 / 4096 = 0.0293 V at every
    // code. It is not clipped: FFF gives 2059 x 10 / 4096 = 5.027 V.
    c.faults.daOffsetCodes = {12.0, 0.0};
    // The gain error works about mid-scale, so code 800 stays at 0 V, while C00 gives 1024 x 0.97
    // = 993.28 steps, or 2.425 V instead of 2.5 V.
    c.faults.daGainError = {0.0, -0.03};
    SimRig rig(c);
    for (int code : {0x000, 0x800, 0xC00, 0xFFF}) {
        rig.setDa(0, code);
        rig.setDa(1, code);
        EXPECT_DOUBLE_EQ(rig.card().daVolts(0), (code - 2048 + 12.0) * 10.0 / 4096.0) << std::hex << code;
        EXPECT_DOUBLE_EQ(rig.card().daVolts(1), (code - 2048) * 0.97 * 10.0 / 4096.0) << std::hex << code;
    }
}
