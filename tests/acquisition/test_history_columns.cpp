// How the history's plot thins a run denser than its pixels: which points
// share a column, each channel's lowest, highest and average there, and the
// rounding of a point to its pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/HistoryColumns.h"
#include "tests/acquisition/ScriptedAcq.h"

using namespace kx;
using namespace kx::test;

namespace {

// Block k: each channel at a level of its own that moves otherwise from
// block to block (rising, falling, to and fro, steady), so that a column's
// lowest and highest come from different points for different channels.
std::vector<int16_t> movingBlock(int k)
{
    const int codes[] = {1000 + 90 * k, 3000 - 70 * k, 2048 + (k % 2 ? 400 : -300) + 10 * k, 2500};
    return blockOf([&](int c, int) { return codes[c]; });
}

MeanHistory historyOf(int blocks, double blockSeconds)
{
    MeanHistory h;
    h.start(blockSeconds, 4);
    for (int k = 0; k < blocks; ++k) h.addBlock(movingBlock(k).data(), 200);
    return h;
}

struct Column {
    int column;
    size_t first, last; // the points [first, last) of the history that fall in it
};

struct Case {
    std::string name;
    int blocks;
    double blockSeconds;
    MeanHistory::Run run;
    HistoryPlacement at;
    std::vector<Column> columns;
};

} // namespace

TEST(HistoryColumns, PointsThatRoundToOnePixelShareItsColumn)
{
    // x = left + (t - from) * xScale; a block's t is its end, (k + 1) * blockSeconds.
    const std::vector<Case> cases = {
        {"a pixel a point", 4, 1.0, {0, 4}, {0, 0, 1, 100, 10}, {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 3, 4}}},
        // x = .25 .5 .75 1 1.25 1.5 1.75: a half goes to the pixel to its right
        {"four points to a pixel, halves rounding up", 7, 0.25, {0, 7}, {0, 0, 1, 100, 10},
         {{0, 0, 1}, {1, 1, 5}, {2, 5, 7}}},
        // x = -.75 -.5 -.25 0 .25: left of the edge a half goes leftwards too
        {"points left of the plot", 5, 0.25, {0, 5}, {0, 1, 1, 100, 10}, {{-1, 0, 2}, {0, 2, 5}}},
        {"a run inside the history", 9, 0.25, {3, 8}, {10, 0, 2, 50, 4}, {{12, 3, 4}, {13, 4, 6}, {14, 6, 8}}},
        {"a lone point", 3, 0.5, {1, 2}, {5.4, 0, 1, 0, 1}, {{6, 1, 2}}},
    };
    // One scratch for every case, as a paint keeps it from run to run: a
    // short run after a long one gives its own columns alone.
    std::vector<HistoryColumn> scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeanHistory h = historyOf(c.blocks, c.blockSeconds);
        const std::span<const HistoryColumn> got = historyColumns(h, c.run, c.at, scratch);
        ASSERT_EQ(got.size(), c.columns.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Column& want = c.columns[i];
            EXPECT_EQ(got[i].column, want.column) << "column " << i;
            for (size_t ch = 0; ch < MeanHistory::kChannels; ++ch) {
                std::vector<double> ys;
                for (size_t p = want.first; p < want.last; ++p) ys.push_back(c.at.y(h.at(p).volts[ch]));
                double sum = 0;
                for (double y : ys) sum += y;
                EXPECT_DOUBLE_EQ(got[i].lo[ch], *std::min_element(ys.begin(), ys.end())) << "column " << i << " channel " << ch;
                EXPECT_DOUBLE_EQ(got[i].hi[ch], *std::max_element(ys.begin(), ys.end())) << "column " << i << " channel " << ch;
                EXPECT_DOUBLE_EQ(got[i].mean[ch], sum / static_cast<double>(ys.size()))
                    << "column " << i << " channel " << ch;
            }
        }
    }
}

TEST(HistoryColumns, APointRoundsToTheNearestPixelHalvesAwayFromZero)
{
    const struct {
        double x;
        int column;
    } cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {1.5, 2}, {2.4999, 2}, {3.0, 3},
                 {-0.49, 0}, {-0.5, -1}, {-1.5, -2}, {-2.51, -3}, {1e6 + 0.5, 1000001}};
    for (const auto& c : cases) EXPECT_EQ(roundedColumn(c.x), c.column) << c.x;
}

TEST(HistoryColumns, ARunIsThinnedOnlyAboveTwoPointsAColumn)
{
    const struct {
        size_t points, columns;
        bool thinned;
    } cases[] = {{400, 200, false}, {401, 200, true}, {3, 1, true}, {2, 1, false}, {0, 0, false}, {1, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(thinnedToColumns(c.points, c.columns), c.thinned) << c.points << " points, " << c.columns << " columns";
}
