#pragma once
// A/D codes in volts, and the ways the program shows volts.
#include <cstdint>
#include <string>

namespace kx {

// The card's 12-bit offset-binary code: kZeroCode is 0 V, and kSpanVolts
// spread over kSpanCodes steps (not 4096), so that code 0 reads -5.001 V and
// code 4095 reads 4.999 V.
inline constexpr double kZeroCode = 2048;
inline constexpr double kSpanCodes = 4095;
inline constexpr double kSpanVolts = 10;

// The highest code of the card's 12-bit converters, the A/D's and the D/A's.
inline constexpr int kTopCode = 4095;

// The D/A's own step: it spreads the same 10 V over 4096 steps, so that a D/A
// code and the A/D code that reads its output part by a little towards the ends.
inline constexpr double kDaStepVolts = kSpanVolts / 4096;

// A difference of codes in volts, such as a peak-to-peak swing.
constexpr double codeStepsVolts(double codes) { return codes / kSpanCodes * kSpanVolts; }

// A code, or a mean of codes, in volts: the one conversion, in double precision.
constexpr double codeVolts(double code) { return codeStepsVolts(code - kZeroCode); }

// A code's voltage as the channel labels hold it: computed in double
// precision, stored in single.
float codeToVolts(int32_t code);

// "##.000", the channel labels: rounded to three decimals, always three
// digits after the point, digits before it only where they are not zero:
// 2.325, .501, .000, -.002, -5.001. A value that rounds to zero prints
// without a sign.
std::string formatVolts(double value);

// "0.000", the statistics table: three decimals with the zero before the
// point: 2.325, 0.501, -0.002. A value that rounds to zero prints as 0.000.
std::string formatVoltsTable(double value);

} // namespace kx
