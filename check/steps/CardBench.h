#pragma once
// What the steps share while one card is checked: the driver's interfaces
// (stopped at the first missing function), the card's base once the lookup
// has found it, the clock the check runs on and who is told how far it got.
#include <cstdint>
#include <functional>
#include <string>

#include "check/steps/Pacer.h"
#include "driver/CardDriver.h"

namespace kx::check {

using Progress = std::function<void(const std::string& step, double done, double total)>;

// How often the check asks the driver what is waiting.
inline constexpr double kPollSeconds = 0.005;

struct CardBench {
    IoDef& io;
    ModuleSlotScanDef& slotScan;
    DllDef& acq;
    Pacer& pacer;
    const Progress& progress;
    int16_t base = 0;

    void setDa(int channel, int code) const;
    void squareWave(int counter, int divisor) const;
    // Both counters' outputs held low, so that channels 3 and 4 stay put.
    void holdCountersLow() const;
    void report(const char* step, double done, double total) const
    {
        if (progress) progress(step, done, total);
    }
};

} // namespace kx::check
