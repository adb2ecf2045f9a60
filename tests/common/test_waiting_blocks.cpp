// What a QueryBuf count means with a ring of driver buffers, at every edge.
#include <gtest/gtest.h>

#include "common/WaitingBlocks.h"

using namespace kx;

TEST(CountWaiting, UpToTheBuffersAreReceivedAndTheRestLost)
{
    const struct {
        int32_t n, buffers;
        int32_t received, lost;
    } cases[] = {
        // A negative count is a driver error the caller reports: it holds nothing.
        {-1, 1, 0, 0},     {-1, 10, 0, 0},
        {0, 1, 0, 0},      {0, 10, 0, 0},
        {3, 1, 1, 2},      {3, 10, 3, 0},
        {10, 1, 1, 9},     {10, 10, 10, 0}, // exactly the ring: nothing overwritten
        {11, 1, 1, 10},    {11, 10, 10, 1}, // one lap by one block
        {25, 1, 1, 24},    {25, 10, 10, 15},
        {32767, 1, 1, 32766}, {32767, 10, 10, 32757}, // the most QueryBuf can say
    };
    for (const auto& c : cases) {
        const WaitingBlocks w = countWaiting(c.n, c.buffers);
        EXPECT_EQ(w.received, c.received) << "n = " << c.n << ", buffers = " << c.buffers;
        EXPECT_EQ(w.lost, c.lost) << "n = " << c.n << ", buffers = " << c.buffers;
    }
}

