#include "common/Volts.h"

#include <charconv>

namespace kx {

float codeToVolts(int32_t code) { return static_cast<float>(codeVolts(code)); }

std::string formatVoltsTable(double value)
{
    // to_chars, not printf: the display must not take a decimal comma from
    // the process locale. Fixed with three decimals rounds the exact binary value.
    std::string s(512, '\0'); // room for any double in fixed notation
    const auto [end, ec] = std::to_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed, 3);
    if (ec != std::errc{}) return "?";
    s.resize(static_cast<size_t>(end - s.data()));
    if (s == "-0.000") return "0.000";
    return s;
}

std::string formatVolts(double value)
{
    std::string s = formatVoltsTable(value);
    // Drop the zero before the point ("0.501" -> ".501", "-0.002" -> "-.002").
    const size_t digits = (s[0] == '-') ? 1 : 0;
    if (s.compare(digits, 2, "0.") == 0) s.erase(digits, 1);
    return s;
}

} // namespace kx
