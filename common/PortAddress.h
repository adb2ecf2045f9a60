#pragma once
#include <cstdint>
#include <string>

#include "common/Registers.h"

namespace kx {

// Ports below 0100 are the PC's own devices (DMA and interrupt controllers,
// the timer, the keyboard), and nothing lies above FFFF: a card's ports lie
// within 0100..FFFF.
inline constexpr int kFirstCardPort = 0x0100;
inline constexpr int kLastPort = 0xFFFF;
// The bases whose every port the program addresses lies there: 0100..FFF4.
inline constexpr int kFirstCardBase = kFirstCardPort;
inline constexpr int kLastCardBase = kLastPort - reg::kHighestOffsetUsed;

// Whether `base` is a card's: every port the program addresses there (base +
// 0 to base + reg::kHighestOffsetUsed) lies within 0100..FFFF, none wrapping
// past FFFF into the PC's own devices. `base` as a port number 0..FFFF or in
// the 16-bit signed form the libraries give it (-8192 for E000).
bool isCardBase(int32_t base);

// "0100..FFF4": the bases isCardBase takes, for a message.
std::string cardBaseRange();

// Port number of a card register: base + offset taken modulo 2^16 (a base held
// as -8192, i.e. E000, plus 3 addresses port E003; 7FFF + 1 wraps to 8000).
// Returned in the 16-bit signed form the port library takes.
int16_t portAddress(int32_t base, int offset);

} // namespace kx
