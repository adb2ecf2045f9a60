/*
 * Reduces each block of interleaved samples to one mean voltage per kept channel and stores it
 * with its time in a ring. Times come from a block count and a pace, so lost blocks must be
 * counted as well as received ones. start() sizes the ring before anything can be kept. Within a
 * tick, beginTick() comes first because it sets the pace by which addLost() and addBlock() then
 * advance.
 */
#include "acquisition/MeanHistory.h"

#include <algorithm>
#include <cmath>

#include "common/Volts.h"

namespace kx {

void MeanHistory::start(double blockSeconds, int chans)
{
    const bool usable = blockSeconds > 0 && std::isfinite(blockSeconds);
    blockSeconds_ = usable ? blockSeconds : 0;
    stride_ = std::max(chans, 0);
    chans_ = std::min(stride_, kChannels);
    // The longest span and the block that ends at its left edge.
    const double wanted = usable ? std::ceil(kLongestSpan / blockSeconds) + 1 : 0;
    // Blocks of 0.5 s need 600 / 0.5 + 1 = 1201 points. The cap is applied before the cast, so a
    // tiny block time cannot overflow it.
    const size_t points = static_cast<size_t>(std::min(wanted, static_cast<double>(kMaxPoints)));
    if (points != ring_.size()) std::vector<Point>(points).swap(ring_); // releases a larger ring
    clear();
}

void MeanHistory::clear()
{
    head_ = 0;
    size_ = 0;
    blocks_ = 0;
    pace_ = blockSeconds_;
    paceStart_ = 0;
    paceBlocks_ = 0;
    lostSinceLast_ = false;
}

void MeanHistory::beginTick(int64_t blocks, double elapsed, bool aheadOfClock)
{
    double pace = blockSeconds_;
    if (aheadOfClock) {
        if (blocks <= 0 || !(elapsed > endTime())) return; // no time to share: the pace holds
        pace = (elapsed - endTime()) / static_cast<double>(blocks);
    }
    if (pace == pace_) return;
    // The origin moves to the latest block before the pace changes, so that endTime() does not
    // jump. If that block ended at 10.0 s, 4 blocks by 10.4 s get 0.1 s each.
    paceStart_ = endTime();
    paceBlocks_ = blocks_;
    pace_ = pace;
}

void MeanHistory::addLost(int64_t blocks)
{
    if (blocks <= 0 || ring_.empty()) return;
    blocks_ += blocks;
    lostSinceLast_ = true;
}

void MeanHistory::addBlock(const int16_t* samples, int32_t scans)
{
    if (ring_.empty() || scans <= 0) return;
    Point p;
    for (int c = 0; c < chans_; ++c) {
        int64_t sum = 0;
        for (int32_t s = 0; s < scans; ++s) sum += samples[static_cast<size_t>(s) * static_cast<size_t>(stride_) + static_cast<size_t>(c)];
        p.volts[static_cast<size_t>(c)] =
            static_cast<float>(codeVolts(static_cast<double>(sum) / static_cast<double>(scans)));
    }
    // Counted before the time is read, because a point carries its block's end: the first block of
    // 0.5 s is at 0.5, not 0.
    ++blocks_;
    p.t = endTime();
    p.afterGap = lostSinceLast_;
    lostSinceLast_ = false;

    if (size_ < ring_.size()) {
        ring_[(head_ + size_) % ring_.size()] = p;
        ++size_;
    } else { // full: the newest takes the oldest's place
        ring_[head_] = p;
        head_ = (head_ + 1) % ring_.size();
    }
}

size_t MeanHistory::firstAtOrAfter(double t) const
{
    size_t lo = 0, hi = size_; // times only grow: a binary search
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (at(mid).t < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::vector<MeanHistory::Run> MeanHistory::runs(double from, double to) const
{
    std::vector<Run> out;
    const size_t first = firstAtOrAfter(from);
    // Searches from just past `to`, so that a point exactly at `to` is included.
    const size_t last = firstAtOrAfter(std::nextafter(to, INFINITY));
    for (size_t i = first; i < last; ++i) {
        if (out.empty() || at(i).afterGap)
            out.push_back({i, i + 1});
        else
            out.back().last = i + 1;
    }
    return out;
}

} // namespace kx
