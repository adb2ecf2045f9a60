#pragma once
// What one tick's waiting count tells of the blocks it drains. A reader that
// falls more than the driver's buffers behind is lapped: the oldest buffers
// were overwritten with newer blocks before they were read, so the first
// reads of that tick hand over copies of blocks that the last reads hand over
// again, and as many blocks are gone for good. Free of Qt.
#include <cstdint>

namespace kx {

struct TickBlocks {
    int32_t drained = 0; // ADResult calls of the tick: the count itself, nothing below 0
    int32_t lost = 0;    // blocks overwritten before they could be read
    // The first `lost` reads repeat later ones; the rest are the distinct
    // blocks of the tick, oldest first.
    int32_t distinct() const { return drained - lost; }
};

// The blocks of a tick whose QueryBuf reported n with drvBufCount buffers.
TickBlocks tickBlocks(int16_t n, int16_t drvBufCount);

} // namespace kx
