#include "common/Numeric.h"

#include <cmath>

namespace kx {

double roundHalfEven(double v)
{
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

std::optional<ByteSplit> byteSplit(double v)
{
    // Every negative value has a negative high byte, even one so small that
    // v / 256 would round to -0.
    if (!std::isfinite(v) || v < 0.0) return std::nullopt;
    const double hi = std::floor(v / 256.0);
    if (hi > 255.0) return std::nullopt;
    // v now lies in [0, 65536), so the rounded value fits comfortably.
    const auto rounded = static_cast<int64_t>(roundHalfEven(v));
    return ByteSplit{static_cast<uint8_t>(rounded & 0xFF), static_cast<uint8_t>(hi)};
}

} // namespace kx
