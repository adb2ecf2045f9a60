#pragma once
// Follows the blocks that acquisition ticks write into the ring and tells,
// from the simulated card's test pattern, whether each one is the driver's
// next block: none missing, repeated, reordered or damaged.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "acquisition/AcquisitionState.h"
#include "driver/sim/TestPattern.h"

namespace kx::test {

// A block in the ring that was not the one due.
struct RingFinding {
    enum class Kind {
        Missing,  // a later block than the one due: the ones between never came
        Repeated, // an earlier block again, or blocks out of order
        Damaged,  // not a whole block of the pattern
    };
    Kind kind;
    int64_t due;   // the block number that was due
    int64_t found; // the block number read; -1 for a damaged block

    bool operator==(const RingFinding&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RingFinding& f)
{
    const char* kinds[] = {"missing", "repeated", "damaged"};
    return os << kinds[static_cast<int>(f.kind)] << " (due " << f.due << ", found " << f.found << ')';
}

class RingChecker {
public:
    // The n blocks a tick drained, written into the ring from ptrBefore on.
    // Each must be the block due; after a finding the check goes on from the
    // block found, so that one lost block is one finding, not a cascade.
    void afterTick(const AcquisitionState& state, int32_t ptrBefore, int64_t n)
    {
        const int32_t block = blockSamples(state);
        const int32_t ringEnd = block * state.RingBlocks;
        if (n > state.RingBlocks) {
            // The tick overwrote its own first blocks: only the newest are there to read.
            next_ += n - state.RingBlocks;
            ptrBefore = static_cast<int32_t>((ptrBefore + (n - state.RingBlocks) * block) % ringEnd);
            n = state.RingBlocks;
        }
        int32_t at = ptrBefore;
        int32_t lastAt = -1;
        for (int64_t i = 0; i < n; ++i) {
            see(numberAt(state, at));
            lastAt = at;
            at += block;
            if (at >= ringEnd) at = 0;
        }
        // BlockBuf keeps the last block the tick took, the one last copied.
        if (lastAt >= 0 && !std::equal(state.BlockBuf.begin() + 1, state.BlockBuf.begin() + 1 + block,
                                       state.RingBuf.begin() + lastAt))
            ++blockBufMismatches_;
    }

    // The whole ring: the RingBlocks blocks before RingPtr must be the newest
    // ones taken, oldest first (fewer while the ring has not yet filled).
    // Returns how many of them are not.
    int64_t ringOutOfOrder(const AcquisitionState& state) const
    {
        const int32_t block = blockSamples(state);
        const int32_t ringEnd = block * state.RingBlocks;
        int64_t wrong = 0;
        for (int64_t k = 1; k <= state.RingBlocks && k <= next_; ++k) {
            const auto at = static_cast<int32_t>(((state.RingPtr - k * block) % ringEnd + ringEnd) % ringEnd);
            const std::optional<int64_t> number = numberAt(state, at);
            if (!number || *number != wrap(next_ - k)) ++wrong;
        }
        return wrong;
    }

    // The block due next, e.g. after blocks were knowingly lost.
    void expectNext(int64_t block) { next_ = block; }
    int64_t next() const { return next_; }
    int64_t blocksChecked() const { return checked_; }
    int64_t blockBufMismatches() const { return blockBufMismatches_; }
    const std::vector<RingFinding>& findings() const { return findings_; }

    // The numbers of the blocks that never came, in order.
    std::vector<int64_t> missingBlocks() const
    {
        std::vector<int64_t> missing;
        for (const RingFinding& f : findings_)
            if (f.kind == RingFinding::Kind::Missing)
                for (int64_t b = f.due; b < f.found; ++b) missing.push_back(b);
        return missing;
    }

private:
    static int32_t blockSamples(const AcquisitionState& state) { return int32_t{state.ChanCount} * state.ScanCount; }

    static int64_t wrap(int64_t block)
    {
        constexpr int64_t m = sim::kTestPatternBlockModulus;
        return (block % m + m) % m;
    }

    static std::optional<int64_t> numberAt(const AcquisitionState& state, int32_t at)
    {
        return sim::testPatternBlockNumber(state.RingBuf.data() + at, state.ChanCount, state.ScanCount);
    }

    void see(std::optional<int64_t> number)
    {
        ++checked_;
        if (!number) {
            findings_.push_back({RingFinding::Kind::Damaged, next_, -1});
            ++next_;
            return;
        }
        // The pattern carries block numbers modulo 2^30: the nearest one to the due block is meant.
        constexpr int64_t m = sim::kTestPatternBlockModulus;
        int64_t diff = wrap(*number - next_);
        if (diff >= m / 2) diff -= m;
        const int64_t found = next_ + diff;
        if (diff > 0) findings_.push_back({RingFinding::Kind::Missing, next_, found});
        if (diff < 0) findings_.push_back({RingFinding::Kind::Repeated, next_, found});
        next_ = found + 1;
    }

    int64_t next_ = 0;
    int64_t checked_ = 0;
    int64_t blockBufMismatches_ = 0;
    std::vector<RingFinding> findings_;
};

} // namespace kx::test
