/*
 * Each wrapper implements the same interface as the object it holds, so a caller is traced without
 * any change to its code. TracingDriver builds the three wrappers around one CardDriver and one
 * log, and driver() hands them out as a CardDriver again. The wrappers hold plain references and
 * own nothing, so the wrapped objects and the log must outlive them.
 */
#pragma once
// A decorator over the three library interfaces that writes every call, its
// arguments and its result to the trace, whichever backend is underneath.
#include "driver/CardDriver.h"
#include "driver/trace/Trace.h"

namespace kx {

class TracingIo final : public IoDef {
public:
    TracingIo(IoDef& inner, TraceLog& log) : inner_(inner), log_(log) {}
    int16_t inportb(int16_t port) override;
    void outportb(int16_t port, int16_t value) override;

private:
    IoDef& inner_;
    TraceLog& log_;
};

class TracingSlotScan final : public ModuleSlotScanDef {
public:
    TracingSlotScan(ModuleSlotScanDef& inner, TraceLog& log) : inner_(inner), log_(log) {}
    int32_t GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare) override;

private:
    ModuleSlotScanDef& inner_;
    TraceLog& log_;
};

class TracingAcq final : public DllDef {
public:
    TracingAcq(DllDef& inner, TraceLog& log) : inner_(inner), log_(log) {}
    int32_t Initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4) override;
    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5,
                      int32_t arg6, int16_t arg7) override;
    int16_t QueryBuf() override;
    int32_t ADResult(int16_t* buf) override;
    int32_t StopIntr() override;

private:
    DllDef& inner_;
    TraceLog& log_;
};

class TracingDriver {
public:
    TracingDriver(CardDriver inner, TraceLog& log)
        : io_(inner.io, log), slotScan_(inner.slotScan, log), acq_(inner.acq, log)
    {
    }
    // Not copyable, and so not movable either: a CardDriver from driver() refers to the wrappers
    // inside this very object and is good only while it lives.
    TracingDriver(const TracingDriver&) = delete;
    TracingDriver& operator=(const TracingDriver&) = delete;

    CardDriver driver() { return CardDriver{io_, slotScan_, acq_}; }

private:
    TracingIo io_;
    TracingSlotScan slotScan_;
    TracingAcq acq_;
};

} // namespace kx
