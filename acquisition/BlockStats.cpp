/*
 * Finds one channel's lowest, highest and summed codes in one pass, converting to volts only at
 * the end.
 */
#include "acquisition/BlockStats.h"

#include <algorithm>

#include "common/Volts.h"

namespace kx {

ChannelStats channelStats(const float* codes, int32_t scans)
{
    // Without scans, codes[0] may not exist and the mean would divide by zero.
    if (scans <= 0) return {};
    float lo = codes[0];
    float hi = codes[0];
    double sum = 0; // codes are integers: exact in double for any block size
    for (int32_t s = 0; s < scans; ++s) {
        lo = std::min(lo, codes[s]);
        hi = std::max(hi, codes[s]);
        sum += codes[s];
    }
    ChannelStats st;
    st.min = codeVolts(lo);
    st.max = codeVolts(hi);
    st.mean = codeVolts(sum / scans);
    // The difference counts steps and is no code itself, hence the separate conversion.
    st.peakToPeak = codeStepsVolts(static_cast<double>(hi) - lo);
    return st;
}

} // namespace kx
