#pragma once
// The check's numbers in its report lines.
#include <cstdio>
#include <string>

namespace kx::check {

std::string format(const char* fmt, auto... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// A number in the fixed form every language writes it in: "6.170", "+6.170".
inline std::string fixed(double v, int decimals) { return format("%.*f", decimals, v); }
inline std::string signedFixed(double v, int decimals) { return format("%+.*f", decimals, v); }

inline std::string hex2(int v) { return format("%02X", v & 0xFF); }
inline std::string hex3(int v) { return format("%03X", v & 0xFFF); }

} // namespace kx::check
