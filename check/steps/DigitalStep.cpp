/*
 * Drives a fixed set of byte patterns through the card's digital output, reads each one back, and
 * turns the pairs into a verdict. Port access and judgement are kept apart: collectDigital returns
 * the written and read values, and digitalStep works from those pairs alone. The findings of stuck
 * and inverted bits hold only if the patterns drive every bit both ways, so a change to the set
 * must keep that.
 */
#include "check/steps/DigitalStep.h"

#include <string>
#include <vector>

#include "check/base/Format.h"
#include "driver/CardOps.h"

namespace kx::check {
namespace {

constexpr Text kStuckAt = KX_TEXT("bit {bit} stuck at {value}");

} // namespace

std::vector<int> digitalPatterns()
{
    // Twenty patterns in all; 55 and AA put neighbouring bits at opposite values.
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
    // An empty list would leave constant true below, and front() on an empty vector is undefined.
    if (wroteRead.empty()) {
        s.outcome = Outcome::Fail;
        s.summary = KX_TEXT("no pattern was written");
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
        // Each mask starts full and loses a bit at the first reading that contradicts it. Written
        // 01 and read 03, then written 02 and read 02, leaves stuckAt1 at 02, while inverted drops
        // to 00 because the second pair agrees.
        stuckAt1 &= r;
        stuckAt0 &= ~r & 0xFF;
        inverted &= (r ^ p) & 0xFF;
        constant = constant && r == wroteRead.front().read;
        mismatches += r != p ? 1 : 0;
    }
    s.measurements.push_back({"patterns", static_cast<double>(wroteRead.size())});
    s.measurements.push_back({"mismatches", static_cast<double>(mismatches), {}, 0.0});
    // Returning here keeps an unchanging input from being listed as eight separate stuck bits.
    if (constant) {
        // One cause, one line: nothing comes back from the output.
        s.outcome = Outcome::Fail;
        s.summary = Sentence(KX_TEXT("input reads {read} whatever is written: is the loopback plug fitted?"),
                             {{"read", hex2(wroteRead.front().read)}});
        s.pointAtBench(s.summary);
        return s;
    }
    for (const auto& [p, r] : wroteRead) {
        if (r == p) continue;
        std::vector<Sentence> bits;
        // The XOR marks the wrong bits: 55 read as 57 gives 02, so only bit 1 is listed, as
        // reading 1.
        for (int b = 0; b < 8; ++b)
            if (((r ^ p) >> b) & 1)
                bits.push_back(Sentence(KX_TEXT("bit {bit} reads {value}"),
                                        {{"bit", std::to_string(b)}, {"value", std::to_string((r >> b) & 1)}}));
        s.details.push_back(Sentence(KX_TEXT("wrote {written}, read {read}: {bits}"),
                                     {{"written", hex2(p)}, {"read", hex2(r)}, {"bits", Sentence::list(bits, KX_TEXT(", "))}}));
    }
    // A bit that is wrong only now and then has left all three masks and appears just in the
    // pattern lines above.
    for (int b = 0; b < 8; ++b) {
        const std::string bit = std::to_string(b);
        if ((stuckAt1 >> b) & 1) s.details.push_back(Sentence(kStuckAt, {{"bit", bit}, {"value", "1"}}));
        if ((stuckAt0 >> b) & 1) s.details.push_back(Sentence(kStuckAt, {{"bit", bit}, {"value", "0"}}));
        if ((inverted >> b) & 1) s.details.push_back(Sentence(KX_TEXT("bit {bit} reads inverted"), {{"bit", bit}}));
    }
    s.outcome = mismatches == 0 ? Outcome::Pass : Outcome::Fail;
    s.summary = Sentence(KX_TEXT("{patterns} patterns, {mismatches} mismatches"),
                         {{"patterns", std::to_string(wroteRead.size())}, {"mismatches", std::to_string(mismatches)}});
    return s;
}

} // namespace kx::check
