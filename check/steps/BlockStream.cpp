/*
 * Reads one run of the driver's interrupt acquisition and passes on the blocks that were written
 * whole, hold 12-bit codes and do not repeat the block before. After start(), drainNumbered() asks
 * QueryBuf once, updates the counts and has take() fetch and judge each block. drain() hands the
 * accepted blocks over directly, while next() keeps them in queue_ and gives them out one at a
 * time. What was lost or refused goes into record_, as a sentence through fault() and, for some
 * kinds, block by block through blockFaults().
 */
#include "check/steps/BlockStream.h"

#include <algorithm>
#include <cstdlib>

#include "check/base/Format.h"
#include "common/WaitingBlocks.h"

namespace kx::check {
namespace {

// More lines than this of one stream say little more: the rest are counted.
constexpr size_t kMaxFaultLines = 8;

// ADResult calls a drain makes at most, in driver buffers.
constexpr int kMaxTakesPerDrain = 4;

// The samples of a block, elements 1..chans x scans.
auto samplesOf(const Block& b, int chans, int scans)
{
    // Samples begin at element 1, so at most kBlockBufElements - 1 of them are taken, whatever
    // chans x scans comes to.
    const auto n = static_cast<size_t>(std::clamp(chans * scans, 0, kBlockBufElements - 1));
    return std::pair{b.begin() + 1, b.begin() + 1 + static_cast<std::ptrdiff_t>(n)};
}

} // namespace

int noiseSteps(const Block& b, int chans, int scans)
{
    int steps = 0;
    for (int c = 0; c < chans; ++c) {
        for (int s = 1; s < scans; ++s) {
            // Sample c of scan s sits at 1 + chans * s + c: with 4 channels, c = 1 of scan 3 is
            // element 14, compared with element 10 of the scan before.
            const int d = std::abs(b[static_cast<size_t>(1 + chans * s + c)] - b[static_cast<size_t>(1 + chans * (s - 1) + c)]);
            steps += d >= 1 && d <= 16 ? 1 : 0;
        }
    }
    return steps;
}

int unwrittenSamples(const Block& b, int chans, int scans)
{
    const auto [first, last] = samplesOf(b, chans, scans);
    return static_cast<int>(std::count(first, last, kNotWritten));
}

int outOfRangeSamples(const Block& b, int chans, int scans)
{
    // kNotWritten is negative too, so it is left out here; unwrittenSamples() counts those.
    const auto [first, last] = samplesOf(b, chans, scans);
    return static_cast<int>(
        std::count_if(first, last, [](int16_t x) { return x != kNotWritten && (x < 0 || x > 4095); }));
}

void BlockStream::fault(Sentence text)
{
    if (record_.faults.size() < kMaxFaultLines) {
        record_.faults.push_back(std::move(text));
        return;
    }
    ++moreFaults_;
    record_.faults.back() =
        moreFaults_ == 1
            ? Sentence(KX_TEXT("... and 1 more fault of the block stream during {during}"), {{"during", during_}})
            : Sentence(KX_TEXT("... and {count} more faults of the block stream during {during}"),
                       {{"count", std::to_string(moreFaults_)}, {"during", during_}});
}

void BlockStream::blockFaults(BlockFaultKind kind, int64_t first, int64_t count, double seconds)
{
    // The inner min keeps the unsigned subtraction from wrapping. With 990 entries kept, a lap of
    // 50 blocks adds 10 entries and 40 to blockFaultsNotKept.
    const auto room = static_cast<int64_t>(kMaxBlockFaults - std::min(kMaxBlockFaults, record_.blockFaults.size()));
    const int64_t kept = std::clamp<int64_t>(count, 0, room);
    for (int64_t i = 0; i < kept; ++i) record_.blockFaults.push_back({kind, first + i, seconds});
    record_.blockFaultsNotKept += std::max<int64_t>(count, 0) - kept;
}

void BlockStream::start(const card::StartArgs& args)
{
    args_ = args;
    // The clock is read before StartIntr, so times since the start include whatever that call
    // itself takes.
    t0_ = pacer_.now();
    record_.startSeconds = t0_;
    record_.startResult = card::startIntr(acq_, args);
    record_.startResults = Sentence(KX_TEXT("which returned {result} (Initial returned {initial})"),
                                    {{"result", std::to_string(record_.startResult)},
                                     {"initial", std::to_string(initialResult_)}});
    running_ = true;
}

void BlockStream::stop()
{
    acq_.StopIntr();
    // Later drains return nothing without asking the driver; the record and blocks already queued
    // stay readable.
    running_ = false;
}

std::optional<Block> BlockStream::take(bool repeatOfLap)
{
    Block b;
    b.fill(kNotWritten);
    // The array tells what was delivered; the result is named where it may explain a fault.
    const int32_t r = acq_.ADResult(b.data());
    // k numbers the ADResult calls, repeats after a lap included, so it can differ from
    // Numbered::number, which follows the QueryBuf counts.
    const int64_t k = ++record_.taken;
    const double t = secondsSinceStart();
    // After a lap the driver hands over the newest block again for each overwritten one.
    if (repeatOfLap) return std::nullopt;
    const int total = args_.chans * args_.scans;
    const int unwritten = unwrittenSamples(b, args_.chans, args_.scans);
    const std::string at = format("%.2f", t);
    if (unwritten == total) {
        fault(Sentence(KX_TEXT("block {block} of {during} was not delivered: ADResult wrote none of its {samples} "
                               "samples and returned {result} (at {at} s)"),
                       {{"block", std::to_string(k)},
                        {"during", during_},
                        {"samples", std::to_string(total)},
                        {"result", std::to_string(r)},
                        {"at", at}}));
        blockFaults(BlockFaultKind::Undelivered, k, 1, t);
        return std::nullopt;
    }
    // A partly written block returns before previous_ is set, so it does not serve as the
    // comparison for the next one.
    if (unwritten > 0) {
        fault(Sentence(KX_TEXT("block {block} of {during} is not whole: ADResult left {unwritten} of its {samples} "
                               "samples unwritten and returned {result} (at {at} s)"),
                       {{"block", std::to_string(k)},
                        {"during", during_},
                        {"unwritten", std::to_string(unwritten)},
                        {"samples", std::to_string(total)},
                        {"result", std::to_string(r)},
                        {"at", at}}));
        return std::nullopt;
    }
    const auto [first, last] = samplesOf(b, args_.chans, args_.scans);
    // Element 0 takes no part in the comparison, and the first block of a run has nothing to be
    // compared with.
    const bool same = previous_ && std::equal(first, last, samplesOf(*previous_, args_.chans, args_.scans).first);
    const bool repeated = same && noiseSteps(b, args_.chans, args_.scans) >= kMinNoiseSteps;
    // Set before the verdict, so a third identical copy is reported as well, and a block refused
    // below for its range still serves as the comparison.
    previous_ = b;
    if (repeated) {
        // With this much noise two blocks cannot agree sample for sample.
        fault(Sentence(KX_TEXT("block {block} repeated during {during}: the same {samples} samples as block "
                               "{previous} (at {at} s)"),
                       {{"block", std::to_string(k)},
                        {"during", during_},
                        {"samples", std::to_string(total)},
                        {"previous", std::to_string(k - 1)},
                        {"at", at}}));
        blockFaults(BlockFaultKind::Repeated, k, 1, t);
        return std::nullopt;
    }
    if (const int bad = outOfRangeSamples(b, args_.chans, args_.scans); bad > 0) {
        fault(Sentence(KX_TEXT("block {block} of {during} holds {count} samples outside the 12-bit range 0..4095"),
                       {{"block", std::to_string(k)}, {"during", during_}, {"count", std::to_string(bad)}}));
        return std::nullopt;
    }
    ++record_.data;
    return b;
}

std::vector<Block> BlockStream::drain(bool* gap)
{
    std::vector<Block> blocks;
    // The number is dropped here. Blocks that next() has left in queue_ are not returned by this
    // call.
    for (Numbered& b : drainNumbered(gap)) blocks.push_back(b.block);
    return blocks;
}

std::vector<BlockStream::Numbered> BlockStream::drainNumbered(bool* gap)
{
    std::vector<Numbered> blocks;
    if (gap) *gap = false;
    if (!running_) return blocks;
    const int16_t n = acq_.QueryBuf();
    lastWaiting_ = n;
    const double t = secondsSinceStart();
    // The count before this poll is the base for the numbers of all blocks found below, so it must
    // be read before received and lost are raised.
    const int64_t counted = record_.received + record_.lost;
    if (n < 0) {
        fault(Sentence(KX_TEXT("QueryBuf returned {result} at {at} s of {during}"),
                       {{"result", std::to_string(n)}, {"at", format("%.2f", t)}, {"during", during_}}));
        // Without a count no block can be numbered, so the failure is kept under the last number
        // counted, and ADResult is not called.
        blockFaults(BlockFaultKind::QueryBufFailed, counted, 1, t);
        if (gap) *gap = true;
        return blocks;
    }
    const WaitingBlocks w = countWaiting(n, args_.bufs);
    record_.received += w.received;
    record_.lost += w.lost;
    // Overwritten blocks count as arrived too, since the card did convert them. A poll that found
    // nothing new adds no point.
    if (w.received + w.lost > 0) arrivals_.add(static_cast<double>(record_.received + record_.lost), pacer_.now());
    if (w.lost > 0) {
        fault(Sentence(KX_TEXT("the ring lapped during {during}: {count} blocks overwritten (QueryBuf -> {waiting} "
                               "with {buffers} buffers at {at} s): the reader fell behind (a busy PC) or the driver "
                               "overran"),
                       {{"during", during_},
                        {"count", std::to_string(w.lost)},
                        {"waiting", std::to_string(n)},
                        {"buffers", std::to_string(args_.bufs)},
                        {"at", format("%.2f", t)}}));
        // The oldest of the blocks counted now are the ones written over.
        blockFaults(BlockFaultKind::LostInLap, counted + 1, w.lost, t);
        if (gap) *gap = true;
    }
    // A driver that counts more than a lap's worth is not drained to the end:
    // the calls would outlast the check.
    const int calls = std::min<int>(n, kMaxTakesPerDrain * args_.bufs);
    // The first w.received calls bring distinct blocks; the ones after them are repeats, whose
    // empty result is no gap.
    for (int i = 0; i < calls; ++i) {
        std::optional<Block> b = take(i >= w.received);
        // Overwritten blocks take the lower numbers. With 20 counted before, 2 lost and 9
        // received, numbers 21 and 22 are lost and the blocks read are 23 to 31.
        if (b)
            blocks.push_back({counted + w.lost + i + 1, *b});
        else if (i < w.received && gap)
            *gap = true;
    }
    return blocks;
}

std::optional<Block> BlockStream::next(double timeout, double poll, const Sentence& where, int64_t* number)
{
    // The deadline is set once, so refused blocks do not extend the wait. The driver is asked
    // before the deadline is looked at, so even a timeout of 0 makes one poll.
    const double deadline = pacer_.now() + timeout;
    while (queue_.empty()) {
        // One drain may bring several blocks; those left over answer later calls without another
        // QueryBuf. Gaps are not passed on, but they show as jumps in the block numbers.
        for (Numbered& b : drainNumbered(nullptr)) queue_.push_back(b);
        if (!queue_.empty()) break;
        if (pacer_.now() >= deadline) {
            // Before the run's first block the calls that began it may say why none came.
            if (record_.data == 0 && record_.taken == 0)
                fault(Sentence(KX_TEXT("no block arrived within {seconds} s of StartIntr, {results}, {where}"),
                               {{"seconds", format("%.2f", secondsSinceStart())},
                                {"results", record_.startResults},
                                {"where", where}}));
            else
                fault(Sentence(KX_TEXT("no block arrived within {seconds} s {where}"),
                               {{"seconds", format("%.2f", timeout)}, {"where", where}}));
            return std::nullopt;
        }
        pacer_.sleep(poll);
    }
    const Numbered b = queue_.front();
    queue_.pop_front();
    if (number) *number = b.number;
    return b.block;
}

void BlockStream::discardWaiting()
{
    // The waiting blocks still go through take(), so they count in the record and can raise
    // faults. drain() leaves queue_ alone, hence the separate clear.
    drain();
    queue_.clear();
}

} // namespace kx::check
