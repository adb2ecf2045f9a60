#pragma once
// Settings of the simulated card: what is plugged into the PC and how its
// connectors are wired on the bench.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::sim {

// A card as the maker's setup tool registered it: its number and I/O base.
struct CardEntry {
    int16_t cardNo = 1;
    int16_t base = static_cast<int16_t>(0xE000);

    bool operator==(const CardEntry&) const = default;
};

// What each A/D input is wired to.
enum class AdSource { Da0, Da1, Sine, Counter1, Counter2, Ground };

// What the acquisition driver's calls (Initial, StartIntr, ADResult,
// StopIntr) return when they succeed: the result is the driver's own to
// mean, so a program must judge by what the calls do, not by the number.
// Zero: 0; One: 1; Count: the samples the call copied (ADResult's block,
// 0 for the others); Random: any 32-bit value, drawn per call from the seed.
// A call that fails returns its error code in every style.
enum class ResultStyle { Zero, One, Count, Random };

// Faults a real card can have, each off by default, so that a test of the
// card can be shown to catch them.
struct SimFaults {
    // The driver's results on success (above).
    ResultStyle resultStyle = ResultStyle::Zero;
    // The locator reports this base for every card it finds, wherever the
    // card decodes (nullopt: the card's own base).
    std::optional<uint16_t> locatorBase;
    // Digital output pins stuck at 0 / at 1, whatever the latch holds; the
    // loopback input reads the pins. A bit in both masks is stuck at 0.
    uint8_t digitalStuckLow = 0x00;
    uint8_t digitalStuckHigh = 0x00;
    uint8_t digitalInverted = 0x00; // output bits that reach the pins inverted
    // Per D/A channel (DA0, DA1): offset in codes of 10 V / 4096, and gain
    // error as a fraction (0.01 = 1 % too large), both about mid-scale.
    std::array<double, 2> daOffsetCodes{0.0, 0.0};
    std::array<double, 2> daGainError{0.0, 0.0};
    // Per D/A channel: bits of the 12-bit code stuck at 0 / at 1 between the
    // latch and the converter, whatever was written. A bit in both is stuck at 0.
    std::array<uint16_t, 2> daStuckLow{0, 0};
    std::array<uint16_t, 2> daStuckHigh{0, 0};
    // Per D/A channel: code bits shorted together (wired-OR): when any of
    // them is written 1, all of them are 1 at the converter.
    std::array<uint16_t, 2> daShorted{0, 0};
    // Per A/D channel 1..4 (index 0..3): bits of the converted code stuck at
    // 0 / at 1. A bit in both is stuck at 0.
    std::array<uint16_t, 4> adStuckLow{0, 0, 0, 0};
    std::array<uint16_t, 4> adStuckHigh{0, 0, 0, 0};
    // A/D channel 1..4 (0: none) that reads deadAdCode whatever its input.
    int deadAdChannel = 0;
    int16_t deadAdCode = 2048;
    // A/D channel crosstalkTo (1..4; 0: none) also picks up this share of
    // the signal on channel crosstalkFrom, as a poor input multiplexer does.
    int crosstalkFrom = 0;
    int crosstalkTo = 0;
    double crosstalkShare = 0.0;
    // Counter 1 or 2 (0: none) that does not count: its output stays low.
    int deadCounter = 0;
    // What the counters' outputs drive, low and high (volts): TTL, 0 V and 5 V, on a sound card.
    double counterLowVolts = 0.0;
    double counterHighVolts = 5.0;
    // The driver loses every Nth block the card completes (0: none); a lost
    // block is neither counted nor stored.
    int dropEveryNthBlock = 0;
    // The driver loses block N of each run (from 1; 0: none) the same way.
    int dropBlock = 0;
    // Faults of the driver's hand-over, each counted from StartIntr (0: none):
    // every Nth block ADResult hands over is a copy of the one before in
    // place of a fresh one; every Nth block is counted and handed over twice;
    // the Nth ADResult writes nothing into the array (and says it did); the
    // Nth QueryBuf returns -1; at the Nth QueryBuf the driver overruns its
    // ring, so that two blocks more than it holds are waiting.
    int repeatEveryNthBlock = 0;
    int twiceEveryNthBlock = 0;
    int emptyNthTake = 0;
    int failNthQuery = 0;
    int overrunAtNthQuery = 0;
    // StartIntr refuses a scan rate above this (scans per second; 0: none).
    double maxScanRate = 0;
    // A late driver: it notices each block the card completes this long
    // after (milliseconds, drawn per block between the two, in order: a
    // block is never noticed before the one ahead of it), and only then
    // counts it and copies it into its ring; each ADResult call takes
    // adResultDelayMs before it returns.
    double noticeDelayMinMs = 0;
    double noticeDelayMaxMs = 0;
    double adResultDelayMs = 0;
    // A/D channel humChannel (1..4; 0: none) picks up a sine of humCodes
    // (peak, in codes) at humHz, as a channel near the mains does.
    int humChannel = 0;
    double humCodes = 0;
    double humHz = 50;
    // Counter counterRateOf (1 or 2; 0: none) counts at counterRateFactor
    // times its input clock, as with a wrong oscillator or divider on it.
    int counterRateOf = 0;
    double counterRateFactor = 1;
    // The card's scan clock runs at this share of every rate it is set to
    // (its crystal off), after any scanRate that overrides the rate asked.
    double scanClockFactor = 1;

    bool operator==(const SimFaults&) const = default;
};

// The windowed program's bench: a signal generator's sine on channel 3.
inline constexpr std::array<AdSource, 4> kProgramWiring{AdSource::Da0, AdSource::Da1, AdSource::Sine, AdSource::Counter2};
// The check's bench, which covers every function: DA0 -> channel 1, DA1 ->
// channel 2, counter 1 (J1 pin 20) -> channel 3, counter 2 (J1 pin 23) -> channel 4.
inline constexpr std::array<AdSource, 4> kBenchWiring{AdSource::Da0, AdSource::Da1, AdSource::Counter1, AdSource::Counter2};

struct SimConfig {
    std::vector<CardEntry> cards{CardEntry{}};
    bool cardsGiven = false;      // cards came from the command line, not the default
    bool digitalLoopback = true;  // plug from digital output to digital input
    uint8_t fixedInput = 0x00;    // what the digital input reads without the plug
    std::array<AdSource, 4> wiring = kProgramWiring;
    bool wiringGiven = false;     // the wiring came from the command line or the environment
    double scanRate = 0.0;        // scans per second; 0: the rate StartIntr asks for
    double noiseCodes = 1.0;      // standard deviation of the A/D noise, in codes
    uint64_t seed = 1;            // noise is reproducible from this seed
    SimFaults faults{};
    bool testPattern = false;     // the A/D delivers the test pattern (TestPattern.h) instead of its inputs

    bool operator==(const SimConfig&) const = default;
};

// "N=HEX", e.g. "1=E000"; nullopt when it is not of that form or out of range.
std::optional<CardEntry> parseCardEntry(std::string_view text);

// Four comma-separated sources, e.g. "da0,da1,counter1,counter2" (also "sine", "ground").
std::optional<std::array<AdSource, 4>> parseWiring(std::string_view text);

std::string toString(AdSource source);

// Why parseFault refused a text.
enum class FaultError { None, Unknown, OutOfRange };

// One fault as NAME=VALUE, applied to *faults; an error (and *faults
// unchanged) when the text is not one of the following (Unknown: no such
// name or not NAME=VALUE; OutOfRange: a known name with a value it does not take):
//   stuck0=HEX, stuck1=HEX        digital output bits stuck at 0 / 1 (a byte)
//   invert=HEX                    digital output bits that reach the pins inverted
//   da-offset=CH:CODES            D/A channel 0 or 1 off by CODES (decimal, signed)
//   da-gain=CH:FRACTION           D/A channel 0 or 1 gain error, e.g. 0.02
//   da-stuck0=CH:HEX, da-stuck1=CH:HEX  D/A channel 0 or 1 code bits (000..FFF) stuck at 0 / 1
//   da-short=CH:HEX               D/A channel 0 or 1 code bits shorted together
//   dead-ad=CH[:CODE]             A/D channel 1..4 reads CODE (0..4095, default 2048)
//   ad-stuck0=CH:HEX, ad-stuck1=CH:HEX  A/D channel 1..4 code bits (000..FFF) stuck at 0 / 1
//   crosstalk=FROM:TO:SHARE       A/D channel TO (1..4) picks up SHARE (0..1) of channel FROM's signal
//   dead-counter=N                counter 1 or 2 does not count
//   counter-volts=LO:HI           the counters' outputs drive LO and HI volts (-10..10, LO < HI)
//   drop-every=N                  the driver loses every Nth block (N >= 1)
//   drop-block=N                  the driver loses block N of each run (N >= 1)
//   repeat-block=N                every Nth block handed over is a copy of the one before (N >= 2)
//   twice-block=N                 every Nth block is counted and handed over twice (N >= 1)
//   empty-take=N                  the Nth ADResult of a run writes nothing (N >= 1)
//   querybuf-error=N              the Nth QueryBuf of a run returns -1 (N >= 1)
//   overrun=N                     at the Nth QueryBuf of a run the driver overruns its ring (N >= 1)
//   max-scan-rate=R               StartIntr refuses more than R scans per second (R > 0)
//   notice-delay=MIN:MAX          the driver notices each block MIN..MAX ms late (0 <= MIN <= MAX <= 1500)
//   adresult-delay=MS             each ADResult takes MS ms (0..1500)
//   hum=CH:CODES[:HZ]             A/D channel 1..4 picks up a sine of CODES peak (0..2048) at HZ (default 50, 1..500)
//   counter-rate=N:FACTOR         counter 1 or 2 counts at FACTOR (0.01..100) times its input clock
//   scan-clock=FACTOR             the scan clock runs at FACTOR (0.5..2) of every rate it is set to
//   result-style=zero|one|count|random  what the acquisition driver returns on success (ResultStyle)
//   locator-base=HEX              the locator reports base HEX (0000..FFFF) for every card it finds
FaultError parseFault(std::string_view text, SimFaults* faults);

} // namespace kx::sim
