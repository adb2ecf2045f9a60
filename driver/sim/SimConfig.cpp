#include "driver/sim/SimConfig.h"

#include <charconv>

namespace kx::sim {
namespace {

struct SourceName {
    AdSource source;
    const char* name;
};
constexpr SourceName kSourceNames[] = {
    {AdSource::Da0, "da0"},   {AdSource::Da1, "da1"},         {AdSource::Sine, "sine"},
    {AdSource::Counter2, "counter2"}, {AdSource::Ground, "ground"},
};

template <typename T>
std::optional<T> parseNumber(std::string_view text, int base)
{
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc{} || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

} // namespace

std::optional<CardEntry> parseCardEntry(std::string_view text)
{
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto no = parseNumber<int>(text.substr(0, eq), 10);
    const auto base = parseNumber<unsigned>(text.substr(eq + 1), 16);
    if (!no || !base || *no < -32768 || *no > 32767 || *base > 0xFFFF) return std::nullopt;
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
            if (name == s.name && channel < wiring.size()) {
                wiring[channel++] = s.source;
                known = true;
            }
        }
        if (!known) return std::nullopt;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (channel != wiring.size()) return std::nullopt;
    return wiring;
}

std::string toString(AdSource source)
{
    for (const auto& s : kSourceNames)
        if (s.source == source) return s.name;
    return "?";
}

} // namespace kx::sim
