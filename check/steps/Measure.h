#pragma once
// The arithmetic of the check's measurements, apart from the card: block
// means and spreads, the block rate from arrival times, a square wave's
// frequency, duty and levels, and noise at a steady level.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "driver/DllDef.h"

namespace kx::check {

using Block = std::array<int16_t, kBlockBufElements>;

// Channel `chan` of a block as ADResult lays it out (elements 1..chans x scans).
double channelMean(const Block& b, int chan, int chans, int scans);

// Count, mean and spread of samples.
class SampleStats {
public:
    void add(double x);
    void addChannel(const Block& b, int chan, int chans, int scans);
    long count() const { return n_; }
    double mean() const { return n_ ? sum_ / static_cast<double>(n_) : 0.0; }
    double sd() const;                // about the mean
    double varianceOfMean() const;    // sd^2 / n
    double min() const { return min_; }
    double max() const { return max_; }
    // Of the codes added by addChannel: the bits read 1 in some sample, and
    // those read 0 in some sample.
    int bitsSeenHigh() const { return ones_; }
    int bitsSeenLow() const { return zeros_; }
    // Of the codes added by addChannel: the median, counted from the bottom
    // (code 0) or from the top (4095) of the scale, where it lies within
    // kRailBandCodes of that end; nullopt farther off. Clipping at an end
    // moves the mean of a signal that reaches it, never its median.
    std::optional<int> medianNear(bool top) const;
    void merge(const SampleStats& other);

    static constexpr int kRailBandCodes = 64;

private:
    long n_ = 0;
    double sum_ = 0.0;
    double sumSq_ = 0.0;
    double min_ = 0.0;
    double max_ = 0.0;
    int ones_ = 0;
    int zeros_ = 0;
    std::array<int32_t, kRailBandCodes> nearBottom_{}; // samples at 0, 1, ...
    std::array<int32_t, kRailBandCodes> nearTop_{};    // samples at 4095, 4094, ...
};

// Blocks counted against the time they were seen: the rate is the slope of
// a least-squares line, so the polling's lag, the same for every arrival on
// average, drops out.
class ArrivalLog {
public:
    void add(double blocksSoFar, double seconds);
    // Blocks per second; nullopt with fewer than three arrivals.
    std::optional<double> rate() const;
    // The standard error of that rate as a share of it (0 for a perfect line).
    double relativeError() const;

    // A block is seen at a poll after it arrived, never before: on a busy PC
    // some polls come late, and only late. The points within `slackSeconds`
    // of the lower envelope (the supporting line of the points' lower hull
    // under their mean count), whose fit the late ones cannot bend; all of
    // them where fewer than three lie there.
    ArrivalLog lowerEnvelope(double slackSeconds) const;
    // (blocks so far, seconds), in the order added.
    const std::vector<std::pair<double, double>>& points() const { return points_; }

    // How far the points lie above and below the least-squares line of
    // `reference` (max - min of their distance from it, in seconds); 0
    // where the reference has no rate.
    double spreadAbout(const ArrivalLog& reference) const;

    // The lowest and the highest rate (blocks per second) of any line that
    // lies at or before every point (a block is never seen before it is
    // counted) and no more than `spreadSeconds` before any of them. However
    // the lateness of each count varies within that spread, the true rate
    // lies within; the least-squares standard error claims more than a few
    // unevenly late counts can tell. nullopt with fewer than three points;
    // the highest is infinite where no line rises fast enough to bound it.
    std::optional<std::pair<double, double>> rateBounds(double spreadSeconds) const;

private:
    // The least-squares line of blocks over seconds: the means and the sums of
    // the products about them.
    struct Fit {
        double meanBlocks = 0;
        double meanSeconds = 0;
        double sbt = 0;
        double stt = 0;
    };
    Fit fit() const;

    std::vector<std::pair<double, double>> points_; // (blocks, seconds)
};

struct SquareWave {
    int lo = 0;
    int hi = 0;
    double swingCodes = 0.0;
    long firstRise = 0;   // sample index of the first rising edge
    long lastRise = 0;    // and of the last
    long periods = 0;     // whole periods between them
    double highScans = 0.0; // mean samples per high half
    double lowScans = 0.0;  // and per low half
    double lowMean = 0.0;   // mean code of the low samples
    double highMean = 0.0;  // and of the high ones

    double cyclesPerScan() const
    {
        return lastRise > firstRise ? static_cast<double>(periods) / static_cast<double>(lastRise - firstRise) : 0.0;
    }
};

// A square wave sampled at the scan rate: edges at the threshold halfway
// between the lowest and the highest code.
SquareWave analyseSquareWave(const std::vector<int>& samples);

struct NoiseFigures {
    double rms = 0.0; // standard deviation, codes
    double pp = 0.0;  // peak-to-peak, codes
};

// A channel held at one level.
NoiseFigures steadyNoise(const std::vector<int>& samples);

// Less than this between the lowest and the highest sample is one level with noise, not two.
inline constexpr double kMinSwingVolts = 1.6;

// A channel switching between two levels: each level's samples away from
// the edges, the spread about that level's mean (the larger of the two).
NoiseFigures levelNoise(const std::vector<int>& samples);

} // namespace kx::check
