#include "check/steps/WalkCollect.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "check/base/Format.h"
#include "check/model/CheckSettings.h"
#include "check/steps/LevelStart.h"
#include "common/RunRecord.h"

namespace kx::check {
namespace {

// The walk's block rate at its fastest plausible: as asked or as its
// arrivals show, whichever is higher, and a scan clock's tolerance more.
double maxWalkBlockRate(const BlockStream& stream)
{
    const double asked = static_cast<double>(kWalkScanRate) / kWalkScans;
    return std::max(asked, stream.arrivals().rate().value_or(0.0)) * 1.02;
}

} // namespace

int64_t walkBlocksShort(const ArrivalLog& arrivals, double startSeconds, double blocksPerSecond, double pollSeconds,
                        double rateTolerance)
{
    const std::vector<std::pair<double, double>>& points = arrivals.points();
    if (points.size() < 6) return 0;
    const double period = 1.0 / blocksPerSecond;
    const auto lateness = [&](const std::pair<double, double>& p) { return (p.second - startSeconds) - p.first * period; };
    double least = 1e300;
    for (const auto& p : points) least = std::min(least, lateness(p));
    double lastLeast = 1e300;
    for (size_t i = points.size() - points.size() / 3; i < points.size(); ++i)
        lastLeast = std::min(lastLeast, lateness(points[i]));
    const double span = points.back().second - startSeconds;
    const auto behind = static_cast<int64_t>(std::floor((lastLeast - least - rateTolerance * span) / period + 1e-9));
    const double due = (span - std::max(0.0, least - pollSeconds)) * blocksPerSecond;
    const int64_t dueBlocks = due > 0 ? static_cast<int64_t>(std::floor(due + 1e-9)) : 0;
    const int64_t missing = clockVerdict(dueBlocks, static_cast<int64_t>(points.back().first), rateTolerance).missing;
    return std::max<int64_t>({behind, missing, 0});
}

WalkRun collectWalk(const CardBench& bench, const CheckLimits& limits, int32_t initialResult, bool countersWired)
{
    if (countersWired) bench.holdCountersLow();
    card::StartArgs args = kProgramStart;
    args.scanRate = kWalkScanRate;
    args.scans = kWalkScans;
    const double blockSeconds = static_cast<double>(args.scans) / args.scanRate;
    const double timeout = 4 * blockSeconds + 0.5;
    const std::vector<WalkLevel> plan = walkPlan();
    WalkRun walk;
    std::vector<WalkLevel>& levels = walk.levels;
    BlockStream stream(bench.acq, bench.pacer, "the D/A walk", initialResult);
    stream.start(args);
    bool stalled = false;
    Sentence& lostTrack = walk.lostTrack;
    int lowBitBlocks = 1;
    int levelBlocks = 1;
    for (size_t i = 0; i < plan.size() && !stalled; ++i) {
        bench.report("walk", static_cast<double>(i), static_cast<double>(plan.size()));
        WalkLevel level = plan[i];
        bench.setDa(0, level.code0);
        bench.setDa(1, level.code1);
        // What is waiting at the write was converted before it. A late
        // driver may still hand over such blocks after it, and the block the
        // write fell into holds both levels: the level begins where its
        // blocks say so (LevelStart), however late each call of the driver returns.
        const double writtenAt = stream.secondsSinceStart();
        stream.discardWaiting();
        const Sentence where(KX_TEXT("at D/A level {level} of {levels}"),
                             {{"level", std::to_string(i + 1)}, {"levels", std::to_string(plan.size())}});
        LevelStart start(levels.empty() ? nullptr : &levels.back(),
                         firstBlockAfter(writtenAt, maxWalkBlockRate(stream)), limits);
        std::optional<Block> first;
        for (int64_t number = 0; !first;) {
            std::optional<Block> b = stream.next(timeout, kPollSeconds, where, &number);
            if (!b) break;
            if (start.holdsLevel(*b, number)) {
                first = b;
            } else if (stream.secondsSinceStart() - writtenAt > timeout) {
                lostTrack = Sentence(KX_TEXT("the D/A walk found no block converted after its write at D/A level "
                                             "{level} of {levels} within {timeout} s: the driver hands its blocks over "
                                             "too late to tell one level from the next"),
                                     {{"level", std::to_string(i + 1)},
                                      {"levels", std::to_string(plan.size())},
                                      {"timeout", fixed(timeout, 2)}});
                break;
            }
        }
        if (!first) {
            stalled = true;
            break;
        }
        // The levels of bits 0 and 1 get more blocks when the noise would hide
        // a step of one or two codes, and every level when it would hide its error.
        int blocks = resolvesLowBits(level) ? std::max(lowBitBlocks, levelBlocks) : levelBlocks;
        for (int k = 0; k < blocks; ++k) {
            const std::optional<Block> b = k == 0 ? first : stream.next(timeout, kPollSeconds, where);
            if (!b) {
                stalled = true;
                break;
            }
            for (int c = 0; c < kChans; ++c) level.ch[static_cast<size_t>(c)].addChannel(*b, c, kChans, kWalkScans);
            if (i == 0 && k == 0) {
                // The first block's noise sets how many blocks a one-code step needs.
                const double sigma = std::max(level.ch[0].sd(), level.ch[1].sd());
                lowBitBlocks = lowBitBlockCount(sigma, limits);
                levelBlocks = levelBlockCount(sigma, limits);
                blocks = std::max(lowBitBlocks, levelBlocks);
            }
        }
        levels.push_back(level);
        // A broken stream holds no level worth walking on for.
        if (stream.record().broken()) break;
    }
    stream.stop();
    bench.setDa(0, 0x800);
    bench.setDa(1, 0x800);
    walk.stream = stream.record();
    // The walk's own stream against its own clock: a block lost without a word moves no level, but is a fault.
    if (!stalled && !stream.record().broken()) {
        const double rate = static_cast<double>(kWalkScanRate) / kWalkScans;
        if (const int64_t shortBy = walkBlocksShort(stream.arrivals(), stream.record().startSeconds, rate, kPollSeconds,
                                                    limits.blockRateTolPct / 100);
            shortBy > 0)
            walk.shortCount = Sentence(
                KX_TEXT("{short} fewer blocks than the scan clock allows during the D/A walk: {counted} counted in "
                        "{seconds} s at {rate} blocks/s: the driver lost blocks without saying so, or the scan clock is "
                        "off"),
                {{"short", std::to_string(shortBy)},
                 {"counted", std::to_string(stream.record().received + stream.record().lost)},
                 {"seconds", fixed(stream.arrivals().points().back().second - stream.record().startSeconds, 2)},
                 {"rate", fixed(rate, 0)}});
    }
    return walk;
}

} // namespace kx::check
