#include "acquisition/TickBlocks.h"

#include <algorithm>

namespace kx {

TickBlocks tickBlocks(int16_t n, int16_t drvBufCount)
{
    TickBlocks t;
    t.drained = std::max<int32_t>(n, 0); // a negative count is a fault: nothing is drained
    const int32_t held = std::max<int32_t>(drvBufCount, 0);
    t.lost = std::max<int32_t>(t.drained - held, 0);
    return t;
}

} // namespace kx
