// The D/A holding registers, the latch at base + 8 and the bipolar output.
#include "driver/sim/SimDac.h"

#include "common/Volts.h"
#include "driver/sim/SimConfig.h"

namespace kx::sim {

// Collects byte writes in holding_ until latch() packs both channels into outputs_;
// convertedCode() and volts() apply the given faults at each read, so the stored codes stay as
// written.
void SimDac::writeHolding(int byteRegister, uint8_t value) { holding_.at(static_cast<size_t>(byteRegister)) = value; }

void SimDac::latch()
{
    for (size_t ch = 0; ch < outputs_.size(); ++ch)
        outputs_[ch] = static_cast<uint16_t>(((holding_[2 * ch + 1] << 8) | holding_[2 * ch]) & 0xFFF);
}

uint16_t SimDac::convertedCode(int channel, const SimFaults& faults) const
{
    const auto ch = static_cast<size_t>(channel);
    uint16_t code = outputs_.at(ch);
    // One set bit of the shorted group raises the whole group: with mask 003, code 801 becomes
    // 803.
    if (code & faults.daShorted[ch]) code |= faults.daShorted[ch];
    return static_cast<uint16_t>((code | faults.daStuckHigh[ch]) & ~faults.daStuckLow[ch] & 0xFFF);
}

double SimDac::volts(int channel, const SimFaults& faults) const
{
    const auto ch = static_cast<size_t>(channel);
    // Gain scales the distance from mid-scale, so a gain error alone leaves 0 V unmoved.
    const double fromMid = (static_cast<double>(convertedCode(channel, faults)) - kZeroCode) * (1.0 + faults.daGainError[ch]) +
                           faults.daOffsetCodes[ch];
    return fromMid * kDaStepVolts;
}

} // namespace kx::sim
