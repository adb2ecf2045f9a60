#pragma once
// One simulated KX4160 card: the registers it decodes at base + 0 .. base + 11
// (digital output latch and input, the 8254's counters 1 and 2, the double-
// buffered D/A), the analogue inputs as the bench wires them, and the card's
// interrupt-driven acquisition.
#include <cstdint>

#include "driver/Clock.h"
#include "driver/sim/Pit8254.h"
#include "driver/sim/SimAcquisition.h"
#include "driver/sim/SimConfig.h"
#include "driver/sim/SimDac.h"

namespace kx::sim {

// Signals on the bench.
inline constexpr double kSineHz = 1.0;          // the signal generator on A/D inputs wired to "sine"
inline constexpr double kSineAmplitudeVolts = 4.0;

class SimCard final : private AnalogInputs {
public:
    SimCard(const SimConfig& config, const Clock& clock);
    SimCard(const SimCard&) = delete;
    SimCard& operator=(const SimCard&) = delete;

    // Register access at base + offset, offset 0 .. reg::kDecodedPorts - 1.
    // Offsets without a readable register read FF.
    uint8_t read(int offset);
    void write(int offset, uint8_t value);

    // What the output pins drive: the latch through any stuck bits.
    uint8_t digitalOutputPins() const;
    uint8_t digitalOutputLatch() const { return latch_; }
    uint8_t digitalInput() const;

    const Pit8254& pit() const { return pit_; }
    // Counter 1 or 2's output pin at time t (a counter that does not count stays low).
    bool counterOutput(int counter, double t) const;
    // The time on counter `counter`'s own clock (1 or 2; any other: t).
    double counterTime(int counter, double t) const;

    const SimDac& dac() const { return dac_; }
    double daVolts(int channel) const { return dac_.volts(channel, config_.faults); }

    // A/D input 0..3 (channels 1..4) at time t, as wired, with any crosstalk.
    double inputVolts(int channel, double t) const override;

    SimAcquisition& acquisition() { return acquisition_; }

private:
    // The signal wired to input 0..3 at time t.
    double wiredVolts(int channel, double t) const;

    const SimConfig& config_;
    const Clock& clock_;
    uint8_t latch_ = 0x00; // the digital output latch powers up cleared
    Pit8254 pit_;
    SimDac dac_;
    SimAcquisition acquisition_;
};

} // namespace kx::sim
