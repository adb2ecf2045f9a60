#include "check/steps/AcquisitionCollect.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "check/model/CheckSettings.h"

namespace kx::check {

AcquisitionRun collectAcquisition(const CardBench& bench, const AcquisitionPlan& plan)
{
    Pacer& pacer = bench.pacer;
    AcquisitionRun run;
    run.pollSeconds = kPollSeconds;
    // Distinct levels on the two D/A outputs show the channel order of a block:
    // a channel out of place reads the other D/A's level, 2048 codes away, or a
    // counter's. A block is judged against what the walk read at those codes,
    // within a quarter of that distance, so that an error of the converters
    // or a channel's pick-up, which their own steps judge, is not taken for
    // a block's channels out of order.
    const double layoutTolerance = std::abs(run.da1 - run.da0) / 4.0;
    std::array<double, 2> layoutLevel{static_cast<double>(run.da0), static_cast<double>(run.da1)};
    if (plan.analog) {
        static const std::vector<WalkLevel> kNoLevels;
        const std::vector<WalkLevel>& walked = plan.walkLevels ? *plan.walkLevels : kNoLevels;
        bench.setDa(0, run.da0);
        bench.setDa(1, run.da1);
        for (int da = 0; da < 2; ++da)
            if (const std::optional<double> read = walkReading(walked, da, da == 0 ? run.da0 : run.da1))
                layoutLevel[static_cast<size_t>(da)] = *read;
    }
    // Two frequencies, so that swapped counter channels show as such.
    if (plan.counter) {
        bench.squareWave(1, plan.divisor1);
        bench.squareWave(2, plan.divisor2);
    }
    run.channels.assign(kChans, {});
    std::vector<std::vector<int>> current(kChans);
    auto closeRun = [&] {
        if (current[0].size() > run.channels[0].size()) run.channels = current;
        for (auto& c : current) c.clear();
    };
    BlockStream stream(bench.acq, pacer, KX_TEXT("the acquisition"), plan.initialResult);
    const double t0 = pacer.now();
    stream.start(kProgramStart);
    run.record.start(t0, kScanRate, kScans, kBufs);
    double last = t0;
    double askedBefore = t0;
    int64_t counted = 0;
    while (last - t0 < plan.durationSeconds) {
        pacer.sleep(kPollSeconds);
        bool gap = false;
        // The drain's QueryBuf comes first: its time is the count's, not that of the ADResult calls after it.
        const double askedAt = pacer.now();
        const std::vector<Block> blocks = stream.drain(&gap);
        last = pacer.now();
        run.record.tick(last, stream.lastWaiting());
        const int64_t nowCounted = stream.record().received + stream.record().lost;
        if (gap) closeRun();
        for (const Block& b : blocks) {
            const auto off = [&](int ch) {
                return !plan.adFaulty[static_cast<size_t>(ch)] &&
                       std::fabs(channelMean(b, ch, kChans, kScans) - layoutLevel[static_cast<size_t>(ch)]) >
                           layoutTolerance;
            };
            if (plan.analog && (off(0) || off(1))) ++run.badLayout;
            for (int c = 0; c < kChans; ++c)
                for (int sc = 0; sc < kScans; ++sc)
                    current[static_cast<size_t>(c)].push_back(b[static_cast<size_t>(1 + kChans * sc + c)]);
        }
        if (nowCounted > counted) {
            run.arrivals.add(static_cast<double>(nowCounted), last);
            run.rises.push_back({nowCounted, askedAt, askedBefore});
        }
        counted = nowCounted;
        askedBefore = askedAt;
        run.lastAskedAt = askedAt;
        bench.report("acquisition", std::min(last - t0, plan.durationSeconds), plan.durationSeconds);
    }
    closeRun();
    stream.stop();
    if (plan.analog) {
        bench.setDa(0, 0x800);
        bench.setDa(1, 0x800);
    }
    run.seconds = last - t0;
    run.stream = stream.record();
    return run;
}

} // namespace kx::check
