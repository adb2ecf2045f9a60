#pragma once
// Strict readers of command-line option values: the whole text must be the
// number, in the "C" notation whatever the process locale. (Text boxes use
// the forgiving field readers of FieldValue.h instead.)
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace kx {

template <typename T>
std::optional<T> optionInteger(std::string_view text, int base = 10)
{
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc{} || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

inline std::optional<double> optionNumber(std::string_view text)
{
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kx
