/*
 * Turns the simulated card's options into changes of a SimConfig. A constant table gives each
 * option's name, value form and help text, and simOptions and simOption hand out views into it.
 * applySimOption does the work: it compares the name with one branch after another, parses and
 * checks the value, stores it in the config and returns true. A refusal goes through fail, which
 * fills in the message and returns false. The table and the branches are tied together by the
 * option names alone, so a new option needs an entry in both.
 */
#include "driver/sim/SimOptions.h"

#include "common/OptionValue.h"
#include "common/Registers.h"

namespace kx::sim {
namespace {

// An entry that leaves out the last member is not repeatable, the default in SimOption. A nullptr
// in second place marks a flag.
constexpr SimOption kOptions[] = {
    {"sim-card", "N=HEX",
     KX_TEXT("Simulated card N at hexadecimal base HEX; repeat for more cards (default 1=E000)."),
     true},
    {"sim-no-loopback", nullptr,
     KX_TEXT("No plug from digital output to input; the input reads --sim-input.")},
    {"sim-input", "HEX",
     KX_TEXT("Byte the digital input reads without the plug (default 00).")},
    {"sim-wiring", "LIST",
     KX_TEXT("A/D channels 1..4: four of da0, da1, counter1, counter2, sine, ground (default: kx4160-test "
             "da0,da1,sine,counter2; kx4160-check da0,da1,counter1,counter2).")},
    {"sim-scan-rate", "R",
     KX_TEXT("Scans per second of the simulated A/D (default: as the driver is asked).")},
    {"sim-noise", "CODES",
     KX_TEXT("A/D noise, standard deviation in codes (default 1).")},
    {"sim-seed", "N",
     KX_TEXT("Seed of the A/D noise (default 1).")},
    {"sim-fault", "NAME=VALUE",
     KX_TEXT("A fault of the card; repeat for more: stuck0=HEX, stuck1=HEX, invert=HEX (digital output bits), da-offset=CH:CODES, "
             "da-gain=CH:FRACTION, da-stuck0=CH:HEX, da-stuck1=CH:HEX, da-short=CH:HEX (D/A 0 or 1; code bits 000..FFF), "
             "dead-ad=CH[:CODE], ad-stuck0=CH:HEX, ad-stuck1=CH:HEX (A/D 1..4), crosstalk=FROM:TO:SHARE (A/D 1..4, share 0..1), dead-counter=N (1 or 2), counter-volts=LO:HI, "
             "drop-every=N (the driver loses every Nth block), drop-block=N (and block N of each run), repeat-block=N, twice-block=N (every Nth block a copy of "
             "the one before, or handed over twice), empty-take=N, querybuf-error=N, overrun=N (the Nth ADResult writes "
             "nothing, the Nth QueryBuf returns -1 or finds the ring overrun), max-scan-rate=R (StartIntr refuses more), "
             "result-style=zero|one|count|random (what the driver's calls return on success: 0, 1, the samples copied, "
             "any value), locator-base=HEX (the base the card locator reports), notice-delay=MIN:MAX (the driver notices "
             "each block MIN..MAX ms late), adresult-delay=MS (each ADResult takes MS ms), hum=CH:CODES[:HZ] (A/D channel "
             "1..4 picks up a sine of CODES peak, 50 Hz by default), counter-rate=N:FACTOR (counter 1 or 2 counts at FACTOR "
             "times its clock), scan-clock=FACTOR (the scan clock runs at FACTOR of every rate it is set to)."),
     true},
    {"sim-test-pattern", nullptr,
     KX_TEXT("The A/D delivers a test pattern that encodes block, scan and channel.")},
};

// Returns false in every case, so a branch can set the message and refuse in one return statement;
// a caller that wants no message passes nullptr.
bool fail(Sentence* error, Sentence text)
{
    if (error) *error = std::move(text);
    return false;
}

} // namespace

// The span points into a constexpr array with static storage, so it stays valid for the whole run.
std::span<const SimOption> simOptions() { return kOptions; }

const SimOption* simOption(std::string_view name)
{
    // Compares contents, case included, and hands out a pointer into the table that the caller
    // must not free.
    for (const SimOption& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// Flags ignore the value. Options other than sim-card and sim-fault overwrite what an earlier use
// stored, so the last one wins.
bool applySimOption(std::string_view name, std::string_view value, SimConfig& config, Sentence* error)
{
    const std::string v(value);
    if (name == "sim-card") {
        const auto entry = parseCardEntry(value);
        if (!entry) return fail(error, Sentence(KX_TEXT("--sim-card takes N=HEX such as 1=E000, not {value}"), {{"value", v}}));
        // As an unsigned 16-bit number E000 is 57344, so the limit and the distances below are
        // measured upwards from port 0.
        const auto base = static_cast<uint16_t>(entry->base);
        // With twelve decoded ports the highest base accepted is FFF4, whose last port is FFFF;
        // FFF5 is refused.
        if (base > 0xFFFF - (reg::kDecodedPorts - 1))
            return fail(error, Sentence(KX_TEXT("--sim-card {value}: the card's ports would run past FFFF"), {{"value", v}}));
        // The first --sim-card replaces the default table, later ones add to it.
        if (!config.cardsGiven) config.cards.clear();
        // On the first use the list was just emptied, so the loop has nothing to compare and the
        // default table is never lost to a refusal here.
        for (const CardEntry& other : config.cards) {
            if (other.cardNo == entry->cardNo)
                return fail(error, Sentence(KX_TEXT("--sim-card {value}: card number {card} is given twice"),
                                            {{"value", v}, {"card", std::to_string(entry->cardNo)}}));
            const auto otherBase = static_cast<uint16_t>(other.base);
            // The larger minus the smaller, so the order in which cards are given does not matter.
            // With twelve ports, E000 and E00B are 11 apart and share port E00B, while E00C is 12
            // apart and fits.
            const int apart = base > otherBase ? base - otherBase : otherBase - base;
            if (apart < reg::kDecodedPorts)
                return fail(error, Sentence(KX_TEXT("--sim-card {value}: its ports overlap those of card {card}"),
                                            {{"value", v}, {"card", std::to_string(other.cardNo)}}));
        }
        // Set only once the entry has passed every check: a refused first card leaves both the
        // default table and this flag as they were.
        config.cardsGiven = true;
        config.cards.push_back(*entry);
        return true;
    }
    if (name == "sim-no-loopback") {
        config.digitalLoopback = false;
        return true;
    }
    if (name == "sim-input") {
        // Read into a type wider than a byte, so that 100 arrives as 256 and is refused instead of
        // being cut down to 00.
        const auto b = optionInteger<unsigned>(value, 16);
        if (!b || *b > 0xFF) return fail(error, Sentence(KX_TEXT("--sim-input takes a byte 00..FF, not {value}"), {{"value", v}}));
        config.fixedInput = static_cast<uint8_t>(*b);
        return true;
    }
    if (name == "sim-wiring") {
        const auto w = parseWiring(value);
        if (!w) return fail(error, Sentence(KX_TEXT("--sim-wiring takes four of da0, da1, counter1, counter2, sine, ground, not {value}"),
                                  {{"value", v}}));
        config.wiring = *w;
        // Tells a wiring that was asked for from the default, which the help text gives separately
        // for each program.
        config.wiringGiven = true;
        return true;
    }
    if (name == "sim-scan-rate") {
        const auto r = optionNumber(value);
        // Written as !(r > 0) because every comparison with NaN is false: this form refuses NaN,
        // where r <= 0 would let it through.
        if (!r || !(*r > 0.0) || *r > 1e6) return fail(error, Sentence(KX_TEXT("--sim-scan-rate takes 0 < R <= 1000000, not {value}"), {{"value", v}}));
        config.scanRate = *r;
        return true;
    }
    if (name == "sim-noise") {
        const auto n = optionNumber(value);
        if (!n || *n < 0.0 || *n > 4095.0) return fail(error, Sentence(KX_TEXT("--sim-noise takes 0..4095 codes, not {value}"), {{"value", v}}));
        config.noiseCodes = *n;
        return true;
    }
    if (name == "sim-seed") {
        const auto s = optionInteger<uint64_t>(value);
        if (!s) return fail(error, Sentence(KX_TEXT("--sim-seed takes a whole number, not {value}"), {{"value", v}}));
        config.seed = *s;
        return true;
    }
    if (name == "sim-fault") {
        // Each use works on the same config.faults, which is how repeated options add up. An
        // unknown name leaves the switch for the message after it; the other outcomes return
        // directly.
        switch (parseFault(value, &config.faults)) {
        case FaultError::None: return true;
        case FaultError::OutOfRange: return fail(error, Sentence(KX_TEXT("--sim-fault {value}: value out of range"), {{"value", v}}));
        case FaultError::Unknown: break;
        }
        return fail(error, Sentence(KX_TEXT("--sim-fault does not know the fault {value}"), {{"value", v}}));
    }
    if (name == "sim-test-pattern") {
        config.testPattern = true;
        return true;
    }
    // Reached when no branch above took the name, which includes a table entry that was given no
    // branch.
    return fail(error, Sentence(KX_TEXT("unknown option --{option}"), {{"option", std::string(name)}}));
}

} // namespace kx::sim
