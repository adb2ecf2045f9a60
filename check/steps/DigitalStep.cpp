#include "check/steps/DigitalStep.h"

#include <string>

#include "check/base/Format.h"
#include "driver/CardOps.h"

namespace kx::check {

std::vector<int> digitalPatterns()
{
    std::vector<int> patterns;
    for (int b = 0; b < 8; ++b) patterns.push_back(1 << b);           // walking ones
    for (int b = 0; b < 8; ++b) patterns.push_back(0xFF ^ (1 << b));  // walking zeros
    for (int p : {0x00, 0xFF, 0x55, 0xAA}) patterns.push_back(p);
    return patterns;
}

std::vector<DigitalPattern> collectDigital(const CardBench& bench)
{
    std::vector<DigitalPattern> wroteRead;
    for (int p : digitalPatterns()) {
        card::writeDigitalOut(bench.io, bench.base, static_cast<int16_t>(p));
        wroteRead.push_back({p, card::readDigitalIn(bench.io, bench.base)});
    }
    card::writeDigitalOut(bench.io, bench.base, 0);
    return wroteRead;
}

StepResult digitalStep(const std::vector<DigitalPattern>& wroteRead)
{
    StepResult s{Step::Digital, Outcome::Pass};
    s.series.patterns = wroteRead;
    if (wroteRead.empty()) {
        s.outcome = Outcome::Fail;
        s.summary = "no pattern was written";
        return s;
    }

    int mismatches = 0;
    // The patterns write every bit as 0 and as 1: a bit that reads 1 (or 0)
    // whatever is written is stuck; one that reads the opposite of what is
    // written every time is inverted, and stuck at neither.
    int stuckAt1 = 0xFF;
    int stuckAt0 = 0xFF;
    int inverted = 0xFF;
    bool constant = true;
    for (const auto& [p, r] : wroteRead) {
        stuckAt1 &= r;
        stuckAt0 &= ~r & 0xFF;
        inverted &= (r ^ p) & 0xFF;
        constant = constant && r == wroteRead.front().read;
        mismatches += r != p ? 1 : 0;
    }
    s.measurements.push_back({"patterns", static_cast<double>(wroteRead.size())});
    s.measurements.push_back({"mismatches", static_cast<double>(mismatches), {}, 0.0});
    if (constant) {
        // One cause, one line: nothing comes back from the output.
        s.outcome = Outcome::Fail;
        s.summary = "input reads " + hex2(wroteRead.front().read) +
                    " whatever is written: is the loopback plug fitted?";
        s.pointAtBench(s.summary);
        return s;
    }
    for (const auto& [p, r] : wroteRead) {
        if (r == p) continue;
        std::string bits;
        for (int b = 0; b < 8; ++b)
            if (((r ^ p) >> b) & 1) bits += format("%sbit %d reads %d", bits.empty() ? "" : ", ", b, (r >> b) & 1);
        s.details.push_back("wrote " + hex2(p) + ", read " + hex2(r) + ": " + bits);
    }
    for (int b = 0; b < 8; ++b) {
        if ((stuckAt1 >> b) & 1) s.details.push_back(format("bit %d stuck at 1", b));
        if ((stuckAt0 >> b) & 1) s.details.push_back(format("bit %d stuck at 0", b));
        if ((inverted >> b) & 1) s.details.push_back(format("bit %d reads inverted", b));
    }
    s.outcome = mismatches == 0 ? Outcome::Pass : Outcome::Fail;
    s.summary = format("%zu patterns, %d mismatches", wroteRead.size(), mismatches);
    return s;
}

} // namespace kx::check
