// The A/D transfer and its saturation at the ends of the range.
#include "driver/sim/SimAdc.h"

#include <algorithm>
#include <cmath>

#include "common/Volts.h"

namespace kx::sim {

int idealAdCode(double volts)
{
    const double code = std::round(volts / kSpanVolts * kSpanCodes) + kZeroCode;
    return static_cast<int>(std::clamp(code, 0.0, static_cast<double>(kTopCode)));
}

int16_t adCode(double volts, double noiseCodes)
{
    const int ideal = idealAdCode(volts);
    if (ideal == 0 || ideal == kTopCode) return static_cast<int16_t>(ideal);
    const double noisy = ideal + std::round(std::clamp(noiseCodes, -8192.0, 8192.0));
    return static_cast<int16_t>(std::clamp(noisy, 0.0, static_cast<double>(kTopCode)));
}

} // namespace kx::sim
