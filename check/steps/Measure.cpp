/*
 * Turns raw sample codes and block arrival times into the figures the check steps judge, without
 * touching the card or a clock. Samples go into running totals that can be merged, so no sample is
 * kept; arrivals are kept as points, because the line fits and hulls go over them several times.
 * The arrival methods build on one another: the rate comes from the fit, and the error and the
 * spread first ask for a rate and return 0 without one.
 */
#include "check/steps/Measure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Volts.h"

namespace kx::check {

// Element 0 is no sample, hence the 1 +: with 4 channels, channel 2 of scan 1 is element 1 + 4 + 2
// = 7. `scans` must be above 0, or the mean is NaN.
double channelMean(const Block& b, int chan, int chans, int scans)
{
    double sum = 0;
    for (int s = 0; s < scans; ++s) sum += b[static_cast<size_t>(1 + chans * s + chan)];
    return sum / scans;
}

void SampleStats::add(double x)
{
    // The first sample replaces the initial 0, which would otherwise stay as the minimum of
    // samples that are all positive.
    min_ = n_ ? std::min(min_, x) : x;
    max_ = n_ ? std::max(max_, x) : x;
    ++n_;
    sum_ += x;
    sumSq_ += x * x;
}

void SampleStats::addChannel(const Block& b, int chan, int chans, int scans)
{
    for (int s = 0; s < scans; ++s) {
        const int code = b[static_cast<size_t>(1 + chans * s + chan)];
        add(code);
        // The two masks are kept apart so that a stuck bit shows: it is set in one of them only.
        // Code 0x801 adds 0x801 to the ones and 0x7FE to the zeros.
        ones_ |= code & 0xFFF;
        zeros_ |= ~code & 0xFFF;
        if (code >= 0 && code < kRailBandCodes) ++nearBottom_[static_cast<size_t>(code)];
        if (code <= kTopCode && code > kTopCode - kRailBandCodes) ++nearTop_[static_cast<size_t>(kTopCode - code)];
    }
}

// Walks inward from the chosen end until half of all samples are counted. With 10 samples, 3 at
// the top code and 2 just below it, 2 * 3 misses 10 and 2 * 5 reaches it, so the answer is one
// below the top. Samples outside the band still count in n_, which is how a median farther off
// gives nullopt.
std::optional<int> SampleStats::medianNear(bool top) const
{
    const std::array<int32_t, kRailBandCodes>& band = top ? nearTop_ : nearBottom_;
    long counted = 0;
    for (int i = 0; i < kRailBandCodes; ++i) {
        counted += band[static_cast<size_t>(i)];
        if (2 * counted >= n_ && n_ > 0) return top ? kTopCode - i : i;
    }
    return std::nullopt;
}

void SampleStats::merge(const SampleStats& o)
{
    // An empty set still holds 0 as its minimum and maximum, which must not enter this one's
    // range.
    if (o.n_ == 0) return;
    min_ = n_ ? std::min(min_, o.min_) : o.min_;
    max_ = n_ ? std::max(max_, o.max_) : o.max_;
    n_ += o.n_;
    sum_ += o.sum_;
    sumSq_ += o.sumSq_;
    ones_ |= o.ones_;
    zeros_ |= o.zeros_;
    for (size_t i = 0; i < nearBottom_.size(); ++i) {
        nearBottom_[i] += o.nearBottom_[i];
        nearTop_[i] += o.nearTop_[i];
    }
}

double SampleStats::sd() const
{
    if (n_ < 2) return 0.0;
    const double m = mean();
    // The mean of the squares less the square of the mean, divided by n and not n - 1: samples 1
    // and 3 give 10 / 2 - 4 = 1. Rounding can push the difference for near-equal samples just
    // below 0, where the root would be NaN, so it is held at 0.
    return std::sqrt(std::max(0.0, sumSq_ / static_cast<double>(n_) - m * m));
}

double SampleStats::varianceOfMean() const { return n_ ? sd() * sd() / static_cast<double>(n_) : 0.0; }

void ArrivalLog::add(double blocksSoFar, double seconds) { points_.emplace_back(blocksSoFar, seconds); }

// Needs at least one point, or the means are 0 / 0; its callers make sure of three by asking for
// the rate first.
ArrivalLog::Fit ArrivalLog::fit() const
{
    Fit f;
    const auto n = static_cast<double>(points_.size());
    for (const auto& [b, t] : points_) {
        f.meanBlocks += b;
        f.meanSeconds += t;
    }
    f.meanBlocks /= n;
    f.meanSeconds /= n;
    for (const auto& [b, t] : points_) {
        f.sbt += (b - f.meanBlocks) * (t - f.meanSeconds);
        f.stt += (t - f.meanSeconds) * (t - f.meanSeconds);
    }
    return f;
}

std::optional<double> ArrivalLog::rate() const
{
    if (points_.size() < 3) return std::nullopt;
    const Fit f = fit();
    // Written as negations so that NaN is refused too. A rate that is returned is therefore above
    // 0, and other methods divide by it.
    if (!(f.stt > 0) || !(f.sbt > 0)) return std::nullopt;
    return f.sbt / f.stt; // blocks per second
}

double ArrivalLog::relativeError() const
{
    const std::optional<double> r = rate();
    if (!r) return 0.0;
    const Fit f = fit();
    double residuals = 0;
    for (const auto& [b, t] : points_) {
        const double e = b - (f.meanBlocks + *r * (t - f.meanSeconds));
        residuals += e * e;
    }
    // Two points' worth of freedom goes into the line's slope and offset, hence size - 2; a rate
    // exists only from three points on, so the divisor is at least 1.
    const double se = std::sqrt(residuals / static_cast<double>(points_.size() - 2) / f.stt);
    return se / *r;
}

ArrivalLog ArrivalLog::lowerEnvelope(double slackSeconds) const
{
    if (points_.size() < 3) return *this;
    std::vector<std::pair<double, double>> sorted = points_;
    std::sort(sorted.begin(), sorted.end());
    // The lower hull of (blocks, seconds), blocks increasing.
    const auto cross = [](const auto& o, const auto& a, const auto& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> hull;
    // A middle point on or above the line between its neighbours is popped. For (1, 1), (2, 2.3),
    // (3, 3), (4, 4) the hull ends as (1, 1), (4, 4); with a slack of 0.1 the point 0.3 late is
    // left out and three remain.
    for (const auto& p : sorted) {
        while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
        hull.push_back(p);
    }
    double meanBlocks = 0;
    for (const auto& p : sorted) meanBlocks += p.first;
    meanBlocks /= static_cast<double>(sorted.size());
    // Picks the hull edge that spans the mean count. The hull has at least two points here, and
    // the bound on `edge` keeps edge + 1 inside it.
    size_t edge = 0;
    while (edge + 2 < hull.size() && hull[edge + 1].first < meanBlocks) ++edge;
    const auto& [b0, t0] = hull[edge];
    const auto& [b1, t1] = hull[edge + 1];
    // Points that share one count give no slope to divide by.
    if (!(b1 > b0)) return *this;
    const double secondsPerBlock = (t1 - t0) / (b1 - b0);
    ArrivalLog near;
    for (const auto& [b, t] : points_)
        if (t - (t0 + (b - b0) * secondsPerBlock) <= slackSeconds) near.add(b, t);
    return near.points_.size() >= 3 ? near : *this;
}

double ArrivalLog::spreadAbout(const ArrivalLog& reference) const
{
    const std::optional<double> r = reference.rate();
    if (!r || points_.empty()) return 0.0;
    const Fit f = reference.fit();
    double lo = 1e300;
    double hi = -1e300;
    for (const auto& [b, t] : points_) {
        // The fit gives blocks over seconds, so its slope is inverted to get the time at which the
        // line reaches this count; positive means seen later than that.
        const double late = t - (f.meanSeconds + (b - f.meanBlocks) / *r);
        lo = std::min(lo, late);
        hi = std::max(hi, late);
    }
    return hi - lo;
}

namespace {

// The lower (sign +1) or the upper (sign -1) hull of points in the order of
// their counts, which only rise.
std::vector<std::pair<double, double>> hullOf(const std::vector<std::pair<double, double>>& points, double sign)
{
    std::vector<std::pair<double, double>> hull;
    const auto cross = [](const auto& o, const auto& a, const auto& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    // Multiplying by `sign` mirrors the turn test, so one loop serves both hulls. The points must
    // come sorted by count.
    for (const auto& p : points) {
        while (hull.size() >= 2 && sign * cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
        hull.push_back(p);
    }
    return hull;
}

} // namespace

std::optional<std::pair<double, double>> ArrivalLog::rateBounds(double spreadSeconds) const
{
    if (points_.size() < 3) return std::nullopt;
    std::vector<std::pair<double, double>> sorted = points_;
    std::sort(sorted.begin(), sorted.end());
    // Seconds per block P and an offset c with t - spread <= c + n P <= t at
    // every point. For each P the offsets allowed are intervals, one per
    // point, so P is allowed where they meet pairwise: P (n_k - n_i) <=
    // t_k - t_i + spread for every later k. Only the points on the lower hull
    // bound the line from above, and those on the upper hull from below.
    const std::vector<std::pair<double, double>> lower = hullOf(sorted, 1);
    const std::vector<std::pair<double, double>> upper = hullOf(sorted, -1);
    double most = 1e300;  // seconds per block
    double least = 0;
    for (const auto& [nl, tl] : lower)
        for (const auto& [nu, tu] : upper) {
            if (nl > nu) most = std::min(most, (tl - tu + spreadSeconds) / (nl - nu));
            if (nu > nl) least = std::max(least, (tu - spreadSeconds - tl) / (nu - nl));
        }
    // `most` keeps its starting value when all points share one count. The bounds swap on return:
    // the longest period is the lowest rate.
    if (!(most > 0) || most >= 1e300 || least > most) return std::nullopt; // no such line
    const double highest = least > 0 ? 1.0 / least : std::numeric_limits<double>::infinity();
    return std::pair{1.0 / most, highest};
}

SquareWave analyseSquareWave(const std::vector<int>& samples)
{
    SquareWave w;
    if (samples.empty()) return w;
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    w.lo = *lo;
    w.hi = *hi;
    w.swingCodes = *hi - *lo;
    const double threshold = (*hi + *lo) / 2.0;
    std::vector<long> rises;
    std::vector<long> falls;
    double lowSum = 0;
    double highSum = 0;
    long lows = 0;
    long highs = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // A sample exactly at the threshold is high, so a constant signal is all high and its
        // lowMean stays 0.
        const bool high = samples[i] >= threshold;
        (high ? highSum : lowSum) += samples[i];
        ++(high ? highs : lows);
        if (i == 0) continue;
        const bool wasHigh = samples[i - 1] >= threshold;
        if (high && !wasHigh) rises.push_back(static_cast<long>(i));
        if (!high && wasHigh) falls.push_back(static_cast<long>(i));
    }
    w.lowMean = lows ? lowSum / static_cast<double>(lows) : 0.0;
    w.highMean = highs ? highSum / static_cast<double>(highs) : 0.0;
    // Two whole periods are the least accepted. With fewer, the levels are already filled in,
    // while the edges and periods stay 0 and cyclesPerScan() gives 0.
    if (rises.size() < 3) return w;
    w.firstRise = rises.front();
    w.lastRise = rises.back();
    w.periods = static_cast<long>(rises.size()) - 1;
    // Each whole period: rise, the fall after it, the next rise.
    double high = 0;
    double low = 0;
    long n = 0;
    size_t f = 0;
    // Both edge lists ascend, so `f` only moves forward. Rises at 2, 12, 22 and falls at 7, 17
    // give 5 high and 5 low samples per period.
    for (size_t r = 0; r + 1 < rises.size(); ++r) {
        while (f < falls.size() && falls[f] <= rises[r]) ++f;
        if (f >= falls.size() || falls[f] >= rises[r + 1]) continue;
        high += static_cast<double>(falls[f] - rises[r]);
        low += static_cast<double>(rises[r + 1] - falls[f]);
        ++n;
    }
    if (n > 0) {
        w.highScans = high / static_cast<double>(n);
        w.lowScans = low / static_cast<double>(n);
    }
    return w;
}

NoiseFigures steadyNoise(const std::vector<int>& samples)
{
    SampleStats s;
    for (int x : samples) s.add(x);
    return {s.sd(), s.max() - s.min()};
}

NoiseFigures levelNoise(const std::vector<int>& samples)
{
    if (samples.empty()) return {};
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    const double threshold = (*hi + *lo) / 2.0;
    // A wave that never switches is one steady level.
    if (codeStepsVolts(*hi - *lo) < kMinSwingVolts) return steadyNoise(samples);
    std::array<SampleStats, 2> level;
    // The first and last samples lack a neighbour on one side, so whether they touch an edge
    // cannot be told; they are left out.
    for (size_t i = 1; i + 1 < samples.size(); ++i) {
        const bool h = samples[i] >= threshold;
        if ((samples[i - 1] >= threshold) != h || (samples[i + 1] >= threshold) != h) continue; // next to an edge
        level[h ? 1 : 0].add(samples[i]);
    }
    NoiseFigures n;
    for (const SampleStats& l : level) {
        // One sample has no spread. Where neither level has two, both figures stay 0.
        if (l.count() < 2) continue;
        n.rms = std::max(n.rms, l.sd());
        n.pp = std::max(n.pp, l.max() - l.min());
    }
    return n;
}

} // namespace kx::check
