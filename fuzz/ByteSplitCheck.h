#pragma once
// The byte split held against its two rules written out plainly; shared by
// the harness that feeds it raw doubles and the one that feeds it typed text.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "common/Numeric.h"
#include "fuzz/FuzzSupport.h"

namespace kxfuzz {

struct PlainSplit {
    int lo = 0;
    int hi = 0;
};

// hi = floor(v / 256) in exact arithmetic, so any negative v has hi <= -1 and
// any v from 65536 up has hi >= 256; lo = (v rounded half to even) AND 255.
inline std::optional<PlainSplit> plainByteSplit(double v)
{
    if (!std::isfinite(v) || v < 0.0 || v >= 65536.0) return std::nullopt;
    const auto rounded = static_cast<long>(plainRoundHalfEven(v)); // 0..65536
    return PlainSplit{static_cast<int>(rounded % 256), static_cast<int>(std::floor(v / 256.0))};
}

inline std::string showSplit(const std::optional<kx::ByteSplit>& s)
{
    return s ? "lo " + std::to_string(s->lo) + " hi " + std::to_string(s->hi) : std::string("none");
}

inline std::string showSplit(const std::optional<PlainSplit>& s)
{
    return s ? "lo " + std::to_string(s->lo) + " hi " + std::to_string(s->hi) : std::string("none");
}

inline void checkByteSplit(double v)
{
    const std::optional<kx::ByteSplit> s = kx::byteSplit(v);
    const std::optional<PlainSplit> expected = plainByteSplit(v);
    KX_FUZZ_CHECK(s.has_value() == expected.has_value() &&
                      (!s || (s->lo == expected->lo && s->hi == expected->hi)),
                  "%s splits as %s, expected %s", show(v).c_str(), showSplit(s).c_str(),
                  showSplit(expected).c_str());
    if (s) {
        // The high byte is the 256-block the value lies in.
        KX_FUZZ_CHECK(256.0 * s->hi <= v && v < 256.0 * (s->hi + 1), "%s has the high byte %d",
                      show(v).c_str(), s->hi);
    }
}

} // namespace kxfuzz
