#pragma once
// Reproducible noise for the simulated A/D: every value is a pure function of
// the seed and the sample's coordinates (a counter-based generator), so the
// same sample reads the same whatever the order or timing of the calls.
#include <cstdint>

namespace kx::sim {

// A well-mixed 64-bit hash of the seed and a sample's coordinates.
uint64_t sampleHash(uint64_t seed, int64_t block, int64_t scan, int64_t channel);

// A standard normal value (mean 0, standard deviation 1) drawn from a hash.
double standardNormal(uint64_t hash);

} // namespace kx::sim
