/*
 * Passes each library call to the wrapped object first, writes the trace line afterwards, then
 * returns the result unchanged. The line can therefore show the result, and a call that never
 * returns leaves no line from here. Ports, port values and the base address are traced in hex,
 * other numbers in decimal.
 */
#include "driver/trace/TracingDriver.h"

#include <string>

namespace kx {
namespace {

// The wide parameter takes int16_t and int32_t alike without loss and keeps the sign: -1 is traced
// as -1, not as FFFF.
std::string dec(long long v) { return std::to_string(v); }

} // namespace

int16_t TracingIo::inportb(int16_t port)
{
    const int16_t r = inner_.inportb(port);
    // The port is a signed 16-bit number, so E007 arrives here as -8185.
    log_.call(kLibrary, "inportb", TraceLog::arg("port", TraceLog::hex4(port)), TraceLog::hex4(r));
    return r;
}

void TracingIo::outportb(int16_t port, int16_t value)
{
    inner_.outportb(port, value);
    log_.call(kLibrary, "outportb",
              TraceLog::arg("port", TraceLog::hex4(port)) + TraceLog::arg("value", TraceLog::hex4(value)));
}

int32_t TracingSlotScan::GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare)
{
    // base must not be null, since it is read after the call for the trace; spare is passed on but
    // not traced.
    const int32_t r = inner_.GetIOBaseByCardNo(cardNo, base, spare);
    // base is shown as the locator left it.
    log_.call(kLibrary, "GetIOBaseByCardNo",
              TraceLog::arg("card", dec(cardNo)) + TraceLog::arg("base", TraceLog::hex4(*base)), dec(r));
    return r;
}

int32_t TracingAcq::Initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
    const int32_t r = inner_.Initial(arg1, arg2, arg3, arg4);
    log_.call(kLibrary, "Initial",
              TraceLog::arg("arg1", dec(arg1)) + TraceLog::arg("arg2", dec(arg2)) +
                  TraceLog::arg("arg3", dec(arg3)) + TraceLog::arg("arg4", dec(arg4)),
              dec(r));
    return r;
}

int32_t TracingAcq::StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5,
                              int32_t arg6, int16_t arg7)
{
    const int32_t r = inner_.StartIntr(bufs, scans, arg3, chans, arg5, arg6, arg7);
    log_.call(kLibrary, "StartIntr",
              TraceLog::arg("bufs", dec(bufs)) + TraceLog::arg("scans", dec(scans)) +
                  TraceLog::arg("arg3", dec(arg3)) + TraceLog::arg("chans", dec(chans)) +
                  TraceLog::arg("arg5", dec(arg5)) + TraceLog::arg("arg6", dec(arg6)) +
                  TraceLog::arg("arg7", dec(arg7)),
              dec(r));
    return r;
}

int16_t TracingAcq::QueryBuf()
{
    const int16_t r = inner_.QueryBuf();
    log_.call(kLibrary, "QueryBuf", {}, dec(r));
    return r;
}

int32_t TracingAcq::ADResult(int16_t* buf)
{
    const int32_t r = inner_.ADResult(buf);
    // Only the return value is traced, not the contents of buf.
    log_.call(kLibrary, "ADResult", {}, dec(r));
    return r;
}

int32_t TracingAcq::StopIntr()
{
    const int32_t r = inner_.StopIntr();
    log_.call(kLibrary, "StopIntr", {}, dec(r));
    return r;
}

} // namespace kx
