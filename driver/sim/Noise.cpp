// Counter-based noise: a SplitMix64 hash of the coordinates and a Box-Muller normal.
#include "driver/sim/Noise.h"

#include <cmath>
#include <numbers>

namespace kx::sim {
namespace {

// The SplitMix64 finaliser: every input bit affects every output bit.
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// 53 random bits as a double in [0, 1).
double unit(uint64_t h) { return static_cast<double>(h >> 11) * 0x1.0p-53; }

} // namespace

uint64_t sampleHash(uint64_t seed, int64_t block, int64_t scan, int64_t channel)
{
    uint64_t h = mix(seed);
    h = mix(h ^ static_cast<uint64_t>(block));
    h = mix(h ^ static_cast<uint64_t>(scan));
    return mix(h ^ static_cast<uint64_t>(channel));
}

double standardNormal(uint64_t hash)
{
    // Box-Muller from two independent uniforms; u1 in (0, 1] keeps the log finite.
    const double u1 = 1.0 - unit(hash);
    const double u2 = unit(mix(hash));
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

} // namespace kx::sim
