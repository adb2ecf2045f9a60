#pragma once
// Steps counter1 and counter2: the square wave a counter puts out, as the
// A/D samples it on its channel during the acquisition step. Its frequency
// is counted in scans and timed by the scan clock asked for, or by the PC's
// clock where that shows the scan clock runs off the rate asked.
#include <optional>
#include <string>
#include <vector>

#include "check/model/CheckReport.h"
#include "check/model/Limits.h"
#include "check/steps/AcquisitionStep.h"
#include "common/Sentence.h"

namespace kx::check {

struct CounterRun {
    int counter = 1;         // 1 or 2; its channel is counter + 2
    int divisor = 2;         // the count it was loaded with
    int otherDivisor = 2;    // the other counter's, to tell swapped channels
    double clockHz = 1e6;    // the counters' input clock
    double scanRateAsked = 0; // the scan clock asked for, scans per second
    // The scan rate the block arrivals give by the PC's clock (scans per
    // second), with the bounds it lies within; nullopt when too few blocks
    // came. A counter's frequency in scans is exact on its samples: the PC's
    // clock only tells whether the scan clock itself runs as asked.
    std::optional<BlockRateByPc> scanRateByPc;
    // The other counter's frequency error against the scan clock asked for
    // (a share), where its channel shows a square wave: both count the same
    // input clock, so the other on time says the scan clock runs as asked
    // however little the PC's clock can tell.
    std::optional<double> otherErrorByScanClock;
};

// What a counter's channel carries. Only a square wave of about the
// programmed frequency (or the other counter's: swapped channels) with TTL
// levels is judged as the counter's; anything else is the bench's wiring.
enum class CounterSignal { SquareWave, Flat, NotTheCounter };

CounterSignal counterSignal(const CounterRun& run, const std::vector<int>& samples, const CheckLimits& limits);

// The wire from the counter's output to its channel, as the bench names it.
Sentence counterWiring(int counter); // "J1 pin 20 → channel 3"

StepResult counterStep(const CounterRun& run, const std::vector<int>& samples, const CheckLimits& limits);

// The counters' divisors for the acquisition on a clock of clockHz: counter 2
// near 20 Hz, counter 1 at four fifths of its divisor, so that swapped
// channels show as such.
struct CounterDivisors {
    int counter1 = 2;
    int counter2 = 2;
};
CounterDivisors counterDivisors(double clockHz);

// What one counter's step is judged by: its divisors and the scan rate the
// acquisition's block arrivals give.
CounterRun counterRunOf(int counter, const CounterDivisors& divisors, double clockHz, const AcquisitionRun& run);

} // namespace kx::check
