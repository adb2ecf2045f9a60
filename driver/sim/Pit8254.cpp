// The 8254 counters: control words, count loading and the output waveform as a function of time.
#include "driver/sim/Pit8254.h"

#include <cmath>

namespace kx::sim {
namespace {

// Times within a nanosecond of a clock edge count as at the edge, so that
// sums of decimal seconds do not land one clock early.
constexpr double kEdgeSlackClocks = 1e-3;

int64_t floorMod(int64_t a, int64_t n)
{
    const int64_t r = a % n;
    return r < 0 ? r + n : r;
}

} // namespace

uint32_t Pit8254::divisorOf(uint16_t count, bool bcd)
{
    if (!bcd) return count == 0 ? 65536u : count;
    // Four BCD digits; a nibble above 9 is not valid BCD and is taken at face value.
    const uint32_t v = ((count >> 12) & 0xFu) * 1000u + ((count >> 8) & 0xFu) * 100u +
                       ((count >> 4) & 0xFu) * 10u + (count & 0xFu);
    return v == 0 ? 10000u : v;
}

Pit8254::Counter& Pit8254::at(int counter) { return counters_.at(static_cast<size_t>(counter - 1)); }

const Pit8254::Counter& Pit8254::at(int counter) const
{
    return counters_.at(static_cast<size_t>(counter - 1));
}

Pit8254::CounterStatus Pit8254::status(int counter) const { return at(counter).s; }

void Pit8254::writeControl(uint8_t word, double /*t*/)
{
    const int select = word >> 6;
    if (select == 0 || select == 3) return; // counter 0 and read-back: not on this card
    Counter& c = at(select);
    const auto access = static_cast<Access>((word >> 4) & 3);
    // The latch command freezes a count for reading; the counters cannot be
    // read on this card, and the latch leaves the counter's programming alone.
    if (access == Access::Latch) return;
    int mode = (word >> 1) & 7;
    if (mode >= 6) mode -= 4; // modes 6 and 7 are 2 and 3
    c = Counter{};
    c.s.controlWritten = true;
    c.s.access = access;
    c.s.mode = mode;
    c.s.bcd = (word & 1) != 0;
}

void Pit8254::writeData(int counter, uint8_t byte, double t)
{
    Counter& c = at(counter);
    if (!c.s.controlWritten) return; // after power-up the counter waits for its control word
    switch (c.s.access) {
    case Access::LsbOnly: countComplete(c, byte, t); break;
    case Access::MsbOnly: countComplete(c, static_cast<uint16_t>(byte << 8), t); break;
    case Access::LsbThenMsb:
        if (!c.msbNext) {
            c.lsb = byte;
            c.msbNext = true;
            if (c.s.mode == 0) c.s.counting = false; // mode 0: the first byte stops the count
        } else {
            c.msbNext = false;
            countComplete(c, static_cast<uint16_t>(c.lsb | (byte << 8)), t);
        }
        break;
    case Access::Latch: break;
    }
}

int64_t Pit8254::clocksSince(const Counter& c, double t)
{
    const double clocks = std::floor((t - c.start) * kPitInputClockHz + kEdgeSlackClocks);
    return clocks < 0.0 ? 0 : static_cast<int64_t>(clocks);
}

void Pit8254::applyPendingReload(Counter& c, int64_t clocks)
{
    if (!c.reloadPending || clocks < c.reloadAtClock) return;
    c.s.divisor = c.reloadDivisor;
    c.phase = c.reloadPhase - c.reloadAtClock;
    c.reloadPending = false;
}

void Pit8254::countComplete(Counter& c, uint16_t count, double t)
{
    const uint32_t n = divisorOf(count, c.s.bcd);
    c.s.countRegister = count;
    const bool periodic = c.s.mode == 2 || c.s.mode == 3;
    if (periodic && c.s.counting) {
        // Counting goes on with the old count until the next reload point.
        const int64_t k = clocksSince(c, t);
        applyPendingReload(c, k);
        const auto n0 = static_cast<int64_t>(c.s.divisor);
        const int64_t pos = floorMod(k + c.phase, n0);
        int64_t newPhase = 0;
        int64_t boundary = k - pos + n0; // end of the period
        if (c.s.mode == 3 && pos < (n0 + 1) / 2) {
            boundary = k - pos + (n0 + 1) / 2; // end of the high half: the new count starts low
            newPhase = (static_cast<int64_t>(n) + 1) / 2;
        }
        c.reloadPending = true;
        c.reloadAtClock = boundary;
        c.reloadDivisor = n;
        c.reloadPhase = newPhase;
        return;
    }
    c.s.divisor = n;
    c.s.counting = true;
    c.start = t;
    c.phase = 0;
    c.reloadPending = false;
}

bool Pit8254::output(int counter, double t) const
{
    const Counter& c = at(counter);
    if (!c.s.controlWritten) return false; // power-up: the card holds unprogrammed outputs low
    const int mode = c.s.mode;
    if (mode == 1 || mode == 5) return true; // hardware-triggered, and the gate never rises
    if (!c.s.counting) return mode != 0;      // the control word sets OUT: low in mode 0, else high
    const int64_t k = clocksSince(c, t);
    int64_t n = c.s.divisor;
    int64_t pos = 0;
    if (c.reloadPending && k >= c.reloadAtClock) {
        n = c.reloadDivisor;
        pos = floorMod(k - c.reloadAtClock + c.reloadPhase, n);
    } else {
        pos = floorMod(k + c.phase, n);
    }
    switch (mode) {
    case 0: return k >= n;                     // high from terminal count on
    case 4: return k != n;                     // one low clock at terminal count
    case 2: return n == 1 || pos != n - 1;     // low for the last clock of each period
    default: return pos < (n + 1) / 2;         // mode 3: high (N+1)/2, low (N-1)/2 clocks
    }
}

} // namespace kx::sim
