#pragma once
#include <cstdint>

namespace kx {

// Port number of a card register: base + offset taken modulo 2^16 (a base held
// as -8192, i.e. E000, plus 3 addresses port E003; 7FFF + 1 wraps to 8000).
// Returned in the 16-bit signed form the port library takes.
int16_t portAddress(int32_t base, int offset);

} // namespace kx
