/*
 * Turns card operations into ordered port writes and reads, and passes the acquisition start
 * values to the driver. Nothing is kept between calls: each takes the library and, for port
 * access, the base address, to which portAddress applies the register.
 */
#include "driver/CardOps.h"

#include "common/PortAddress.h"
#include "common/Registers.h"

namespace kx::card {

int32_t initial(DllDef& acq) { return acq.Initial(kInitialArg1, kInitialArg2, kInitialArg3, kInitialArg4); }

int32_t startIntr(DllDef& acq, const StartArgs& args)
{
    return acq.StartIntr(args.bufs, args.scans, args.arg3, args.chans, args.scanRate, args.arg6, args.arg7);
}

void writeDa(IoDef& io, int32_t base, DaChannel channel, ByteSplit bytes)
{
    const bool da0 = channel == DaChannel::Da0;
    // The control write comes last because it moves both bytes to the output together; earlier, it
    // would output a half-updated value.
    io.outportb(portAddress(base, da0 ? reg::kDa0Low : reg::kDa1Low), bytes.lo);
    io.outportb(portAddress(base, da0 ? reg::kDa0High : reg::kDa1High), bytes.hi);
    io.outportb(portAddress(base, reg::kDaControl), 0);
}

void squareWave(IoDef& io, int32_t base, Counter counter, ByteSplit divisor)
{
    const bool first = counter == Counter::Counter1;
    const int data = first ? reg::kCounter1Data : reg::kCounter2Data;
    const int control = first ? reg::kCtlCounter1SquareWave : reg::kCtlCounter2SquareWave;
    // The control word must precede the count, since it tells the counter to expect low byte then
    // high byte. Both go to the same data port, so only their order tells them apart: a divisor of
    // 1000 (0x03E8) is sent as 0xE8, then 0x03.
    io.outportb(portAddress(base, reg::kCounterControl), static_cast<int16_t>(control));
    io.outportb(portAddress(base, data), divisor.lo);
    io.outportb(portAddress(base, data), divisor.hi);
}

void holdLow(IoDef& io, int32_t base, Counter counter)
{
    const int control = counter == Counter::Counter1 ? reg::kCtlCounter1HoldLow : reg::kCtlCounter2HoldLow;
    io.outportb(portAddress(base, reg::kCounterControl), static_cast<int16_t>(control));
}

void clockOutput(IoDef& io, int32_t base, ByteSplit divisor)
{
    squareWave(io, base, Counter::Counter1, divisor);
    squareWave(io, base, Counter::Counter2, divisor);
}

void writeDigitalOut(IoDef& io, int32_t base, int16_t value)
{
    io.outportb(portAddress(base, reg::kDigitalOut), value);
}

uint8_t readDigitalIn(IoDef& io, int32_t base)
{
    // The mask drops whatever the library leaves in the upper byte: a result of -1 becomes 0xFF.
    return static_cast<uint8_t>(io.inportb(portAddress(base, reg::kDigitalIn)) & 0xFF);
}

} // namespace kx::card
