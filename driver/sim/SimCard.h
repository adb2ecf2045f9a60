#pragma once
// One simulated KX4160 card: the registers it decodes at base + 0 .. base + 11.
#include <cstdint>

#include "driver/Clock.h"
#include "driver/sim/SimConfig.h"

namespace kx::sim {

class SimCard {
public:
    SimCard(const SimConfig& config, const Clock& clock);

    // Register access at base + offset, offset 0 .. reg::kDecodedPorts - 1.
    uint8_t read(int offset);
    void write(int offset, uint8_t value);

private:
    const SimConfig& config_;
    const Clock& clock_;
};

} // namespace kx::sim
