#include "common/Volts.h"

#include <cstdio>

namespace kx {

float codeToVolts(int32_t code)
{
    return static_cast<float>((static_cast<double>(code) - 2048.0) / 4095.0 * 10.0);
}

std::string formatVolts(double value)
{
    const int n = std::snprintf(nullptr, 0, "%.3f", value);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.3f", value);
    s.resize(static_cast<size_t>(n));
    if (s == "-0.000") return ".000";
    // Drop the zero that %f puts before the point ("0.501" -> ".501").
    const size_t digits = (s[0] == '-') ? 1 : 0;
    if (s.compare(digits, 2, "0.") == 0) s.erase(digits, 1);
    return s;
}

} // namespace kx
