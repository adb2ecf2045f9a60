#pragma once
// The three libraries behind a stop: once the backend has raised its alarm
// (a library or one of its functions missing, a trace that can no longer be
// written), the call that raised it returns by throwing DriverStopped, so
// that not one more call reaches the driver, whatever sequence it was part of.
#include <functional>
#include <string>

#include "common/Sentence.h"
#include "driver/CardDriver.h"

namespace kx::check {

// Raised by the backend when a library or one of its functions is missing;
// the check stops at the driver call that raised it, calling nothing more.
class DriverAlarm {
public:
    void raise(const Sentence& text)
    {
        if (text_.empty()) text_ = text;
    }
    bool raised() const { return !text_.empty(); }
    const Sentence& text() const { return text_; }

    // Where a request from outside to end the run (a signal) is looked for
    // after each driver call: its name, empty while there is none.
    void watchForStop(std::function<std::string()> request) { stop_ = std::move(request); }
    std::string stopRequested() const { return stop_ ? stop_() : std::string(); }

private:
    Sentence text_;
    std::function<std::string()> stop_;
};

// Thrown at the driver call after which the backend raised its alarm.
struct DriverStopped {};

// Thrown at the driver call after which a stop was requested: the check
// then leaves the card as its normal end does.
struct RunInterrupted {
    std::string request; // "SIGINT"
};

class StoppingIo final : public IoDef {
public:
    StoppingIo(IoDef& inner, const DriverAlarm* alarm) : inner_(inner), alarm_(alarm) {}
    int16_t inportb(int16_t port) override;
    void outportb(int16_t port, int16_t value) override;

private:
    IoDef& inner_;
    const DriverAlarm* alarm_;
};

class StoppingSlotScan final : public ModuleSlotScanDef {
public:
    StoppingSlotScan(ModuleSlotScanDef& inner, const DriverAlarm* alarm) : inner_(inner), alarm_(alarm) {}
    int32_t GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare) override;

private:
    ModuleSlotScanDef& inner_;
    const DriverAlarm* alarm_;
};

class StoppingAcq final : public DllDef {
public:
    StoppingAcq(DllDef& inner, const DriverAlarm* alarm) : inner_(inner), alarm_(alarm) {}
    int32_t Initial(int32_t a1, int32_t a2, int32_t a3, int32_t a4) override;
    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5, int32_t arg6,
                      int16_t arg7) override;
    int16_t QueryBuf() override;
    int32_t ADResult(int16_t* buf) override;
    int32_t StopIntr() override;

private:
    DllDef& inner_;
    const DriverAlarm* alarm_;
};

// The three of them over a driver, as one.
struct StoppingDriver {
    StoppingDriver(CardDriver driver, const DriverAlarm* alarm)
        : io(driver.io, alarm), slotScan(driver.slotScan, alarm), acq(driver.acq, alarm)
    {
    }
    StoppingIo io;
    StoppingSlotScan slotScan;
    StoppingAcq acq;
};

} // namespace kx::check
