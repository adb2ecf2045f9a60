/*
 * Turns plain channel and counter numbers into register writes at the bench's base, which must be
 * set before these methods are called.
 */
#include "check/steps/CardBench.h"

#include "driver/CardOps.h"

namespace kx::check {

void CardBench::setDa(int channel, int code) const
{
    // Channel 0 selects Da0 and any other number Da1; the code is cut to 16 bits.
    card::writeDa(io, base, channel == 0 ? card::DaChannel::Da0 : card::DaChannel::Da1,
                  card::bytesOf(static_cast<uint16_t>(code)));
}

void CardBench::squareWave(int counter, int divisor) const
{
    card::squareWave(io, base, counter == 1 ? card::Counter::Counter1 : card::Counter::Counter2,
                     card::bytesOf(static_cast<uint16_t>(divisor)));
}

void CardBench::holdCountersLow() const
{
    card::holdLow(io, base, card::Counter::Counter1);
    card::holdLow(io, base, card::Counter::Counter2);
}

} // namespace kx::check
