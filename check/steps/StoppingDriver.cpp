/*
 * Forwards each call with its arguments unchanged, then consults the alarm before handing the
 * result back. Every wrapper goes through one helper, so the stop rule is the same for all of
 * them.
 */
#include "check/steps/StoppingDriver.h"

namespace kx::check {
namespace {

// `result` is evaluated before the body runs, so the driver call has finished by then and its
// result is dropped on a throw. A raised alarm wins over a stop request; a null alarm turns the
// checks off.
template <typename T>
T unlessStopped(const DriverAlarm* alarm, T result)
{
    if (!alarm) return result;
    if (alarm->raised()) throw DriverStopped{};
    if (std::string request = alarm->stopRequested(); !request.empty()) throw RunInterrupted{std::move(request)};
    return result;
}

} // namespace

int16_t StoppingIo::inportb(int16_t port) { return unlessStopped(alarm_, inner_.inportb(port)); }

void StoppingIo::outportb(int16_t port, int16_t value)
{
    inner_.outportb(port, value);
    // There is no result to pass on, so the 0 is a dummy.
    unlessStopped(alarm_, 0);
}

int32_t StoppingSlotScan::GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare)
{
    return unlessStopped(alarm_, inner_.GetIOBaseByCardNo(cardNo, base, spare));
}

int32_t StoppingAcq::Initial(int32_t a1, int32_t a2, int32_t a3, int32_t a4)
{
    return unlessStopped(alarm_, inner_.Initial(a1, a2, a3, a4));
}

int32_t StoppingAcq::StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5, int32_t arg6,
                               int16_t arg7)
{
    return unlessStopped(alarm_, inner_.StartIntr(bufs, scans, arg3, chans, arg5, arg6, arg7));
}

int16_t StoppingAcq::QueryBuf() { return unlessStopped(alarm_, inner_.QueryBuf()); }

int32_t StoppingAcq::ADResult(int16_t* buf) { return unlessStopped(alarm_, inner_.ADResult(buf)); }

int32_t StoppingAcq::StopIntr() { return unlessStopped(alarm_, inner_.StopIntr()); }

} // namespace kx::check
