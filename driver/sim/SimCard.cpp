// The card's register decoding and the bench wiring of its A/D inputs.
#include "driver/sim/SimCard.h"

#include <cmath>
#include <numbers>

#include "common/Registers.h"

namespace kx::sim {

SimCard::SimCard(const SimConfig& config, const Clock& clock)
    : config_(config), clock_(clock), acquisition_(config, clock, *this)
{
}

uint8_t SimCard::digitalOutputPins() const
{
    const auto driven = static_cast<uint8_t>(latch_ ^ config_.faults.digitalInverted);
    return static_cast<uint8_t>((driven | config_.faults.digitalStuckHigh) & ~config_.faults.digitalStuckLow);
}

uint8_t SimCard::digitalInput() const { return config_.digitalLoopback ? digitalOutputPins() : config_.fixedInput; }

uint8_t SimCard::read(int offset)
{
    // Base + 7 reads the digital input; the DA1 high byte there is write-only.
    if (offset == reg::kDigitalIn) return digitalInput();
    return 0xFF; // write-only or undecoded: nothing drives the bus
}

void SimCard::write(int offset, uint8_t value)
{
    // Samples up to now were taken with the registers as they were.
    acquisition_.catchUp();
    const double t = clock_.now();
    switch (offset) {
    case reg::kCounter1Data: pit_.writeData(1, value, counterTime(1, t)); break;
    case reg::kCounter2Data: pit_.writeData(2, value, counterTime(2, t)); break;
    case reg::kCounterControl: pit_.writeControl(value, counterTime(value >> 6, t)); break;
    case reg::kDa0Low:
    case reg::kDa0High:
    case reg::kDa1Low:
    case reg::kDa1High: dac_.writeHolding(offset - reg::kDa0Low, value); break;
    case reg::kDaControl: dac_.latch(); break;
    case reg::kDigitalOut: latch_ = value; break;
    default: break; // nothing is decoded there
    }
}

bool SimCard::counterOutput(int counter, double t) const
{
    if (config_.faults.deadCounter == counter) return false;
    return pit_.output(counter, counterTime(counter, t));
}

double SimCard::counterTime(int counter, double t) const
{
    // A counter clocked too fast or too slow lives on a time of its own.
    const SimFaults& f = config_.faults;
    return f.counterRateOf == counter ? t * f.counterRateFactor : t;
}

double SimCard::inputVolts(int channel, double t) const
{
    const SimFaults& f = config_.faults;
    double v = wiredVolts(channel, t);
    if (f.crosstalkTo == channel + 1) v += f.crosstalkShare * wiredVolts(f.crosstalkFrom - 1, t);
    return v;
}

double SimCard::wiredVolts(int channel, double t) const
{
    switch (config_.wiring.at(static_cast<size_t>(channel))) {
    case AdSource::Da0: return daVolts(0);
    case AdSource::Da1: return daVolts(1);
    case AdSource::Sine: return kSineAmplitudeVolts * std::sin(2.0 * std::numbers::pi * std::fmod(kSineHz * t, 1.0));
    case AdSource::Counter1: return counterOutput(1, t) ? config_.faults.counterHighVolts : config_.faults.counterLowVolts;
    case AdSource::Counter2: return counterOutput(2, t) ? config_.faults.counterHighVolts : config_.faults.counterLowVolts;
    case AdSource::Ground: return 0.0;
    }
    return 0.0;
}

} // namespace kx::sim
