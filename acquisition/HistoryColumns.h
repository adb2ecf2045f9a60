#pragma once
// How the history's plot thins a run of points denser than its pixels: each
// column of pixels keeps, for every channel, the lowest, the highest and the
// average of the points that fall in it, so that a band from the lowest to
// the highest and a line through the averages show what every point did.
// Free of Qt, so that the thinning is checked without painting.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "acquisition/MeanHistory.h"

namespace kx {

// Where a point of the history is drawn, in pixels: time across from the
// plot's left edge, volts up from the level of 0 V.
struct HistoryPlacement {
    double left = 0;    // x of the time `from`
    double from = 0;    // seconds since Start at the left edge
    double xScale = 0;  // pixels per second
    double zeroY = 0;   // y of 0 V
    double perVolt = 0; // pixels per volt

    double x(double t) const { return left + (t - from) * xScale; }
    double y(double volts) const { return zeroY - volts * perVolt; }
};

// A run of `points` is thinned when it has more than two points to a column
// of pixels; otherwise every point is drawn.
constexpr bool thinnedToColumns(size_t points, size_t columns) { return points > 2 * columns; }

// x rounded to the nearest pixel, halves away from zero, as std::lround does.
int roundedColumn(double x);

// One column of pixels of a thinned run: the y of each channel's lowest,
// highest and average mean there (all four channels, acquired or not).
struct HistoryColumn {
    int column = 0;
    std::array<double, MeanHistory::kChannels> lo{}, hi{}, mean{};
};

// The columns of the history's points in `run` (at least one), left to
// right: consecutive points whose x rounds to the same pixel share one. They
// are written into `scratch`, whose memory is kept from call to call, and
// the span returned is that part of it.
std::span<const HistoryColumn> historyColumns(const MeanHistory& history, MeanHistory::Run run,
                                              const HistoryPlacement& at, std::vector<HistoryColumn>& scratch);

} // namespace kx
