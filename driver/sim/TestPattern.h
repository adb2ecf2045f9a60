#pragma once
// The simulated card's test-pattern mode: instead of converting its inputs,
// the A/D delivers samples that encode where they belong, so that a reader
// can tell a lost, duplicated, reordered or torn block from a good one.
//
// Within a block, sample i = scan x chans + channel holds: i = 0 the low 15
// bits of the block number, i = 1 the next 15 bits, every other sample a
// 15-bit value computed from (block number, scan, channel). Block numbers
// count every block the card completed since the start, including those the
// driver lost; they wrap at 2^30.
#include <cstdint>
#include <optional>

namespace kx::sim {

inline constexpr int64_t kTestPatternBlockModulus = int64_t{1} << 30;

// The sample of channel c in scan s of block `block`, for a block of `chans` channels.
int16_t testPatternSample(int64_t block, int scan, int channel, int chans);

// The block number (modulo 2^30) that the block of chans x scans samples
// starting at `samples` carries, if every sample is the one the pattern puts
// there; nullopt for a damaged block. `samples` points at the block's first
// sample (element 1 of ADResult's array, or the block's start in a ring).
std::optional<int64_t> testPatternBlockNumber(const int16_t* samples, int chans, int scans);

} // namespace kx::sim
