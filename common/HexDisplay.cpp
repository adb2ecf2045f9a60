/*
 * Formats through uint16_t, so that -1 prints as FFFF and not FFFFFFFF.
 */
#include "common/HexDisplay.h"

#include <cstdio>

namespace kx {

std::string hexDisplay(int16_t value)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint16_t>(value)));
    return buf;
}

} // namespace kx
