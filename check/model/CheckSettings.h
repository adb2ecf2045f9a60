#pragma once
// What a run of the check is asked to do, and the acquisition parameters
// every step shares.
#include <cstdint>

#include "check/model/Limits.h"
#include "driver/CardOps.h"

namespace kx::check {

// The settings' defaults and the ranges kx4160-check takes them in.
inline constexpr int16_t kDefaultCardNo = 1;
inline constexpr double kDefaultCounterClockHz = 1e6;
inline constexpr double kMinCounterClockHz = 1000;
// The highest counter clock the check takes: with a divisor of 65535 the
// output is then 153 Hz, which 1000 scans/s still resolve.
inline constexpr double kMaxCounterClockHz = 10e6;
inline constexpr double kDefaultDurationSeconds = 3.0;
// The acquisition's block rate, which the counters' frequency hangs on, is
// fitted to the arrivals of 10 blocks at least.
inline constexpr double kMinDurationSeconds = 2.0;
inline constexpr double kMaxDurationSeconds = 86400; // a day

struct CheckSettings {
    int16_t cardNo = kDefaultCardNo;
    bool digital = true;      // a loopback plug from the digital output to the input
    bool analog = true;       // DA0 -> A/D channel 1, DA1 -> channel 2
    bool counter = true;      // counter 1 -> channel 3, counter 2 -> channel 4
    bool requireAll = false;  // a step not run fails the check
    double counterClockHz = kDefaultCounterClockHz; // the counters' input clock
    double durationSeconds = kDefaultDurationSeconds; // of the acquisition step
    CheckLimits limits;
};

// The program's acquisition parameters: 10 buffers of 200 scans of 4 channels at 1000 scans/s.
inline constexpr card::StartArgs kProgramStart{};
inline constexpr int16_t kBufs = kProgramStart.bufs;
inline constexpr int32_t kScans = kProgramStart.scans;
inline constexpr int16_t kChans = kProgramStart.chans;
inline constexpr int32_t kScanRate = kProgramStart.scanRate;
// The D/A walk runs five times as fast in blocks of half as many scans, so
// that each of its levels gets a whole block of 100 scans in 20 ms.
inline constexpr int32_t kWalkScanRate = 5000;
inline constexpr int32_t kWalkScans = 100;

} // namespace kx::check
