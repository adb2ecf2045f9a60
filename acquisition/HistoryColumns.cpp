#include "acquisition/HistoryColumns.h"

#include <algorithm>

namespace kx {

int roundedColumn(double x)
{
    // Without std::lround's call and without a branch: a paint rounds every
    // point of the span, and whether a point lies nearer the next pixel is
    // anyone's guess.
    const int c = static_cast<int>(x); // towards zero
    const double rest = x - c;         // exact
    return c + static_cast<int>(rest >= 0.5) - static_cast<int>(rest <= -0.5);
}

std::span<const HistoryColumn> historyColumns(const MeanHistory& history, MeanHistory::Run run,
                                              const HistoryPlacement& at, std::vector<HistoryColumn>& scratch)
{
    constexpr size_t kLanes = MeanHistory::kChannels;
    // At most a column a point; never shrunk, so that its memory is reused.
    if (scratch.size() < run.last - run.first) scratch.resize(run.last - run.first);
    HistoryColumn* columns = scratch.data();
    auto place = [&](size_t i, double& x, std::array<double, kLanes>& y) {
        const MeanHistory::Point& pt = history.at(i);
        x = at.x(pt.t);
        for (size_t c = 0; c < kLanes; ++c) y[c] = at.y(pt.volts[c]);
    };
    // No call inside the loop, so that the figures stay in registers from
    // point to point.
    size_t n = 0;
    double x = 0;
    std::array<double, kLanes> y{};
    place(run.first, x, y);
    int column = roundedColumn(x), count = 1;
    std::array<double, kLanes> lo = y, hi = y, sum = y;
    auto endColumn = [&] {
        HistoryColumn& f = columns[n++];
        f.column = column;
        for (size_t c = 0; c < kLanes; ++c) {
            f.lo[c] = lo[c];
            f.hi[c] = hi[c];
            f.mean[c] = sum[c] / count;
        }
    };
    for (size_t i = run.first + 1; i < run.last; ++i) {
        place(i, x, y);
        const int col = roundedColumn(x);
        if (col != column) {
            endColumn();
            column = col;
            lo = hi = sum = y;
            count = 1;
        } else {
            for (size_t c = 0; c < kLanes; ++c) {
                lo[c] = std::min(lo[c], y[c]);
                hi[c] = std::max(hi[c], y[c]);
                sum[c] += y[c];
            }
            ++count;
        }
    }
    endColumn();
    return {columns, n};
}

} // namespace kx
