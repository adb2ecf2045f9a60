#pragma once
// The history of the channel means: a point for every block received since
// Start, each channel's mean in volts at the block's time, kept in a ring just
// long enough for the longest span shown. Blocks lost on the way take their
// time and leave a gap. A block's time is its place in the card's sequence
// times the scan clock's block period; while more blocks come than the clock
// allows, a tick's blocks share the time since the latest one instead, so
// that the time axis stays that of their arrivals. Free of Qt, so that a long
// run can be checked on a hand-advanced clock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx {

class MeanHistory {
public:
    static constexpr int kChannels = 4;
    // The longest span a plot asks for, in seconds (10 minutes).
    static constexpr double kLongestSpan = 600.0;
    // The ring never holds more points than this, whatever the block rate;
    // at a rate that would need more, the longest span shows less.
    static constexpr size_t kMaxPoints = size_t{1} << 16;

    struct Point {
        double t = 0;                         // end of the block, seconds since Start
        std::array<float, kChannels> volts{}; // each channel's mean over the block
        bool afterGap = false;                // blocks were lost just before this one
    };

    // A new run from time 0: blocks of `blockSeconds` (scans / scan rate),
    // `chans` channels of which the first four are kept. A block time of
    // zero or less keeps nothing.
    void start(double blockSeconds, int chans);

    // Forgets the run, as a freshly opened window shows nothing.
    void clear();

    // The next tick brings `blocks` blocks, received or lost, by `elapsed`
    // seconds since Start. On the scan clock's pace (`aheadOfClock` false)
    // each takes a block period; ahead of it, they share the time from the
    // latest block to `elapsed`, or keep the last pace when there is none.
    void beginTick(int64_t blocks, double elapsed, bool aheadOfClock);

    // `blocks` lost before the next one received: they take their time and
    // leave a gap.
    void addLost(int64_t blocks);

    // One received block, `scans` scans of the run's channels interleaved.
    void addBlock(const int16_t* samples, int32_t scans);

    size_t size() const { return size_; }
    // Points the ring holds before it drops the oldest.
    size_t capacity() const { return ring_.size(); }
    // What the ring occupies, in bytes.
    size_t memoryBytes() const { return ring_.capacity() * sizeof(Point); }
    int channels() const { return chans_; }
    double blockSeconds() const { return blockSeconds_; }

    // Point i, 0 the oldest kept.
    const Point& at(size_t i) const
    {
        const size_t j = head_ + i; // below twice the ring's size: no division
        return ring_[j < ring_.size() ? j : j - ring_.size()];
    }

    // Time of the latest block, received or lost, since Start.
    double endTime() const { return paceStart_ + static_cast<double>(blocks_ - paceBlocks_) * pace_; }

    // The first point at or after time t; size() when there is none.
    size_t firstAtOrAfter(double t) const;

    // Points [first, last) that are drawn as one line: no gap inside.
    struct Run {
        size_t first = 0;
        size_t last = 0;
    };
    // The runs of the points with time in [from, to], oldest first.
    std::vector<Run> runs(double from, double to) const;

private:
    std::vector<Point> ring_;
    size_t head_ = 0; // index in ring_ of the oldest point
    size_t size_ = 0;
    double blockSeconds_ = 0;
    int chans_ = 0;  // channels kept
    int stride_ = 0; // channels in a scan
    int64_t blocks_ = 0; // blocks since Start, the lost ones included
    // Seconds a block since block paceBlocks_, which ended at paceStart_.
    double pace_ = 0;
    double paceStart_ = 0;
    int64_t paceBlocks_ = 0;
    bool lostSinceLast_ = false;
};

} // namespace kx
