#pragma once
// What QueryBuf's count means with a ring of driver buffers: the one rule
// that the acquisition window, the run record and the card check count by.
#include <cassert>
#include <cstdint>

namespace kx {

struct WaitingBlocks {
    int32_t received = 0; // distinct blocks the reader gets, each once
    int32_t lost = 0;     // blocks the driver overwrote before they were read
};

// n blocks waiting in a ring of `buffers`. Up to `buffers` are distinct; the
// driver overwrote the rest before they were read, and of the n blocks that
// ADResult then hands over the first `received` are the survivors, oldest
// first, and the rest repeat the newest. A count of zero holds nothing, and
// so does a negative one, which is a driver error the caller reports. A ring
// of fewer than one buffer is no ring: callers never start one.
constexpr WaitingBlocks countWaiting(int32_t n, int32_t buffers)
{
    assert(buffers >= 1);
    if (n <= 0) return {};
    if (n <= buffers) return {n, 0};
    return {buffers, n - buffers};
}

} // namespace kx
