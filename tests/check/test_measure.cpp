// The check's measurements on signals of known shape.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "check/steps/Measure.h"

using namespace kx::check;

TEST(ArrivalLog, RateIsTheSlopeAndTheLagOfThePollingDropsOut)
{
    const struct {
        double blocksPerSecond;
        double lag; // seconds every arrival is seen late
    } cases[] = {{5.0, 0.0}, {5.0, 0.013}, {4.9, 0.004}, {5.1, 0.02}};
    for (const auto& c : cases) {
        ArrivalLog log;
        for (int b = 1; b <= 25; ++b) log.add(b, b / c.blocksPerSecond + c.lag);
        ASSERT_TRUE(log.rate().has_value());
        EXPECT_NEAR(*log.rate(), c.blocksPerSecond, 1e-9);
        EXPECT_NEAR(log.relativeError(), 0.0, 1e-9);
    }
    ArrivalLog two; // too few to tell a rate
    two.add(1, 0.2);
    two.add(2, 0.4);
    EXPECT_FALSE(two.rate().has_value());
}

TEST(ArrivalLog, JitterShowsAsRelativeError)
{
    ArrivalLog log;
    for (int b = 1; b <= 25; ++b) log.add(b, b * 0.2 + ((b % 2) ? 0.005 : -0.005));
    ASSERT_TRUE(log.rate().has_value());
    EXPECT_NEAR(*log.rate(), 5.0, 0.01);
    EXPECT_GT(log.relativeError(), 1e-4);
    EXPECT_LT(log.relativeError(), 1e-2);
}

TEST(ArrivalLog, TheRateBoundsHoldTheTrueRateHoweverTheLatenessVariesWithinItsSpread)
{
    // 15 blocks at 5 blocks/s, each counted late by a share of `jitter` that
    // follows `pattern`: the unevenly late counts a least-squares line of a
    // few points near the envelope takes for a rate 1 % off.
    const auto log = [](double jitter, std::vector<double> pattern) {
        ArrivalLog l;
        for (int b = 1; b <= 15; ++b) l.add(b, b * 0.2 + 0.003 + jitter * pattern[static_cast<size_t>(b - 1) % pattern.size()]);
        return l;
    };
    const struct {
        const char* what;
        ArrivalLog arrivals;
        double spread;   // seconds allowed
        double widthPct; // of the bounds, at most
    } cases[] = {
        {"prompt", log(0, {0}), 0.005, 0.6},
        {"late alike", log(0.4, {1}), 0.005, 0.6},
        {"late by 0..30 ms, early counts late, last prompt", log(0.03, {1, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, 0,
                                                                        0, 0, 0, 0}),
         0.035, 4.0},
        {"late by 0..30 ms at random", log(0.03, {0.1, 0.9, 0.4, 1.0, 0.0, 0.7, 0.3, 0.8, 0.2, 0.6}), 0.035, 4.0},
    };
    for (const auto& c : cases) {
        const std::optional<std::pair<double, double>> b = c.arrivals.rateBounds(c.spread);
        ASSERT_TRUE(b.has_value()) << c.what;
        EXPECT_LE(b->first, 5.0) << c.what;
        EXPECT_GE(b->second, 5.0) << c.what;
        EXPECT_LE((b->second - b->first) / 5.0 * 100, c.widthPct) << c.what;
    }
    // A spread narrower than the counts' lateness leaves no line.
    EXPECT_FALSE(log(0.03, {0, 1}).rateBounds(0.01).has_value());
    ArrivalLog two;
    two.add(1, 0.2);
    two.add(2, 0.4);
    EXPECT_FALSE(two.rateBounds(0.01).has_value());
}

TEST(ArrivalLog, TheSpreadAboutALineIsHowFarItsPointsLieEitherSide)
{
    ArrivalLog line;
    for (int b = 1; b <= 10; ++b) line.add(b, b * 0.2);
    ArrivalLog late;
    for (int b = 1; b <= 10; ++b) late.add(b, b * 0.2 + (b == 4 ? 0.05 : b == 7 ? -0.01 : 0));
    EXPECT_NEAR(late.spreadAbout(line), 0.06, 1e-9);
    EXPECT_NEAR(line.spreadAbout(line), 0.0, 1e-9);
}

TEST(SquareWave, PeriodHalvesAndLevelsOfASampledWave)
{
    const struct {
        int high, low; // samples per half
        int periods;
    } cases[] = {{20, 20, 10}, {25, 25, 4}, {3, 2, 40}, {7, 9, 12}};
    for (const auto& c : cases) {
        std::vector<int> v;
        for (int k = 0; k < 5; ++k) v.push_back(2048); // starts low, part way through
        for (int p = 0; p < c.periods; ++p) {
            for (int i = 0; i < c.high; ++i) v.push_back(4095);
            for (int i = 0; i < c.low; ++i) v.push_back(2048 + (i % 2)); // a little noise on the low level
        }
        const SquareWave w = analyseSquareWave(v);
        EXPECT_EQ(w.periods, c.periods - 1) << c.high << "/" << c.low;
        EXPECT_DOUBLE_EQ(w.cyclesPerScan(), 1.0 / (c.high + c.low)) << c.high << "/" << c.low;
        EXPECT_DOUBLE_EQ(w.highScans, c.high) << c.high << "/" << c.low;
        EXPECT_DOUBLE_EQ(w.lowScans, c.low) << c.high << "/" << c.low;
        EXPECT_EQ(w.hi, 4095);
        EXPECT_EQ(w.lo, 2048);
        EXPECT_DOUBLE_EQ(w.highMean, 4095);
        EXPECT_NEAR(w.lowMean, 2048.5, 0.5);
    }
    const SquareWave flat = analyseSquareWave(std::vector<int>(100, 2048));
    EXPECT_EQ(flat.periods, 0);
    EXPECT_EQ(flat.swingCodes, 0);
}

TEST(Noise, SteadyAndTwoLevelNoiseAgreeWithAReference)
{
    // Codes 2047, 2048, 2049 in turn: standard deviation sqrt(2/3), 2 codes peak to peak.
    const double reference = std::sqrt(2.0 / 3.0);
    std::vector<int> steady;
    for (int i = 0; i < 300; ++i) steady.push_back(2047 + i % 3);
    const NoiseFigures s = steadyNoise(steady);
    EXPECT_NEAR(s.rms, reference, 1e-9);
    EXPECT_EQ(s.pp, 2);

    // The same noise on both levels of a square wave, with 0, 1 or 2 samples
    // on the way between the levels at each edge. The two samples either side
    // of an edge do not count: where those are level samples they carry the
    // level's mean (its code + 1), so that counting them would shrink the rms.
    constexpr int kLow = 1000, kHigh = 3000; // threshold 2001
    for (const int between : {0, 1, 2}) {
        // The first sample has no sample before it and never counts.
        std::vector<int> wave;
        if (between > 0) wave.push_back(kHigh + 1);
        for (int period = 0; period < 20; ++period) {
            for (const int level : {kHigh, kLow}) {
                if (between == 0) wave.push_back(level + 1);            // right after the edge
                for (int i = 0; i < 30; ++i) wave.push_back(level + i % 3);
                if (between < 2) wave.push_back(level + 1);             // right before the edge
                // On the way to the other level: just past the threshold
                // (one sample), or either side of it (two).
                const bool falling = level == kHigh;
                if (between == 1) wave.push_back(falling ? 1400 : 2600);
                if (between == 2) {
                    wave.push_back(falling ? 2600 : 1400);
                    wave.push_back(falling ? 1400 : 2600);
                }
            }
        }
        const NoiseFigures w = levelNoise(wave);
        EXPECT_NEAR(w.rms, reference, 1e-9) << between << " samples between the levels";
        EXPECT_EQ(w.pp, 2) << between << " samples between the levels";
    }
}
