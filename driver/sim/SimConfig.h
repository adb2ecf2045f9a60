#pragma once
// Settings of the simulated card: what is plugged into the PC and how its
// connectors are wired on the bench.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::sim {

// A card as the maker's setup tool registered it: its number and I/O base.
struct CardEntry {
    int16_t cardNo = 1;
    int16_t base = static_cast<int16_t>(0xE000);
};

// What each A/D input is wired to.
enum class AdSource { Da0, Da1, Sine, Counter2, Ground };

struct SimConfig {
    std::vector<CardEntry> cards{CardEntry{}};
    bool cardsGiven = false;      // cards came from the command line, not the default
    bool digitalLoopback = true;  // plug from digital output to digital input
    uint8_t fixedInput = 0x00;    // what the digital input reads without the plug
    std::array<AdSource, 4> wiring{AdSource::Da0, AdSource::Da1, AdSource::Sine, AdSource::Counter2};
    double scanRate = 0.0;        // scans per second; 0: the rate StartIntr asks for
    double noiseCodes = 1.0;      // standard deviation of the A/D noise, in codes
    uint64_t seed = 1;            // noise is reproducible from this seed
};

// "N=HEX", e.g. "1=E000"; nullopt when it is not of that form or out of range.
std::optional<CardEntry> parseCardEntry(std::string_view text);

// Four comma-separated sources, e.g. "da0,da1,sine,counter2" ("ground" too).
std::optional<std::array<AdSource, 4>> parseWiring(std::string_view text);

std::string toString(AdSource source);

} // namespace kx::sim
