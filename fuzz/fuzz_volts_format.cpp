// The "##.000" display of a voltage, for any double.
//
// Input: eight bytes, the double in the machine's byte order; a shorter input
// is padded with zero bytes, the rest of a longer one is not used.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/Volts.h"
#include "fuzz/FuzzSupport.h"

using namespace kxfuzz;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void checkFormat(double v)
{
    const std::string s = kx::formatVolts(v);
    if (!std::isfinite(v)) return; // no display is asked of these; it only must not crash

    // Shape: an optional '-', digits only where they are not zero, the point,
    // exactly three digits.
    const size_t sign = (!s.empty() && s[0] == '-') ? 1 : 0;
    const size_t point = s.find('.');
    KX_FUZZ_CHECK(point != std::string::npos && s.size() == point + 4, "%s shows as %s", show(v).c_str(),
                  show(s).c_str());
    for (size_t i = sign; i < s.size(); ++i)
        KX_FUZZ_CHECK(i == point || isDigit(s[i]), "%s shows as %s", show(v).c_str(), show(s).c_str());
    KX_FUZZ_CHECK(point == sign || s[sign] != '0', "%s shows as %s: a leading 0", show(v).c_str(),
                  show(s).c_str());
    KX_FUZZ_CHECK(s != "-.000", "%s shows as %s: a sign on zero", show(v).c_str(), show(s).c_str());

    // The value shown is the value, to three decimals. Reading the display
    // back can land on the double next to the decimal, so allow a few units
    // in the last place on top of the half thousandth.
    size_t used = 0;
    const double back = strtodC(s, &used);
    KX_FUZZ_CHECK(used == s.size(), "%s shows as %s, which strtod does not read whole", show(v).c_str(),
                  show(s).c_str());
    const double magnitude = std::fmax(std::fabs(v), std::fabs(back));
    const double ulp = std::nextafter(magnitude, INFINITY) - magnitude;
    KX_FUZZ_CHECK(std::fabs(back - v) <= 0.0005 + 2 * ulp, "%s shows as %s, off by %s", show(v).c_str(),
                  show(s).c_str(), show(std::fabs(back - v)).c_str());
    // From 2^53 up every double is a whole number, so rounding to three
    // decimals changes nothing and the display must be exact.
    if (std::fabs(v) >= 9007199254740992.0)
        KX_FUZZ_CHECK(back == v, "%s shows as %s, which is not exact", show(v).c_str(), show(s).c_str());

    // The sign is there exactly when the value shown is below zero.
    KX_FUZZ_CHECK((sign == 1) == (back < 0.0), "%s shows as %s", show(v).c_str(), show(s).c_str());
    KX_FUZZ_CHECK(back == 0.0 || (back < 0.0) == (v < 0.0), "%s shows as %s: the wrong sign",
                  show(v).c_str(), show(s).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char bytes[sizeof(double)] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    double v = 0;
    std::memcpy(&v, bytes, sizeof v);
    checkFormat(v);
    return 0;
}
