// The test pattern's samples and the check of a block against it.
#include "driver/sim/TestPattern.h"

#include "driver/sim/Noise.h"

namespace kx::sim {
namespace {

constexpr uint64_t kPatternSeed = 0x4B58343136305450ull; // fixed: a reader checks without the card's seed

} // namespace

int16_t testPatternSample(int64_t block, int scan, int channel, int chans)
{
    // Block 2^30 + 5 yields the same samples as block 5.
    const int64_t b = block % kTestPatternBlockModulus;
    const int64_t index = static_cast<int64_t>(scan) * chans + channel;
    if (index == 0) return static_cast<int16_t>(b & 0x7FFF);
    if (index == 1) return static_cast<int16_t>((b >> 15) & 0x7FFF);
    return static_cast<int16_t>(sampleHash(kPatternSeed, b, scan, channel) & 0x7FFF);
}

// Reads a candidate number from the first two samples, then recomputes the whole block from it; a
// single differing sample rejects the block.
std::optional<int64_t> testPatternBlockNumber(const int16_t* samples, int chans, int scans)
{
    if (samples == nullptr || chans < 1 || scans < 1) return std::nullopt;
    const int64_t n = static_cast<int64_t>(chans) * scans;
    // Pattern samples have 15 bits, so a negative one cannot belong to the pattern.
    if (samples[0] < 0 || (n > 1 && samples[1] < 0)) return std::nullopt;
    // First samples of 1 and 2 give 1 + 2 x 32768 = 65537; a block of one sample carries only the
    // low 15 bits.
    const int64_t block = samples[0] | (n > 1 ? static_cast<int64_t>(samples[1]) << 15 : 0);
    for (int s = 0; s < scans; ++s)
        for (int c = 0; c < chans; ++c)
            if (samples[static_cast<int64_t>(s) * chans + c] != testPatternSample(block, s, c, chans))
                return std::nullopt;
    return block;
}

} // namespace kx::sim
