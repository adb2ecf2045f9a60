#pragma once
#include <cstdint>
#include <string>

namespace kx {

// Uppercase hexadecimal without leading zeros; a negative value is shown as
// its four-digit two's complement (-8192 shows as E000).
std::string hexDisplay(int16_t value);

} // namespace kx
