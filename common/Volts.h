#pragma once
// A/D codes and their display.
#include <cstdint>
#include <string>

namespace kx {

// The card's 12-bit offset-binary code: 2048 is 0 V, full scale is divided by
// 4095 (not 4096), so 0 gives -5.001 V and 4095 gives 4.999 V.
float codeToVolts(int32_t code);

// "##.000": rounded to three decimals, always three digits after the point,
// digits before it only where they are not zero: 2.325, .501, .000, -.002,
// -5.001. A value that rounds to zero prints without a sign.
std::string formatVolts(double value);

} // namespace kx
