/*
 * Adds in unsigned arithmetic, where wrapping is well defined, then keeps 16 bits.
 */
#include "common/PortAddress.h"

namespace kx {

int16_t portAddress(int32_t base, int offset)
{
    const auto sum = static_cast<uint32_t>(base) + static_cast<uint32_t>(offset);
    return static_cast<int16_t>(static_cast<uint16_t>(sum & 0xFFFFu));
}

} // namespace kx
