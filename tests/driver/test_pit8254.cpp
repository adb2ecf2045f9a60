// The 8254 model: control-word decoding, byte loading, the full-range count,
// and the output waveform against the input clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SimRig.h"
#include "driver/sim/Pit8254.h"

using namespace kx;
using namespace kx::sim;
using Access = Pit8254::Access;

namespace {

// One clock lasts 1 us, so a time of 1.2e-6 in these tests is 1.2 clocks.
constexpr double kClock = 1e6; // the card's counter input clock, 1 MHz

// The output in the middle of each of `clocks` input clocks from t0 on.
std::vector<bool> wave(const Pit8254& pit, int counter, double t0, int64_t clocks)
{
    std::vector<bool> w;
    // The half clock keeps each sample away from the edges, where rounding of the time could pick
    // either level.
    for (int64_t k = 0; k < clocks; ++k) w.push_back(pit.output(counter, t0 + (static_cast<double>(k) + 0.5) / kClock));
    return w;
}

std::vector<int64_t> risingEdges(const std::vector<bool>& w)
{
    std::vector<int64_t> edges;
    // An edge is the index of the first high sample after a low one. A wave that starts high has
    // no edge at 0, as nothing comes before it.
    for (size_t k = 1; k < w.size(); ++k)
        if (w[k] && !w[k - 1]) edges.push_back(static_cast<int64_t>(k));
    return edges;
}

// Sends the low byte first, so the control word must select LsbThenMsb. It also has to come before
// the data, since a counter without one ignores its bytes.
void load(Pit8254& pit, int counter, uint8_t control, uint16_t count, double t)
{
    pit.writeControl(control, t);
    pit.writeData(counter, static_cast<uint8_t>(count & 0xFF), t);
    pit.writeData(counter, static_cast<uint8_t>(count >> 8), t);
}

} // namespace

TEST(Pit8254, DecodesControlWords)
{
    // Bits 7-6 of the word select the counter, 5-4 the access, 3-1 the mode, and bit 0 BCD. 0x9D
    // is 10 01 110 1: counter 2, low byte only, mode 6, BCD. In modes 6 and 7 the top mode bit is
    // ignored.
    const struct {
        uint8_t word;
        int counter;
        Access access;
        int mode;
        bool bcd;
    } cases[] = {
        {0x76, 1, Access::LsbThenMsb, 3, false}, {0xB6, 2, Access::LsbThenMsb, 3, false},
        {0x54, 1, Access::LsbOnly, 2, false},    {0x9D, 2, Access::LsbOnly, 2, true},   // mode 6 is 2
        {0xAE, 2, Access::MsbOnly, 3, false},    {0x71, 1, Access::LsbThenMsb, 0, true},
        {0x7A, 1, Access::LsbThenMsb, 5, false}, {0xA2, 2, Access::MsbOnly, 1, false},
        {0x58, 1, Access::LsbOnly, 4, false},    {0xBF, 2, Access::LsbThenMsb, 3, true}, // mode 7 is 3
    };
    for (const auto& c : cases) {
        Pit8254 pit;
        pit.writeControl(c.word, 0.0);
        const auto s = pit.status(c.counter);
        EXPECT_TRUE(s.controlWritten) << std::hex << int{c.word};
        EXPECT_EQ(s.access, c.access) << std::hex << int{c.word};
        EXPECT_EQ(s.mode, c.mode) << std::hex << int{c.word};
        EXPECT_EQ(s.bcd, c.bcd) << std::hex << int{c.word};
        // A control word alone starts no count; that takes the data bytes.
        EXPECT_FALSE(s.counting) << std::hex << int{c.word};
        // 3 - counter is the other of the two counters, which the word must not touch.
        EXPECT_FALSE(pit.status(3 - c.counter).controlWritten) << std::hex << int{c.word};
    }
}

TEST(Pit8254, CounterZeroReadBackAndLatchCommandsLeaveTheCountersAlone)
{
    // In turn: a mode word and a latch for counter 0, two read-back commands, then latch commands
    // for counters 1 and 2. The latches have zero access bits, so taking them for mode words would
    // stop a running wave.
    for (uint8_t word : {uint8_t{0x36}, uint8_t{0x00}, uint8_t{0xE2}, uint8_t{0xFE}, uint8_t{0x40}, uint8_t{0x80}}) {
        Pit8254 pit;
        load(pit, 1, 0x76, 10, 0.0);
        load(pit, 2, 0xB6, 7, 0.0);
        // Asking for the output does not change the model, so the same stretch can be sampled
        // before and after the command, which is written half a millisecond ahead of it.
        const auto before1 = wave(pit, 1, 1e-3, 40);
        const auto before2 = wave(pit, 2, 1e-3, 40);
        pit.writeControl(word, 0.5e-3);
        EXPECT_EQ(wave(pit, 1, 1e-3, 40), before1) << std::hex << int{word};
        EXPECT_EQ(wave(pit, 2, 1e-3, 40), before2) << std::hex << int{word};
        EXPECT_EQ(pit.status(1).countRegister, 10) << std::hex << int{word};
        EXPECT_EQ(pit.status(2).mode, 3) << std::hex << int{word};
    }
}

TEST(Pit8254, LoadsCountsByteByByteAsTheAccessModeSays)
{
    // With two-byte access the register changes only when the pair is complete, so after 34 12 78
    // it still holds 0x1234. With a single-byte access the other half of the count is zero: 0x12
    // as the high byte gives 0x1200.
    const struct {
        uint8_t control;
        std::vector<uint8_t> bytes;
        bool counting;
        uint16_t count;
    } cases[] = {
        {0x76, {0x34}, false, 0},            // LSB in, MSB awaited
        {0x76, {0x34, 0x12}, true, 0x1234},
        {0x76, {0x34, 0x12, 0x78}, true, 0x1234}, // a third byte starts the next count
        {0x76, {0x34, 0x12, 0x78, 0x56}, true, 0x5678},
        {0x56, {0x34}, true, 0x0034},        // LSB only
        {0x56, {0x34, 0x12}, true, 0x0012},  // each byte a whole count
        {0x66, {0x12}, true, 0x1200},        // MSB only
    };
    for (const auto& c : cases) {
        Pit8254 pit;
        pit.writeControl(c.control, 0.0);
        for (uint8_t b : c.bytes) pit.writeData(1, b, 0.0);
        EXPECT_EQ(pit.status(1).counting, c.counting) << std::hex << int{c.control} << " bytes " << c.bytes.size();
        // Before a count is complete the register's content is left unchecked.
        if (c.counting) {
            EXPECT_EQ(pit.status(1).countRegister, c.count) << std::hex << int{c.control};
        }
    }

    Pit8254 fresh; // before its first control word a counter ignores data
    fresh.writeData(2, 0x10, 0.0);
    fresh.writeData(2, 0x00, 0.0);
    EXPECT_FALSE(fresh.status(2).counting);
}

TEST(Pit8254, CountZeroIsTheFullRangeAndBcdCountsInDecimal)
{
    // The same register value gives different divisors: 0x0050 is 50 read as decimal digits and 80
    // in binary. Zero stands for one more than the largest count, 65536 or 10000.
    const struct {
        uint16_t count;
        bool bcd;
        uint32_t divisor;
    } cases[] = {{0x0000, false, 65536}, {0x0000, true, 10000}, {0x0001, false, 1},     {0xFFFF, false, 65535},
                 {0x1234, true, 1234},   {0x9999, true, 9999},  {0x0050, true, 50},     {0x0050, false, 80},
                 {0xC350, false, 50000}};
    for (const auto& c : cases)
        EXPECT_EQ(Pit8254::divisorOf(c.count, c.bcd), c.divisor) << std::hex << c.count << " bcd " << c.bcd;
}

TEST(Pit8254, SquareWaveIsTheInputClockOverTheCountWithTheOddHalfHigh)
{
    // Covers even and odd counts, the smallest at 2, zero as the full range in binary and BCD, and
    // both counters.
    const struct {
        uint8_t control;
        uint16_t count;
        int64_t n; // clocks per period
    } cases[] = {{0x76, 2, 2},   {0x76, 3, 3},          {0x76, 4, 4},      {0x76, 5, 5},   {0x76, 10, 10},
                 {0x76, 11, 11}, {0x76, 255, 255},      {0x76, 50000, 50000}, {0x76, 0, 65536},
                 {0x77, 0x0050, 50}, {0x77, 0x0000, 10000}, {0xB6, 7, 7}};
    for (const auto& c : cases) {
        Pit8254 pit;
        // The top two bits of the control word name the counter, 01 or 10 in these cases.
        const int counter = (c.control >> 6) == 1 ? 1 : 2;
        const double t0 = 0.25;
        load(pit, counter, c.control, c.count, t0);
        // The wave starts high, so its rising edges come one and two periods in. Three periods are
        // enough to hold both: a count of 5 gives edges at 5 and 10.
        const auto w = wave(pit, counter, t0, 3 * c.n);
        EXPECT_TRUE(w.front()) << "count " << c.count << ": starts with the high half";
        const auto edges = risingEdges(w);
        // Guards the two indexed reads below.
        ASSERT_GE(edges.size(), 2u) << "count " << c.count;
        const double period = static_cast<double>(edges[1] - edges[0]) / kClock;
        EXPECT_DOUBLE_EQ(1.0 / period, 1e6 / static_cast<double>(c.n)) << "count " << c.count;
        int64_t high = 0;
        for (int64_t k = edges[0]; k < edges[1]; ++k) high += w[static_cast<size_t>(k)] ? 1 : 0;
        // An odd count gives its extra clock to the high half: 5 is 3 high and 2 low, 10 is 5 and
        // 5.
        EXPECT_EQ(high, c.n % 2 ? (c.n + 1) / 2 : c.n / 2) << "count " << c.count;
    }
}

TEST(Pit8254, OutputBeforeProgrammingAndInTheOtherModes)
{
    // One chip is reprogrammed from step to step, so the write times must go forward.
    Pit8254 pit;
    EXPECT_FALSE(pit.output(1, 0.0)); // power-up: low
    EXPECT_FALSE(pit.output(2, 5.0));

    pit.writeControl(0x76, 1.0);      // mode 3 control word: OUT high, waiting for the count
    EXPECT_TRUE(pit.output(1, 1.1));

    pit.writeControl(0x70, 2.0);      // mode 0: low until terminal count, then high for good
    EXPECT_FALSE(pit.output(1, 2.1));
    // The count is 100, low byte then high byte; the output stays low until both are in and 100
    // clocks have passed.
    pit.writeData(1, 100, 3.0);
    pit.writeData(1, 0, 3.0);
    const auto m0 = wave(pit, 1, 3.0, 300);
    // The 300 clocks are three times the count, so a mode that repeated would show more than 100
    // low ones.
    EXPECT_EQ(std::count(m0.begin(), m0.end(), false), 100);
    EXPECT_TRUE(m0.back());

    pit.writeControl(0x74, 4.0);      // mode 2: rate generator, low for one clock per period
    pit.writeData(1, 8, 4.0);
    pit.writeData(1, 0, 4.0);
    const auto m2 = wave(pit, 1, 4.0, 64);
    // 64 clocks are eight periods of 8 with one low clock each. It is the last of its period,
    // hence indexes 7 and 15, with the output high again at 8.
    EXPECT_EQ(std::count(m2.begin(), m2.end(), false), 8);
    EXPECT_FALSE(m2[7]);
    EXPECT_FALSE(m2[15]);
    EXPECT_TRUE(m2[8]);
}

TEST(Pit8254, NewCountWhileCountingTakesEffectAtTheEndOfTheHalfPeriod)
{
    Pit8254 pit;
    // A count of 10 is 5 clocks high and 5 low, so the reload at 1.2 us falls inside the first
    // high half.
    load(pit, 2, 0xB6, 10, 0.0);
    // One clock into the high half of 10, reload 4 without a control word.
    pit.writeData(2, 4, 1.2e-6);
    // The high byte completes the new count; the low byte alone would change nothing.
    pit.writeData(2, 0, 1.2e-6);
    // The old high half runs its full 5 clocks. The new count then sets the low half that follows,
    // so 4 gives 2 low, 2 high and so on.
    const std::vector<bool> expected = {1, 1, 1, 1, 1, /* old high half ends */ 0, 0, 1, 1, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(wave(pit, 2, 0.0, static_cast<int64_t>(expected.size())), expected);

    // A control word restarts the counter instead: high at once, then the new count.
    pit.writeControl(0xB6, 20e-6);
    pit.writeData(2, 6, 20e-6);
    pit.writeData(2, 0, 20e-6);
    // A count of 6 gives halves of 3, and the window opens at the restart, so the first three
    // samples are a whole high half with nothing left over from the old count.
    const std::vector<bool> restarted = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    EXPECT_EQ(wave(pit, 2, 20e-6, static_cast<int64_t>(restarted.size())), restarted);
}

TEST(Pit8254, ConsoleClockOutputDividesBothCountersByTen)
{
    kx::test::SimRig rig;
    // The clock is set before the port writes, as they load the counters at the rig's current time
    // and the samples below start from 1.0.
    rig.clock.set(1.0);
    // Pairs of port offset and value: 3 takes the control words, 1 and 2 the count bytes of their
    // counters.
    const int writes[][2] = {{3, 0x76}, {1, 0x0A}, {1, 0x00}, {3, 0xB6}, {2, 0x0A}, {2, 0x00}};
    for (const auto& w : writes) rig.out(w[0], w[1]);
    for (int counter : {1, 2}) {
        const auto s = rig.card().pit().status(counter);
        EXPECT_EQ(s.mode, 3);
        EXPECT_EQ(s.divisor, 10u);
        std::vector<bool> w;
        for (int k = 0; k < 100; ++k) w.push_back(rig.card().counterOutput(counter, 1.0 + (k + 0.5) / kClock));
        // The wave starts high, so the edges fall at clocks 10, 20 up to 90. The tenth would be at
        // 100, just past the last sample.
        EXPECT_EQ(risingEdges(w).size(), 9u) << "counter " << counter << ": 100 kHz over 100 us";
    }
}
