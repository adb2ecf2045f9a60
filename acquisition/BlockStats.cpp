#include "acquisition/BlockStats.h"

#include <algorithm>

#include "acquisition/TickDrain.h"
#include "common/Volts.h"

namespace kx {

ChannelStats channelStats(const float* codes, int32_t scans)
{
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
    st.peakToPeak = codeStepsVolts(static_cast<double>(hi) - lo);
    return st;
}

void RunStats::start(double now)
{
    start_ = now;
    received_ = 0;
    lost_ = 0;
}

void RunStats::tick(int16_t n, int16_t drvBufCount)
{
    const TickCount c = tickCount(n, drvBufCount);
    received_ += c.distinct;
    lost_ += c.overwritten;
}

double RunStats::blockRate(double now) const
{
    const double elapsed = now - start_;
    return elapsed > 0 ? static_cast<double>(received_) / elapsed : 0.0;
}

} // namespace kx
