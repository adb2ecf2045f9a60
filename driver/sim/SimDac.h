#pragma once
// The card's two double-buffered 12-bit D/A converters: the byte registers at
// base + 4 .. base + 7 fill holding registers, and a write to base + 8
// transfers both channels to the converters at once. Bipolar ±5 V output.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kx::sim {

struct SimFaults;

class SimDac {
public:
    static constexpr uint16_t kMidScale = 0x800; // 0 V, the power-up output

    // Byte register: 0 DA0 low, 1 DA0 high, 2 DA1 low, 3 DA1 high.
    void writeHolding(int byteRegister, uint8_t value);
    // The write to base + 8: both holding registers go to the outputs.
    void latch();

    uint16_t outputCode(int channel) const { return outputs_.at(static_cast<size_t>(channel)); }
    // The code the converter sees: the latched code through any stuck bits.
    uint16_t convertedCode(int channel, const SimFaults& faults) const;

    // Output voltage of channel 0 or 1, with the channel's stuck bits, offset
    // and gain errors from `faults` (none on a healthy card).
    double volts(int channel, const SimFaults& faults) const;

private:
    // Holding bytes start as mid-scale too, so a latch before any byte write
    // keeps the outputs at 0 V.
    std::array<uint8_t, 4> holding_{0x00, 0x08, 0x00, 0x08};
    std::array<uint16_t, 2> outputs_{kMidScale, kMidScale};
};

} // namespace kx::sim
