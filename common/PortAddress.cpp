/*
 * Treats a card's base alike whether it comes as a port number or in signed 16-bit form.
 */
#include "common/PortAddress.h"

#include <climits>
#include <cstdio>

namespace kx {

int16_t portAddress(int32_t base, int offset)
{
    // Unsigned addition wraps instead of overflowing: -8192 + 3 masks to E003.
    const auto sum = static_cast<uint32_t>(base) + static_cast<uint32_t>(offset);
    return static_cast<int16_t>(static_cast<uint16_t>(sum & 0xFFFFu));
}

bool isCardBase(int32_t base)
{
    if (base < SHRT_MIN || base > kLastPort) return false;
    const int port = static_cast<uint16_t>(base);
    return port >= kFirstCardBase && port <= kLastCardBase;
}

std::string cardBaseRange()
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X..%04X", kFirstCardBase, kLastCardBase);
    return text;
}

} // namespace kx
