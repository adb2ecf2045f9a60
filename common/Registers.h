#pragma once
// Register offsets from the card's I/O base address.

namespace kx::reg {

inline constexpr int kCounter1Data = 1;   // write: 8254 counter 1
inline constexpr int kCounter2Data = 2;   // write: 8254 counter 2
inline constexpr int kCounterControl = 3; // write: 8254 control word
inline constexpr int kDa0Low = 4;         // write
inline constexpr int kDa0High = 5;        // write
inline constexpr int kDa1Low = 6;         // write
inline constexpr int kDa1High = 7;        // write; the same port reads the digital input
inline constexpr int kDigitalIn = 7;      // read
inline constexpr int kDaControl = 8;      // write 0: latch the D/A bytes to the outputs
inline constexpr int kDigitalOut = 11;    // write

// 8254 control words used by the clock output: counter 1 / counter 2,
// low byte then high byte, mode 3 (square wave), binary.
inline constexpr int kCtlCounter1SquareWave = 0x76;
inline constexpr int kCtlCounter2SquareWave = 0xB6;
// Counter 1 / counter 2 in mode 0 with no count written: the output stays low.
inline constexpr int kCtlCounter1HoldLow = 0x70;
inline constexpr int kCtlCounter2HoldLow = 0xB0;

// The card decodes base + 0 .. base + kDecodedPorts - 1.
inline constexpr int kDecodedPorts = 12;

// The highest offset the program addresses: its ports at a base run from
// base + 0 to base + kHighestOffsetUsed.
inline constexpr int kHighestOffsetUsed = kDigitalOut;
static_assert(kHighestOffsetUsed < kDecodedPorts);

} // namespace kx::reg
