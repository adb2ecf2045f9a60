// Parsing of the simulated card's settings as command-line options give them.
#include "driver/sim/SimConfig.h"

#include "common/OptionValue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kx::sim {
namespace {

// Turns option text into card entries, input wirings and fault settings, refusing malformed text
// instead of correcting it. One name table serves both directions: parseWiring() reads names
// through it and toString() writes them back. parseFault() splits NAME=VALUE, picks a branch by
// name and parses the value there. channelAndRest() peels a leading channel number off values that
// carry one, and can be applied again to what is left. The parsers keep no state between calls, so
// several faults gather only in the caller's SimFaults.
struct SourceName {
    AdSource source;
    const char* name;
};
constexpr SourceName kSourceNames[] = {
    {AdSource::Da0, "da0"},           {AdSource::Da1, "da1"},           {AdSource::Sine, "sine"},
    {AdSource::Counter1, "counter1"}, {AdSource::Counter2, "counter2"}, {AdSource::Ground, "ground"},
};

// "CH:REST" with CH one of lo..hi.
std::optional<std::pair<int, std::string_view>> channelAndRest(std::string_view text, int lo, int hi)
{
    // Without a colon, find gives npos: substr(0, npos) then takes the whole text as the channel
    // and the rest comes back empty. So "3" yields {3, ""} and "3:7F" yields {3, "7F"}.
    const size_t colon = text.find(':');
    const auto ch = optionInteger<int>(text.substr(0, colon), 10);
    if (!ch || *ch < lo || *ch > hi) return std::nullopt;
    return std::pair{*ch, colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1)};
}

// A driver later than this is no driver a bench would keep.
constexpr double kMaxDriverDelayMs = 1500;

} // namespace

std::optional<CardEntry> parseCardEntry(std::string_view text)
{
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto no = optionInteger<int>(text.substr(0, eq), 10);
    const auto base = optionInteger<unsigned>(text.substr(eq + 1), 16);
    // The limits must hold before the narrowing casts below, or a card number such as 32768 would
    // wrap to a different one.
    if (!no || !base || *no < -32768 || *no > 32767 || *base > 0xFFFF) return std::nullopt;
    // A base above 7FFF turns negative in the signed field but keeps its 16 bits: E000 (57344) is
    // stored as -8192, and SimBackend::decode casts it back to uint16_t before comparing ports.
    return CardEntry{static_cast<int16_t>(*no), static_cast<int16_t>(static_cast<uint16_t>(*base))};
}

std::optional<std::array<AdSource, 4>> parseWiring(std::string_view text)
{
    std::array<AdSource, 4> wiring{};
    size_t channel = 0;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        bool known = false;
        for (const auto& s : kSourceNames) {
            // The channel test guards the array: a fifth name, even a valid one, counts as unknown
            // and the text is refused.
            if (name == s.name && channel < wiring.size()) {
                wiring[channel++] = s.source;
                known = true;
            }
        }
        // An empty name matches nothing in the table, so empty text, a doubled comma and a
        // trailing comma all end here.
        if (!known) return std::nullopt;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Too few names leave channel below 4; too many were already refused in the loop.
    if (channel != wiring.size()) return std::nullopt;
    return wiring;
}

std::string toString(AdSource source)
{
    for (const auto& s : kSourceNames)
        if (s.source == source) return s.name;
    return "?";
}

FaultError parseFault(std::string_view text, SimFaults* faults)
{
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return FaultError::Unknown;
    const std::string_view name = text.substr(0, eq);
    const std::string_view value = text.substr(eq + 1);
    // Branches edit a copy that reaches *faults only after one of them succeeds, so an early
    // return leaves the caller's settings unchanged even when a branch has stored part of its
    // value. The copy starts from the current settings: faults from successive calls add up, and a
    // repeated name replaces its earlier value.
    SimFaults f = *faults;
    const FaultError range = FaultError::OutOfRange;
    if (name == "result-style") {
        constexpr std::pair<std::string_view, ResultStyle> kStyles[] = {
            {"zero", ResultStyle::Zero}, {"one", ResultStyle::One}, {"count", ResultStyle::Count},
            {"random", ResultStyle::Random}};
        const auto style = std::find_if(std::begin(kStyles), std::end(kStyles),
                                        [value](const auto& st) { return st.first == value; });
        if (style == std::end(kStyles)) return range;
        f.resultStyle = style->second;
    } else if (name == "locator-base") {
        const auto base = optionInteger<unsigned>(value, 16);
        // Base 0000 is accepted as a real address, since it is the empty optional, not zero, that
        // stands for the card's own base.
        if (!base || *base > 0xFFFF) return range;
        f.locatorBase = static_cast<uint16_t>(*base);
    } else if (name == "stuck0" || name == "stuck1" || name == "invert") {
        const auto mask = optionInteger<unsigned>(value, 16);
        if (!mask || *mask > 0xFF) return range;
        (name == "stuck0" ? f.digitalStuckLow : name == "stuck1" ? f.digitalStuckHigh : f.digitalInverted) =
            static_cast<uint8_t>(*mask);
    } else if (name == "da-offset" || name == "da-gain") {
        const auto cr = channelAndRest(value, 0, 1);
        const auto x = cr ? optionNumber(cr->second) : std::nullopt;
        if (!x) return range;
        // D/A channels count from 0 and index their arrays directly; the A/D channels further down
        // count from 1, so their index is one less.
        const auto ch = static_cast<size_t>(cr->first);
        (name == "da-offset" ? f.daOffsetCodes[ch] : f.daGainError[ch]) = *x;
    } else if (name == "da-stuck0" || name == "da-stuck1" || name == "da-short") {
        const auto cr = channelAndRest(value, 0, 1);
        const auto mask = cr ? optionInteger<unsigned>(cr->second, 16) : std::nullopt;
        if (!mask || *mask > 0xFFF) return range;
        const auto ch = static_cast<size_t>(cr->first);
        (name == "da-stuck0" ? f.daStuckLow : name == "da-stuck1" ? f.daStuckHigh : f.daShorted)[ch] =
            static_cast<uint16_t>(*mask);
    } else if (name == "ad-stuck0" || name == "ad-stuck1") {
        const auto cr = channelAndRest(value, 1, 4);
        const auto mask = cr ? optionInteger<unsigned>(cr->second, 16) : std::nullopt;
        if (!mask || *mask > 0xFFF) return range;
        (name == "ad-stuck0" ? f.adStuckLow : f.adStuckHigh)[static_cast<size_t>(cr->first - 1)] =
            static_cast<uint16_t>(*mask);
    } else if (name == "dead-ad") {
        const auto cr = channelAndRest(value, 1, 4);
        if (!cr) return range;
        f.deadAdChannel = cr->first;
        // Set again because the copy may hold a code from an earlier dead-ad: after "2:100", a
        // plain "2" must go back to 2048.
        f.deadAdCode = 2048;
        // The colon is looked for in the whole value, as an empty rest cannot tell "2" from "2:".
        if (value.find(':') != std::string_view::npos) {
            const auto code = optionInteger<int>(cr->second, 10);
            if (!code || *code < 0 || *code > 4095) return range;
            f.deadAdCode = static_cast<int16_t>(*code);
        }
    } else if (name == "crosstalk") {
        const auto from = channelAndRest(value, 1, 4);
        // Each step runs only if the one before succeeded, so testing share covers all three.
        // "1:3:0.05" gives from 1 with rest "3:0.05", then to 3 with rest "0.05", then share 0.05.
        const auto to = from ? channelAndRest(from->second, 1, 4) : std::nullopt;
        const auto share = to ? optionNumber(to->second) : std::nullopt;
        if (!share || *share < 0.0 || *share > 1.0 || from->first == to->first) return range;
        f.crosstalkFrom = from->first;
        f.crosstalkTo = to->first;
        f.crosstalkShare = *share;
    } else if (name == "dead-counter") {
        const auto n = optionInteger<int>(value, 10);
        if (!n || (*n != 1 && *n != 2)) return range;
        f.deadCounter = *n;
    } else if (name == "counter-volts") {
        const size_t colon = value.find(':');
        const auto lo = colon == std::string_view::npos ? std::nullopt : optionNumber(value.substr(0, colon));
        const auto hi = lo ? optionNumber(value.substr(colon + 1)) : std::nullopt;
        // Bounding lo below and hi above is enough, because lo < hi then keeps both within
        // -10..10. Equal levels are refused.
        if (!hi || *lo < -10.0 || *hi > 10.0 || !(*lo < *hi)) return range;
        f.counterLowVolts = *lo;
        f.counterHighVolts = *hi;
    } else if (name == "drop-every") {
        const auto n = optionInteger<int>(value, 10);
        if (!n || *n < 1) return range;
        f.dropEveryNthBlock = *n;
    } else if (name == "drop-block") {
        const auto n = optionInteger<int>(value, 10);
        if (!n || *n < 1) return range;
        f.dropBlock = *n;
    } else if (name == "repeat-block" || name == "twice-block" || name == "empty-take" || name == "querybuf-error" ||
               name == "overrun") {
        const auto n = optionInteger<int>(value, 10);
        // repeat-block starts at 2 because the first block has no block before it to copy.
        if (!n || *n < (name == "repeat-block" ? 2 : 1)) return range;
        (name == "repeat-block"     ? f.repeatEveryNthBlock
         : name == "twice-block"    ? f.twiceEveryNthBlock
         : name == "empty-take"     ? f.emptyNthTake
         : name == "querybuf-error" ? f.failNthQuery
                                    : f.overrunAtNthQuery) = *n;
    } else if (name == "max-scan-rate") {
        const auto r = optionNumber(value);
        // Zero is refused here because a stored 0 means that there is no limit.
        if (!r || !(*r > 0.0)) return range;
        f.maxScanRate = *r;
    } else if (name == "notice-delay") {
        const size_t colon = value.find(':');
        const auto lo = colon == std::string_view::npos ? std::nullopt : optionNumber(value.substr(0, colon));
        const auto hi = lo ? optionNumber(value.substr(colon + 1)) : std::nullopt;
        // The chain 0 <= lo <= hi <= 1500 bounds both ends, and equal ends give a fixed delay.
        // Written as negated comparisons, it also refuses NaN, which fails every one of them.
        if (!hi || !(*lo >= 0.0) || !(*lo <= *hi) || !(*hi <= kMaxDriverDelayMs)) return range;
        f.noticeDelayMinMs = *lo;
        f.noticeDelayMaxMs = *hi;
    } else if (name == "hum") {
        const auto cr = channelAndRest(value, 1, 4);
        if (!cr) return range;
        const size_t colon = cr->second.find(':');
        // With no second colon the whole rest is the amplitude and the frequency falls back to 50:
        // "3:20" is 20 codes at 50 Hz, "3:20:60" is 20 codes at 60 Hz.
        const auto codes = optionNumber(cr->second.substr(0, colon));
        const auto hz = colon == std::string_view::npos ? std::optional<double>(50.0)
                                                        : optionNumber(cr->second.substr(colon + 1));
        if (!codes || !hz || !(*codes >= 0.0 && *codes <= 2048.0) || !(*hz >= 1.0 && *hz <= 500.0)) return range;
        f.humChannel = cr->first;
        f.humCodes = *codes;
        f.humHz = *hz;
    } else if (name == "counter-rate") {
        const auto cr = channelAndRest(value, 1, 2);
        const auto factor = cr ? optionNumber(cr->second) : std::nullopt;
        if (!factor || !(*factor >= 0.01 && *factor <= 100.0)) return range;
        f.counterRateOf = cr->first;
        f.counterRateFactor = *factor;
    } else if (name == "scan-clock") {
        const auto factor = optionNumber(value);
        if (!factor || !(*factor >= 0.5 && *factor <= 2.0)) return range;
        f.scanClockFactor = *factor;
    } else if (name == "adresult-delay") {
        const auto ms = optionNumber(value);
        if (!ms || !(*ms >= 0.0) || !(*ms <= kMaxDriverDelayMs)) return range;
        f.adResultDelayMs = *ms;
    } else {
        return FaultError::Unknown;
    }
    *faults = f;
    return FaultError::None;
}

} // namespace kx::sim
