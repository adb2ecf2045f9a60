#pragma once
// The card's register sequences and the acquisition driver's call values,
// written once for every program that drives the card: the console, the
// acquisition window, kx4160-check and kx4160-wincheck.
#include <cstdint>

#include "common/Numeric.h"
#include "driver/DllDef.h"
#include "driver/IoDef.h"

namespace kx::card {

// Initial's four values, passed on each opening of the acquisition window.
// Their meaning is the driver's; these are what the driver expects of this card.
inline constexpr int32_t kInitialArg1 = 0x140;
inline constexpr int32_t kInitialArg2 = 5;
inline constexpr int32_t kInitialArg3 = 0;
inline constexpr int32_t kInitialArg4 = 0;

// StartIntr's arguments. A block is chans x scans samples, channel
// interleaved; the driver holds `bufs` blocks before it loses any.
struct StartArgs {
    int16_t bufs = 10;       // driver buffers (DrvBufCount)
    int32_t scans = 200;     // scans per block (ScanCount)
    int16_t arg3 = 0;
    int16_t chans = 4;       // channels per scan (ChanCount)
    int32_t scanRate = 1000; // scans per second
    int32_t arg6 = 0;
    int16_t arg7 = 1;
};

// Initial(0x140, 5, 0, 0); the driver's result.
int32_t initial(DllDef& acq);

// StartIntr with `args`, in the driver's order; the driver's result.
int32_t startIntr(DllDef& acq, const StartArgs& args = {});

// The low and high byte of a 16-bit value, for a register pair.
constexpr ByteSplit bytesOf(uint16_t value)
{
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}

enum class DaChannel { Da0, Da1 };

// One D/A channel: its low byte, its high byte, then 0 to the D/A control
// register, which moves both to the output.
void writeDa(IoDef& io, int32_t base, DaChannel channel, ByteSplit bytes);

enum class Counter { Counter1, Counter2 };

// One 8254 counter as a square-wave divider: its control word (mode 3, low
// byte then high byte, binary), then the divisor's low and high byte.
void squareWave(IoDef& io, int32_t base, Counter counter, ByteSplit divisor);

// One 8254 counter's output held low: its control word for mode 0 without a
// count (low byte then high byte, binary), which keeps the output low until a
// count is written.
void holdLow(IoDef& io, int32_t base, Counter counter);

// The clock output: counters 1 and 2, in that order, both dividing by `divisor`.
void clockOutput(IoDef& io, int32_t base, ByteSplit divisor);

// The digital output register; the value is passed whole and the card keeps
// its low 8 bits.
void writeDigitalOut(IoDef& io, int32_t base, int16_t value);

// The digital input register, its low 8 bits.
uint8_t readDigitalIn(IoDef& io, int32_t base);

} // namespace kx::card
