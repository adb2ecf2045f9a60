#pragma once
// The card's 12-bit A/D converter: a ±5 V input to an offset-binary code
// (2048 = 0 V), with the converter's noise.
#include <cstdint>

namespace kx::sim {

// The noise-free code: round(V / 10 V x 4095) + 2048, clamped to 0..4095.
int idealAdCode(double volts);

// One conversion with `noiseCodes` of noise (a value in codes, already drawn).
// The noise moves the code by whole codes and the result clamps to 0..4095,
// except that an input whose noise-free code is at an end of the range reads
// that end steadily: the converter is saturated there, and its noise cannot
// pull the reading back into range (so a block's mean is not biased inwards).
int16_t adCode(double volts, double noiseCodes);

} // namespace kx::sim
