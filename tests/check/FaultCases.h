#pragma once
// The check's table of card and bench faults: each fault a real card (or
// its bench) can have, as the simulated card makes it, with the steps it
// fails and the words the first of them prints in English.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "check/model/CheckReport.h"
#include "driver/sim/SimConfig.h"

namespace kx::test {

using check::Suspect;

using Tweak = std::function<void(sim::SimConfig&)>;

inline Tweak fault(const char* text)
{
    return [text](sim::SimConfig& c) { EXPECT_EQ(sim::parseFault(text, &c.faults), sim::FaultError::None) << text; };
}

inline Tweak wiring(const char* text)
{
    return [text](sim::SimConfig& c) { c.wiring = *sim::parseWiring(text); };
}

// A card fault, the steps that fail, and the words the first of them prints
// (then moreWords after them, where a measured figure stands between).
// Numbers only where the check computes them exactly, not from noisy means.
// Bench: what the step saw is as likely the fixture's (no plug, a channel
// with no signal at all, swapped or shorted channels), and it says so; no
// other step of the run points at the bench unless it is such a row.
struct FaultCase {
    const char* what;
    Tweak tweak;
    std::set<std::string> failing;
    const char* step; // where the words are
    const char* words;
    const char* moreWords = "";
    Suspect suspect = Suspect::Card;
};

inline constexpr Suspect kBench = Suspect::Bench;

inline std::vector<FaultCase> faultCases()
{
    return {
        {"digital bit 3 stuck at 1", fault("stuck1=08"), {"digital"}, "digital", "bit 3 stuck at 1"},
        {"digital bit 7 stuck at 0", fault("stuck0=80"), {"digital"}, "digital", "bit 7 stuck at 0"},
        {"digital bit 5 inverted", fault("invert=20"), {"digital"}, "digital", "bit 5 reads inverted"},
        {"no loopback plug", [](sim::SimConfig& c) { c.digitalLoopback = false; }, {"digital"}, "digital",
         "input reads 00 whatever is written: is the loopback plug fitted? — check the fixture, then test the card "
         "again", "", kBench},
        {"DA0 offset 10 codes", fault("da-offset=0:10"), {"da0"}, "da0", "codes (limit 3.000), gain error ", "and offset +"},
        {"DA1 gain 2 %", fault("da-gain=1:0.02"), {"da1"}, "da1", "DA1 gain error +"},
        {"DA0 bit 1 stuck at 0", fault("da-stuck0=0:002"), {"da0"}, "da0", "DA0 bit 1 stuck at 0"},
        {"DA0 bit 0 stuck at 1", fault("da-stuck1=0:001"), {"da0"}, "da0", "DA0 bit 0 stuck at 1"},
        {"DA1 bit 11 stuck at 0", fault("da-stuck0=1:800"), {"da1"}, "da1", "DA1 bit 11 stuck at 0"},
        {"DA1 bit 6 stuck at 1", fault("da-stuck1=1:040"), {"da1"}, "da1", "DA1 bit 6 stuck at 1"},
        {"DA0 bits 2 and 3 shorted", fault("da-short=0:00C"), {"da0"}, "da0", "DA0 bits 2 and 3 shorted?"},
        {"A/D channel 1 dead", fault("dead-ad=1"), {"da0"}, "da0",
         "channel 1 reads 2048.000 at every DA0 level: channel 1 dead, or DA0 not wired to it — check the fixture",
         "", kBench},
        {"A/D channel 2 dead at 0", fault("dead-ad=2:0"), {"da1"}, "da1", "channel 2 reads 0.000", "", kBench},
        {"A/D channel 3 dead", fault("dead-ad=3"), {"counter1"}, "counter1",
         "no square wave on channel 3", "", kBench},
        {"A/D channel 4 dead", fault("dead-ad=4"), {"counter2"}, "counter2",
         "no square wave on channel 4", "", kBench},
        {"counter 1 dead", fault("dead-counter=1"), {"counter1"}, "counter1", "counter 1 does not count", "", kBench},
        {"counter 2 dead", fault("dead-counter=2"), {"counter2"}, "counter2", "counter 2 does not count", "", kBench},
        {"10 codes of noise", [](sim::SimConfig& c) { c.noiseCodes = 10; }, {}, "noise", "channel 1 noise ", "codes rms"},
        // A block stream with blocks missing: the steps measured on it are not judged.
        {"driver drops every 5th block", fault("drop-every=5"), {}, "acquisition",
         "blocks are missing or the scan clock is off"},
        // A driver that notices its blocks later than the walk can wait for a level.
        {"driver notices its blocks 1.5 s late", fault("notice-delay=1500:1500"), {}, "acquisition",
         "no block arrived within 0.58 s of StartIntr"},
        {"channels 1 and 2 swapped", wiring("da1,da0,counter1,counter2"), {"da0", "da1", "isolation"},
         "isolation", "channels 1 and 2 swapped? — check the fixture, then test the card again", "", kBench},
        {"channels 1 and 2 shorted", wiring("da0,da0,counter1,counter2"), {"da1", "isolation"},
         "isolation", "channels 1 and 2 shorted? — check the fixture", "", kBench},
        {"channels 1 and 3 shorted", wiring("da0,da1,da0,counter2"), {"isolation", "counter1"}, "isolation",
         "channel 3 follows DA0: channels 1 and 3 shorted? — check the fixture", "", kBench},
        // One fault, one culprit: DA1's levels carry channel 1's pick-up, so they are not judged.
        {"channel 2 picks up 1 % of channel 1", fault("crosstalk=1:2:0.01"), {}, "isolation",
         "while DA0 swings alone from 000 to FFF (limit 2.000 + ", " measurement uncertainty): crosstalk from channel 1?"},
        // Counter 1's square wave leaking into channel 1 while the counters run
        // is that channel's noise, not blocks out of order.
        {"channel 1 picks up 2 % of channel 3", fault("crosstalk=3:1:0.02"), {}, "noise", "channel 1 noise ",
         "codes rms"},
        {"channel 2 picks up 5 % of channel 1", fault("crosstalk=1:2:0.05"), {}, "isolation",
         "while DA0 swings alone from 000 to FFF (limit 2.000 + ", " measurement uncertainty): crosstalk from channel 1?"},
        // Hum that the converter clips at the rails is noise, not a D/A short of its rails.
        {"10 codes of 50 Hz hum on channel 2", fault("hum=2:10"), {}, "noise", "channel 2 noise ", "codes rms"},
        {"10 codes of 60 Hz hum on channel 1", fault("hum=1:10:60"), {}, "noise", "channel 1 noise ", "codes rms"},
        // A square wave of TTL levels at a frequency not set is the counter's, not the wiring's.
        {"counter 2 at half its clock", fault("counter-rate=2:0.5"), {}, "counter2", "counter 2 runs at ",
         " Hz, half the 20 Hz set: its clock or divisor"},
        {"counter 1 at double its clock", fault("counter-rate=1:2"), {}, "counter1", "counter 1 runs at ",
         " Hz, double the 25 Hz set: its clock or divisor"},
        {"channels 3 and 4 swapped", wiring("da0,da1,counter2,counter1"), {"counter1", "counter2"}, "counter1",
         "channel 3 shows counter 2's ", "Hz: channels 3 and 4 swapped? — check the fixture, then test the card again",
         kBench},
        // Wiring before blame: a channel that carries no counter's square wave is the bench's.
        {"the program's wiring: a sine on channel 3", wiring("da0,da1,sine,counter2"), {}, "counter1",
         "channel 3 does not carry counter 1's square wave (J1 pin 20 → channel 3) — check the fixture, then test the "
         "card again", "", kBench},
        {"counter outputs at -2.5 V and +2.5 V", fault("counter-volts=-2.5:2.5"), {"counter2"}, "counter1",
         "channel 3 does not carry counter 1's square wave (J1 pin 20 → channel 3) — check the fixture", "", kBench},
        {"the channel order rotated by one", wiring("da1,counter1,counter2,da0"), {}, "acquisition",
         "the channel order is rotated by 1"},
        // Gain and offset come from levels inside the A/D's range: as much gain either way fails alike.
        {"DA0 gain +4 codes at full scale", fault("da-gain=0:0.002"), {"da0"}, "da0", "DA0 gain error +"},
        {"DA0 gain -4 codes at full scale", fault("da-gain=0:-0.002"), {"da0"}, "da0", "DA0 gain error -"},
        // A bit stuck in the A/D is the converter's, not the D/A's.
        {"A/D channel 1 bit 3 stuck at 0", fault("ad-stuck0=1:008"), {"da0"}, "da0",
         "A/D channel 1 bit 3 stuck at 0"},
        {"A/D channel 2 bit 0 stuck at 1", fault("ad-stuck1=2:001"), {"da1"}, "da1", "A/D channel 2 bit 0 stuck at 1"},
        {"scan clock 2 % slow", [](sim::SimConfig& c) { c.scanRate = 980; }, {"acquisition"}, "acquisition",
         "is 0.980"},
        {"scan clock 2 % fast", [](sim::SimConfig& c) { c.scanRate = 1020; }, {"acquisition"}, "acquisition",
         "the scan clock asks for (tolerance +/-1.000 %): blocks are missing or the scan clock is off"},
    };
}

} // namespace kx::test
