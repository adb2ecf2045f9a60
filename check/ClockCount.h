#pragma once
// The blocks a run counted against the blocks its scan clock completed: a
// driver that loses a block without a word, or hands one out twice, is a
// whole block off the clock from then on, where a late notice only lags
// until the next poll.
#include <cstdint>
#include <vector>

namespace kx::check {

struct ClockPoll {
    double seconds = 0;  // since the start of the run
    int64_t counted = 0; // blocks QueryBuf had counted by then, overwritten ones included
};

struct ClockCount {
    double expected = 0; // blocks the scan clock completed by the last poll
    int64_t missing = 0; // fewer than the clock allows by this many
    int64_t extra = 0;   // more than it allows by this many
    double toleranceBlocks = 0;
};

// Over the polls of the last block period the smallest lag of the count
// behind the clock (a count lags by less than a block when on time): beyond
// the clock's tolerance (tolPct of the blocks) plus half a block for the
// driver's notice it is `missing` or `extra` blocks.
ClockCount clockCount(const std::vector<ClockPoll>& polls, double scanRate, int32_t scansPerBlock, double tolPct);

} // namespace kx::check
