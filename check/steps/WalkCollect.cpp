#include "check/steps/WalkCollect.h"

#include <algorithm>
#include <optional>
#include <string>

#include "check/base/Format.h"
#include "check/model/CheckSettings.h"

namespace kx::check {

WalkRun collectWalk(const CardBench& bench, const CheckLimits& limits, bool initialised, bool countersWired)
{
    if (countersWired) bench.holdCountersLow();
    card::StartArgs args = kProgramStart;
    args.scanRate = kWalkScanRate;
    args.scans = kWalkScans;
    const double blockSeconds = static_cast<double>(args.scans) / args.scanRate;
    const double timeout = 4 * blockSeconds + 0.5;
    const std::vector<WalkLevel> plan = walkPlan();
    WalkRun walk;
    BlockStream stream(bench.acq, bench.pacer, "the D/A walk");
    bool stalled = !initialised || !stream.start(args);
    int lowBitBlocks = 1;
    int levelBlocks = 1;
    for (size_t i = 0; i < plan.size() && !stalled; ++i) {
        bench.report("walk", static_cast<double>(i), static_cast<double>(plan.size()));
        WalkLevel level = plan[i];
        bench.setDa(0, level.code0);
        bench.setDa(1, level.code1);
        // What was drained after the write holds what was converted before
        // it; the next block may still have been in progress at the write.
        // Only the blocks after those are this level's, however late each
        // call of the driver returns.
        stream.discardWaiting();
        const std::string where = format("at D/A level %zu of %zu", i + 1, plan.size());
        if (!stream.next(timeout, kPollSeconds, where)) {
            stalled = true;
            break;
        }
        // The levels of bits 0 and 1 get more blocks when the noise would hide
        // a step of one or two codes, and every level when it would hide its error.
        int blocks = resolvesLowBits(level) ? std::max(lowBitBlocks, levelBlocks) : levelBlocks;
        for (int k = 0; k < blocks; ++k) {
            const std::optional<Block> b = stream.next(timeout, kPollSeconds, where);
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
        walk.levels.push_back(level);
        // A broken stream holds no level worth walking on for.
        if (stream.record().broken()) break;
    }
    stream.stop();
    bench.setDa(0, 0x800);
    bench.setDa(1, 0x800);
    walk.stream = stream.record();
    return walk;
}

} // namespace kx::check
