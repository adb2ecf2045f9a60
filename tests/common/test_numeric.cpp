// Byte split, rounding, hex display, port addresses and the voltage display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/HexDisplay.h"
#include "common/Numeric.h"
#include "common/PortAddress.h"
#include "common/Volts.h"

using namespace kx;

// Checks the functions that turn numbers into register bytes, port numbers and display text, each
// against a table of inputs and expected results. The tests share no state, so their order does
// not matter. Rounding of halves to the even integer, tested first, returns in the low byte of
// byteSplit.
TEST(RoundHalfEven, TakesExactHalvesToTheEvenInteger)
{
    const struct {
        double v, expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2048.5, 2048},
                 {2049.5, 2050}, {2.4999999, 2}, {2.5000001, 3}, {-0.4, 0}, {7, 7}, {-7, -7}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.v), c.expected) << "v = " << c.v;
}

// The two bytes are derived separately and no carry passes between them: 255.6 rounds to 256,
// whose low byte is 0, while the high byte is floor(255.6 / 256), also 0.
TEST(ByteSplit, SplitsIntoRoundedLowAndFlooredHighByte)
{
    const struct {
        double v;
        int lo, hi;
    } cases[] = {{10, 0x0A, 0x00}, {1000, 0xE8, 0x03}, {65535, 0xFF, 0xFF}, {0, 0, 0},
                 {255.6, 0x00, 0x00}, {255.4, 0xFF, 0x00}, {0x800, 0x00, 0x08}, {0xFFF, 0xFF, 0x0F},
                 {0x7FFF, 0xFF, 0x7F}, {2.5, 2, 0}, {3.5, 4, 0}, {65535.6, 0x00, 0xFF}, {-0.0, 0, 0}};
    for (const auto& c : cases) {
        const auto s = byteSplit(c.v);
        // ASSERT ends the test here, because the lines below dereference s.
        ASSERT_TRUE(s.has_value()) << "v = " << c.v;
        EXPECT_EQ(s->lo, c.lo) << "v = " << c.v;
        EXPECT_EQ(s->hi, c.hi) << "v = " << c.v;
        // Reference: the two rules written out plainly.
        EXPECT_EQ(s->hi, static_cast<int>(std::floor(c.v / 256))) << "v = " << c.v;
    }
}

// The floored quotient must lie in 0 to 255: -0.1 gives -1 and 65536 gives 256, both refused,
// while 65535.6 above still gives 255.
TEST(ByteSplit, RefusesAHighByteOutsideARegister)
{
    // -4.94e-324 / 256 rounds to -0, yet its floor is -1.
    for (double v : {-1.0, -0.1, -32768.0, 65536.0, 70000.0, 1e300, double(INFINITY), -double(INFINITY), double(NAN),
                     -4.94e-324, -1e-310})
        EXPECT_FALSE(byteSplit(v).has_value()) << "v = " << v;
}

// The 16 bits are read as unsigned: -8192 becomes 65536 - 8192 = 57344, shown as E000.
TEST(HexDisplay, ShowsUppercaseWithoutLeadingZeros)
{
    const struct {
        int v;
        const char* expected;
    } cases[] = {{-8192, "E000"}, {0x300, "300"}, {5, "5"}, {0, "0"}, {0xA5, "A5"}, {-1, "FFFF"},
                 {-32768, "8000"}, {32767, "7FFF"}, {0xFF, "FF"}};
    for (const auto& c : cases) EXPECT_EQ(hexDisplay(static_cast<int16_t>(c.v)), c.expected) << "v = " << c.v;
}

TEST(PortAddress, AddsTheOffsetModulo65536)
{
    const struct {
        int base, offset, port;
    } cases[] = {{-8192, 3, 0xE003}, {-8192, 11, 0xE00B}, {-8192, 1, 0xE001}, {0x300, 7, 0x307},
                 {0x7FFF, 1, 0x8000}, {0x7FF5, 11, 0x8000}, {-1, 1, 0x0000}, {0, 7, 0x0007}};
    // The cast compares 16-bit patterns, so -8192 + 3 = -8189 matches 0xE003.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint16_t>(portAddress(c.base, c.offset)), c.port)
            << "base " << c.base << " + " << c.offset;
}

// A base may be given signed or unsigned: -12 and 0xFFF4 are the same one, and the highest
// accepted, since 0xFFF4 + 11 = 0xFFFF. One more would wrap the last port to 0.
TEST(PortAddress, ABaseIsACardsOnlyWhenEveryPortItAddressesLiesWithin0100ToFFFF)
{
    // The ports run from base + 0 to base + 11 (the digital output).
    const struct {
        // Wider than 16 bits so that 0x10100 arrives whole; cut to 16 bits it would be 0x0100 and
        // pass.
        int32_t base;
        bool card;
    } cases[] = {{0x0000, false}, {0x0050, false}, {0x00FF, false}, {0x0100, true}, {0x0300, true},
                 {0x7FFF, true},  {-8192, true},   {0xE000, true},  {0xFFF4, true}, {-12, true},
                 {0xFFF5, false}, {-11, false},    {0xFFF8, false}, {-8, false},    {0xFFFF, false},
                 {-1, false},     {0x10000, false}, {0x10100, false}, {-32769, false}, {-32768, true}};
    for (const auto& c : cases) EXPECT_EQ(isCardBase(c.base), c.card) << "base " << c.base;
    EXPECT_EQ(cardBaseRange(), "0100..FFF4");
}

// Code 2048 is zero volts, so the ends are uneven: code 0 gives -2048 / 4095 * 10 = -5.001 and
// code 4095 gives 4.999. Codes outside 0 to 4095 are converted, not clamped.
TEST(Volts, ConvertsCodesWithTheDivisor4095)
{
    for (int code : {0, 1, 2047, 2048, 2049, 3000, 4095, -5, 5000})
        EXPECT_EQ(codeToVolts(code), static_cast<float>((code - 2048) / 4095.0 * 10.0)) << "code " << code;
    EXPECT_EQ(formatVolts(codeToVolts(0)), "-5.001");
    EXPECT_EQ(formatVolts(codeToVolts(2048)), ".000");
    EXPECT_EQ(formatVolts(codeToVolts(4095)), "4.999");
    EXPECT_EQ(formatVolts(codeToVolts(3000)), "2.325");
}

TEST(Volts, ConvertsMeansAndSwingsOfCodesInDoublePrecision)
{
    // A mean of codes is not rounded to a code; a swing has no zero offset.
    for (double code : {0.0, 2047.5, 2048.0, 2048.005, 3000.25, 4095.0, -5.0, 5000.0})
        EXPECT_EQ(codeVolts(code), (code - 2048) / 4095 * 10) << "code " << code;
    // A swing of 819 codes is a fifth of 4095, hence 2 V.
    for (double codes : {0.0, 1.0, 819.0, 4095.0})
        EXPECT_EQ(codeStepsVolts(codes), codes / 4095 * 10) << "codes " << codes;
    EXPECT_EQ(codeVolts(2048), 0.0);
    EXPECT_EQ(codeStepsVolts(4095), 10.0);
}

// The sign is dropped when the rounded text is zero: -0.0001 gives 0.000, but -0.00244 keeps its
// minus.
TEST(Volts, FormatsTheTableWithThreeDecimalsAndALeadingZero)
{
    const struct {
        double v;
        const char* expected;
    } cases[] = {{2.3248, "2.325"},  {0.50061, "0.501"}, {0.0, "0.000"},      {-0.00244, "-0.002"},
                 {-0.0001, "0.000"}, {-0.0, "0.000"},    {-5.00122, "-5.001"}, {10.0, "10.000"},
                 {0.9996, "1.000"},  {-12.5, "-12.500"}};
    for (const auto& c : cases) EXPECT_EQ(formatVoltsTable(c.v), c.expected) << "v = " << c.v;
}

TEST(Volts, FormatsWithThePatternOfThreeDecimals)
{
    const struct {
        double v;
        const char* expected;
    } cases[] = {{2.3248, "2.325"}, {4.99878, "4.999"}, {-5.00122, "-5.001"}, {0.50061, ".501"},
                 {0.0, ".000"},     {-0.00244, "-.002"}, {-0.0001, ".000"},  {12.5, "12.500"},
                 {-12.5, "-12.500"}, {0.9996, "1.000"},  {-0.9996, "-1.000"}, {123456.0, "123456.000"}};
    for (const auto& c : cases) EXPECT_EQ(formatVolts(c.v), c.expected) << "v = " << c.v;
    EXPECT_EQ(formatVolts(1e300).substr(0, 4), "1000"); // no truncation of long numbers
    // 1e300 has 301 digits before the point; the point and three decimals add 4.
    EXPECT_EQ(formatVolts(1e300).size(), 301u + 4u);
}
