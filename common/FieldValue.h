#pragma once
// How the console reads numbers out of its text boxes.
//
// Blanks, tabs and line feeds are ignored wherever they stand; reading stops
// at the first character that does not fit. A value outside what a caller can
// use is returned as "no value" rather than wrapped, so the caller can refuse it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kx {

// Hexadecimal digits from the start up to the first other character, no sign;
// no digits gives 0 ("NO" reads as 0). Up to FFFF the result is a 16-bit
// two's-complement number (8000..FFFF give -32768..-1); above FFFF: nullopt.
std::optional<int16_t> hexFieldValue(std::string_view text);

// What a decimal reading found: an optional sign, digits, an optional point
// with digits and an optional exponent (e or E, optional sign, digits).
struct DecimalReading {
    double value = 0.0;     // 0 when no number was found; may be infinite
    bool hasNumber = false; // at least one mantissa digit was read
    bool complete = false;  // nothing but ignored blanks follows the number
};
DecimalReading readDecimal(std::string_view text);

// The decimal field value: no number gives 0; a value too large for a
// double (infinite) gives nullopt.
std::optional<double> decimalFieldValue(std::string_view text);

// The card number of the lookup: a decimal number with optional sign and
// fraction, rounded half to even, that fits 16 bits. Text that is not wholly
// a number, or does not fit, gives nullopt.
std::optional<int16_t> cardNumberValue(std::string_view text);

} // namespace kx
