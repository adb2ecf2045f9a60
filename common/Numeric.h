#pragma once
// Arithmetic shared by the console and the acquisition display.
#include <cstdint>
#include <optional>

namespace kx {

// Nearest integer, exact halves to the even integer (2.5 -> 2, 3.5 -> 4),
// independent of the floating-point environment. v must be finite.
double roundHalfEven(double v);

// Low and high byte of a value written to an 8-bit register pair.
struct ByteSplit {
    uint8_t lo = 0; // (v rounded half to even) AND 255
    uint8_t hi = 0; // floor(v / 256)
};
// nullopt when v is not finite or floor(v / 256) lies outside 0..255.
std::optional<ByteSplit> byteSplit(double v);

} // namespace kx
