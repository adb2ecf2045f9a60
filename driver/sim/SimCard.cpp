#include "driver/sim/SimCard.h"

namespace kx::sim {

SimCard::SimCard(const SimConfig& config, const Clock& clock) : config_(config), clock_(clock) {}

uint8_t SimCard::read(int /*offset*/) { return 0xFF; }

void SimCard::write(int /*offset*/, uint8_t /*value*/) {}

} // namespace kx::sim
