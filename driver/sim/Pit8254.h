#pragma once
// The card's 8254 programmable interval timer, counters 1 and 2 (counter 0
// and the read-back command are not wired on this card). Both counters are
// clocked by the on-board oscillator; their gates are tied high. A counter's
// output is a function of time from the moment its count is complete, so the
// simulated A/D can sample it at any instant.
#include <array>
#include <cstdint>

namespace kx::sim {

// CLK1 and CLK2 both come from the card's 1 MHz crystal oscillator, so in
// mode 3 a counter loaded with N gives a square wave of 1 MHz / N.
inline constexpr double kPitInputClockHz = 1'000'000.0;

class Pit8254 {
public:
    // Read/write modes of bits 5-4 of a control word (0 is the latch command).
    enum class Access : uint8_t { Latch = 0, LsbOnly = 1, MsbOnly = 2, LsbThenMsb = 3 };

    struct CounterStatus {
        bool controlWritten = false; // a control word reached this counter since power-up
        Access access = Access::LsbThenMsb;
        int mode = 0;                // 0..5 (control-word modes 6 and 7 are 2 and 3)
        bool bcd = false;
        bool counting = false;       // a complete count was loaded after the control word
        uint16_t countRegister = 0;  // last complete count as written
        uint32_t divisor = 0;        // clocks per period: the count, with 0 meaning 65536 (10000 in BCD)
    };

    // Control word at base + 3: select in bits 7-6, access in 5-4, mode in 3-1, BCD in 0.
    void writeControl(uint8_t word, double t);

    // Data byte for counter 1 or 2 (base + 1, base + 2) written at time t.
    void writeData(int counter, uint8_t byte, double t);

    // Output of counter 1 or 2 at time t, for t no earlier than the last write.
    bool output(int counter, double t) const;

    CounterStatus status(int counter) const;

    // Clocks per period for a count as written: 0 means the full range.
    static uint32_t divisorOf(uint16_t count, bool bcd);

private:
    // The counter's period started `phase` clocks before `start` (seconds):
    // the clock count since then, modulo the divisor, gives the output.
    struct Counter {
        CounterStatus s;
        bool msbNext = false; // LSB-then-MSB loading: the LSB is in, the MSB comes next
        uint8_t lsb = 0;
        double start = 0.0;
        int64_t phase = 0;
        // In modes 2 and 3 a new count written while counting waits in the
        // count register until the end of the current period (mode 2) or
        // half-period (mode 3), `atClock` clocks after start.
        bool reloadPending = false;
        int64_t reloadAtClock = 0;
        uint32_t reloadDivisor = 0;
        int64_t reloadPhase = 0;
    };

    Counter& at(int counter);
    const Counter& at(int counter) const;
    void countComplete(Counter& c, uint16_t count, double t);
    static void applyPendingReload(Counter& c, int64_t clocks);
    static int64_t clocksSince(const Counter& c, double t);

    std::array<Counter, 2> counters_{};
};

} // namespace kx::sim
