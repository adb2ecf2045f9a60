#include "check/steps/AcquisitionStep.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "check/base/Format.h"
#include "check/model/CheckSettings.h"
#include "common/Volts.h"

namespace kx::check {
namespace {

double expectedBlockRate() { return static_cast<double>(kScanRate) / kScans; }

} // namespace

ArrivalLog AcquisitionRun::arrivalsByPc() const { return arrivals.lowerEnvelope(2 * pollSeconds); }

double BlockRateByPc::uncertainty() const
{
    if (!(rate > 0)) return 0.0;
    return std::max(high / rate - 1, 1 - low / rate);
}

std::optional<BlockRateByPc> AcquisitionRun::blockRateByPc() const
{
    const ArrivalLog envelope = arrivalsByPc();
    const std::optional<double> rate = envelope.rate();
    if (!rate) return std::nullopt;
    // A count seen at a poll may have risen up to a poll before it: that
    // much lateness more than the counts show.
    const double spread = arrivals.spreadAbout(envelope) + pollSeconds;
    const std::optional<std::pair<double, double>> bounds = arrivals.rateBounds(spread);
    if (!bounds) return std::nullopt;
    return BlockRateByPc{*rate, std::min(bounds->first, *rate), std::max(bounds->second, *rate)};
}

namespace {

// The time since the scan clock completed the block a rise counts up to.
double latenessOf(const CountRise& r, const AcquisitionRun& run)
{
    return r.seenAt - run.stream.startSeconds - static_cast<double>(r.count) / expectedBlockRate();
}

// The PC's time of the last poll's QueryBuf, since StartIntr.
double lastAskedSeconds(const AcquisitionRun& run)
{
    return run.lastAskedAt > 0 ? run.lastAskedAt - run.stream.startSeconds : run.seconds;
}

int64_t blocksCompletedBy(double seconds)
{
    const double blocks = seconds * expectedBlockRate();
    return blocks > 0 ? static_cast<int64_t>(std::floor(blocks + 1e-9)) : 0;
}

} // namespace

double measuredNoticeDelay(const AcquisitionRun& run)
{
    if (run.rises.size() < 3) return 0.0;
    double least = 1e300;
    for (const CountRise& r : run.rises) least = std::min(least, latenessOf(r, run));
    // A count is seen at the first poll after it rose: the poll's lag is not the driver's.
    return std::max(0.0, least - run.pollSeconds);
}

int64_t blocksDueNoticed(const AcquisitionRun& run)
{
    return blocksCompletedBy(lastAskedSeconds(run) - measuredNoticeDelay(run));
}

SilentCount countAgainstScanClock(const AcquisitionRun& run)
{
    SilentCount c;
    const double period = 1.0 / expectedBlockRate();
    // A poll that came late (a busy PC) leaves the time its count rose
    // unsure by more than the driver's own lateness varies: such a count is
    // compared past, from the one before it to the one after.
    std::vector<const CountRise*> sure;
    for (const CountRise& r : run.rises)
        if (r.seenAt - r.notYetAt <= 4 * run.pollSeconds) sure.push_back(&r);
    if (sure.empty()) return c;
    int64_t net = 0;     // block periods the count fell behind, less any it gained back
    int64_t highest = 0; // the most it fell behind, each period marked once
    double least = latenessOf(*sure.front(), run);
    double most = least;
    for (size_t i = 1; i < sure.size(); ++i) {
        const int64_t before = net;
        net += std::llround((latenessOf(*sure[i], run) - latenessOf(*sure[i - 1], run)) / period);
        // The block counted as sure[i - 1]->count is the scan clock's block count + before.
        for (int64_t k = std::max(highest, before) + 1; k <= net; ++k) {
            const int64_t block = sure[i - 1]->count + k;
            c.lostBetween.push_back({BlockFaultKind::LostByClock, block, static_cast<double>(block) * period});
        }
        highest = std::max(highest, net);
        const double own = latenessOf(*sure[i], run) - static_cast<double>(net) * period;
        least = std::min(least, own);
        most = std::max(most, own);
    }
    // Losses the count later made good were counts ahead of the clock, not blocks lost.
    c.lostBetween.resize(static_cast<size_t>(std::max<int64_t>(0, net)));
    c.lateSpread = most - least + run.pollSeconds;
    const int64_t accounted = run.rises.back().count + std::max<int64_t>(0, net);
    // As late as the driver ever counted a block, and a poll later, these
    // were due that long before the last poll.
    const int64_t surelyDue = blocksCompletedBy(lastAskedSeconds(run) - most - run.pollSeconds);
    c.lostAtEnd = std::max<int64_t>(0, surelyDue - accounted);
    c.pendingAtEnd = std::max<int64_t>(0, blocksDueNoticed(run) - std::max(accounted, surelyDue));
    c.pendingWindow = most + run.pollSeconds - measuredNoticeDelay(run);
    return c;
}

std::vector<Sentence> streamFaults(const AcquisitionRun& run, const CheckLimits& lim)
{
    std::vector<Sentence> faults = run.stream.faults;
    // Against what a complete stream has counted by the last poll: a late driver's blocks are late, not lost.
    const int64_t due = blocksDueNoticed(run);
    const int64_t seen = run.record.received() + run.record.lost();
    const ClockVerdict clock = clockVerdict(due, seen, lim.blockRateTolPct / 100);
    const std::string seconds = format("%.2f", run.seconds);
    if (seen == 0 && run.stream.taken == 0)
        // The calls that began the run may say why nothing came.
        faults.push_back(Sentence(KX_TEXT("no block arrived within {seconds} s of StartIntr, {results}"),
                                  {{"seconds", seconds}, {"results", run.stream.startResults}}));
    else if (!run.arrivals.rate())
        faults.push_back(
            Sentence(KX_TEXT("{count} blocks arrived in {seconds} s of the acquisition: too few to measure the block rate"),
                     {{"count", std::to_string(seen)}, {"seconds", seconds}}));
    const Sentence lateBy =
        due < run.record.expected()
            ? Sentence(KX_TEXT(" (counted {delay} s after the scan clock completed them)"),
                       {{"delay", format("%.2f", measuredNoticeDelay(run))}})
            : Sentence();
    const SilentCount silent = countAgainstScanClock(run);
    if (clock.missing > 0 && clock.missing >= silent.lost())
        faults.push_back(Sentence(KX_TEXT("{count} fewer blocks than the scan clock allows: {due} due by {seconds} "
                                          "s{late}, {counted} counted: the driver lost blocks without saying so"),
                                  {{"count", std::to_string(clock.missing)},
                                   {"due", std::to_string(due)},
                                   {"seconds", seconds},
                                   {"late", lateBy},
                                   {"counted", std::to_string(seen)}}));
    else if (silent.lostAtEnd > 0)
        faults.push_back(Sentence(KX_TEXT("{count} fewer blocks than the scan clock allows: {due} due by {seconds} s, "
                                          "as late as the driver ever counted a block ({delay} s after the scan clock "
                                          "completed it), {counted} counted: the driver lost blocks without saying so"),
                                  {{"count", std::to_string(silent.lost())},
                                   {"due", std::to_string(seen + silent.lost())},
                                   {"seconds", seconds},
                                   {"delay", format("%.2f", measuredNoticeDelay(run) + silent.lateSpread)},
                                   {"counted", std::to_string(seen)}}));
    else if (silent.lost() > 0)
        faults.push_back(Sentence(silent.lost() == 1
                                      ? KX_TEXT("{count} fewer blocks than the scan clock allows: by {seconds} s the "
                                                "count fell 1 block period behind the scan clock and stayed there, "
                                                "{counted} counted: the driver lost blocks without saying so")
                                      : KX_TEXT("{count} fewer blocks than the scan clock allows: by {seconds} s the "
                                                "count fell {count} block periods behind the scan clock and stayed "
                                                "there, {counted} counted: the driver lost blocks without saying so"),
                                  {{"count", std::to_string(silent.lost())},
                                   {"seconds", seconds},
                                   {"counted", std::to_string(seen)}}));
    if (clock.extra > 0)
        faults.push_back(Sentence(KX_TEXT("{count} more blocks than the scan clock allows: {due} due by {seconds} s, "
                                          "{counted} counted: the driver counted blocks twice or ran ahead of the "
                                          "clock"),
                                  {{"count", std::to_string(clock.extra)},
                                   {"due", std::to_string(due)},
                                   {"seconds", seconds},
                                   {"counted", std::to_string(seen)}}));
    return faults;
}

std::vector<BlockFault> blocksLostByClock(const AcquisitionRun& run, const CheckLimits& lim)
{
    const double rate = expectedBlockRate();
    const double tol = lim.blockRateTolPct / 100;
    // Where the count tells each lost block, those; else where the count
    // last fell as far behind the clock as the verdict's shortfall.
    const SilentCount silent = countAgainstScanClock(run);
    const int64_t counted = run.record.received() + run.record.lost();
    if (silent.lost() > 0 && silent.lost() >= clockVerdict(blocksDueNoticed(run), counted, tol).missing) {
        std::vector<BlockFault> lost = silent.lostBetween;
        const int64_t after = run.rises.back().count + static_cast<int64_t>(silent.lostBetween.size());
        for (int64_t k = 1; k <= silent.lostAtEnd; ++k)
            lost.push_back({BlockFaultKind::LostByClock, after + k, static_cast<double>(after + k) / rate});
        return lost;
    }
    const double t0 = run.stream.startSeconds;
    const double late = measuredNoticeDelay(run);
    const auto dueAt = [&](double t) {
        const double blocks = (t - t0 - late) * rate;
        return blocks > 0 ? static_cast<int64_t>(std::floor(blocks + 1e-9)) : int64_t{0};
    };
    // Stretches of a steady count: none from the start to the first arrival,
    // each arrival's to the poll before the next, the last one's to the end.
    struct Stretch {
        int64_t seen;
        int64_t firstDue;
        int64_t lastDue;
    };
    std::vector<Stretch> stretches;
    double from = t0;
    int64_t seen = 0;
    for (const auto& [blocks, seconds] : run.arrivals.points()) {
        stretches.push_back({seen, dueAt(from), std::max(dueAt(from), dueAt(seconds - run.pollSeconds))});
        from = seconds;
        seen = static_cast<int64_t>(blocks);
    }
    stretches.push_back({seen, dueAt(from), std::max(dueAt(from), blocksDueNoticed(run))});
    // For each block of shortfall, the block due when the count last fell
    // that far behind the clock: the verdict's count at the end keeps those.
    std::vector<int64_t> lastCrossing;
    int64_t current = 0;
    for (const Stretch& s : stretches) {
        for (int64_t due = s.firstDue; due <= s.lastDue; ++due) {
            const int64_t missing = clockVerdict(due, s.seen, tol).missing;
            if (due == s.firstDue) current = std::min(current, missing);
            for (int64_t level = current + 1; level <= missing; ++level) {
                if (lastCrossing.size() < static_cast<size_t>(level)) lastCrossing.resize(static_cast<size_t>(level));
                lastCrossing[static_cast<size_t>(level - 1)] = due - (missing - level);
            }
            current = std::max(current, missing);
        }
    }
    const int64_t missing = clockVerdict(run.record.expected(), run.record.received() + run.record.lost(), tol).missing;
    std::vector<BlockFault> lost;
    for (int64_t level = 1; level <= missing && level <= static_cast<int64_t>(lastCrossing.size()); ++level) {
        const int64_t block = lastCrossing[static_cast<size_t>(level - 1)];
        lost.push_back({BlockFaultKind::LostByClock, block, static_cast<double>(block) / rate});
    }
    return lost;
}

std::optional<Sentence> channelRotation(const AcquisitionRun& run, const CheckLimits& lim)
{
    enum Carries { Da0, Da1, Square, Other };
    const std::array<Carries, 4> expected{Da0, Da1, Square, Square};
    std::array<Carries, 4> seen{Other, Other, Other, Other};
    for (size_t c = 0; c < 4 && c < run.channels.size(); ++c) {
        const std::vector<int>& x = run.channels[c];
        if (x.empty()) return std::nullopt;
        SampleStats st;
        for (int v : x) st.add(v);
        const SquareWave w = analyseSquareWave(x);
        // A square wave first: its mean may well lie at a D/A's level.
        if (w.periods >= 2 && codeStepsVolts(w.swingCodes) >= kMinSwingVolts)
            seen[c] = Square;
        else if (std::fabs(st.mean() - run.da0) <= lim.daLevelErrorCodes)
            seen[c] = Da0;
        else if (std::fabs(st.mean() - run.da1) <= lim.daLevelErrorCodes)
            seen[c] = Da1;
    }
    for (size_t r = 1; r < 4; ++r) {
        bool match = true;
        for (size_t c = 0; c < 4; ++c) match = match && seen[c] == expected[(c + r) % 4];
        if (match)
            return Sentence(KX_TEXT("the channel order is rotated by {by}: channels 1, 2, 3 and 4 carry what belongs "
                                    "on channels {first}, {second}, {third} and {fourth} (the driver's block layout, "
                                    "or the bench wiring)"),
                            {{"by", std::to_string(r)},
                             {"first", std::to_string(r % 4 + 1)},
                             {"second", std::to_string((r + 1) % 4 + 1)},
                             {"third", std::to_string((r + 2) % 4 + 1)},
                             {"fourth", std::to_string((r + 3) % 4 + 1)}});
    }
    return std::nullopt;
}

StepResult notJudged(Step step)
{
    return StepResult{step, Outcome::NotJudged, kStreamBroken};
}

StepResult acquisitionStep(const AcquisitionRun& run, const std::vector<Sentence>& earlierFaults,
                           const CheckLimits& lim, bool analog)
{
    StepResult a{Step::Acquisition, Outcome::Pass};
    const auto failWith = [&a](const Sentence& line) {
        a.outcome = Outcome::Fail;
        a.details.push_back(line);
    };
    // The block stream first: what the driver handed over that is not fresh, whole data.
    for (const Sentence& f : earlierFaults) failWith(f);
    for (const Sentence& f : streamFaults(run, lim)) failWith(f);

    const double expectedRate = expectedBlockRate();
    const double tolPct = lim.blockRateTolPct;
    const long received = static_cast<long>(run.stream.received);
    // Lost: overwritten in the driver, or due by the scan clock (a measured
    // notice delay before the last poll) and never come, but for the block
    // allowed for timing; a late driver's blocks still to come are late.
    const int64_t dueNoticed = blocksDueNoticed(run);
    const int64_t counted = run.record.received() + run.record.lost();
    const SilentCount silent = countAgainstScanClock(run);
    const int64_t lostUnsaid =
        std::max(clockVerdict(dueNoticed, counted, lim.blockRateTolPct / 100).missing, silent.lost());
    const long lost = static_cast<long>(run.record.lost() + lostUnsaid);
    // Due by the end within the driver's own lateness, and not among the lost: not yet counted.
    const int64_t pendingBlocks =
        std::min(silent.pendingAtEnd, std::max<int64_t>(0, dueNoticed - counted - lostUnsaid));
    const long lateBlocks = static_cast<long>(std::max<int64_t>(0, run.record.expected() - std::max(dueNoticed, counted)));
    const std::optional<double> rate = run.arrivalsByPc().rate();
    ArrivalSeries& series = a.series.arrivals.emplace();
    for (const auto& [blocks, seconds] : run.arrivals.points()) series.arrivals.push_back({seconds, blocks});
    series.expectedBlocksPerSecond = expectedRate;
    series.tolerancePct = tolPct;
    series.fittedBlocksPerSecond = rate;
    series.lost = lost;
    series.startSeconds = run.stream.startSeconds;
    series.faults = run.stream.blockFaults;
    series.faultsNotKept = run.stream.blockFaultsNotKept;
    for (const BlockFault& f : blocksLostByClock(run, lim)) {
        if (series.faults.size() < kMaxBlockFaults)
            series.faults.push_back(f);
        else
            ++series.faultsNotKept;
    }
    const std::string seconds = format("%.3f", run.seconds);
    Sentence rateSummary;
    if (!rate) {
        rateSummary = Sentence(KX_TEXT("{received} blocks in {seconds} s: too few arrivals to measure the block rate"),
                               {{"received", std::to_string(received)}, {"seconds", seconds}});
    } else {
        const double ratio = *rate / expectedRate;
        a.measurements.push_back({"blocks_per_second", *rate});
        a.measurements.push_back({"rate_ratio", ratio, 1 - tolPct / 100, 1 + tolPct / 100});
        rateSummary = Sentence(KX_TEXT("{received} blocks in {seconds} s: {rate} blocks/s, expected {expected} "
                                       "({ratio}x, tolerance +/-{tolerance} %), {lost} lost"),
                               {{"received", std::to_string(received)},
                                {"seconds", seconds},
                                {"rate", format("%.4f", *rate)},
                                {"expected", format("%.4f", expectedRate)},
                                {"ratio", format("%.4f", ratio)},
                                {"tolerance", format("%.3f", tolPct)},
                                {"lost", std::to_string(lost)}});
        if (std::fabs(ratio - 1) * 100 > tolPct)
            failWith(Sentence(KX_TEXT("{rate} blocks/s is {ratio}x the {expected} the scan clock asks for (tolerance "
                                      "+/-{tolerance} %): blocks are missing or the scan clock is off"),
                              {{"rate", format("%.4f", *rate)},
                               {"ratio", format("%.4f", ratio)},
                               {"expected", format("%.4f", expectedRate)},
                               {"tolerance", format("%.3f", tolPct)}}));
    }
    if (analog && run.badLayout > 0)
        failWith(Sentence(KX_TEXT("{count} blocks without DA0={da0} on channel 1 and DA1={da1} on channel 2"),
                          {{"count", std::to_string(run.badLayout)}, {"da0", hex3(run.da0)}, {"da1", hex3(run.da1)}}));
    // The run record: what the scan clock owed against what came, and the
    // worst wait, so that a gap shows even where the rate came out right.
    const RunRecord& record = run.record;
    a.measurements.push_back({"expected_blocks", static_cast<double>(record.expected())});
    a.measurements.push_back({"blocks", static_cast<double>(record.received())});
    a.measurements.push_back({"lost", static_cast<double>(lost), {}, 0.0});
    a.measurements.push_back(
        {"largest_waiting_blocks", static_cast<double>(record.largestWaiting()), {}, double(kBufs)});
    a.measurements.push_back({"longest_interval_seconds", record.longestInterval()});
    a.measurements.push_back(
        {"stream_faults", static_cast<double>(earlierFaults.size() + run.stream.faults.size()), {}, 0.0});
    const Sentence late =
        lateBlocks > 0 ? Sentence(KX_TEXT(", {count} late (counted {delay} s after the scan clock completed them)"),
                                  {{"count", std::to_string(lateBlocks)},
                                   {"delay", format("%.2f", measuredNoticeDelay(run))}})
                       : Sentence();
    const Sentence pending =
        pendingBlocks > 0
            ? Sentence(KX_TEXT(", {count} due in the last {window} s not yet counted (late or lost: the driver's counts "
                               "vary in lateness by {spread} s)"),
                       {{"count", std::to_string(pendingBlocks)},
                        {"window", format("%.3f", silent.pendingWindow)},
                        {"spread", format("%.3f", silent.lateSpread)}})
            : Sentence();
    a.summary = Sentence(KX_TEXT("{rate}; run record: {expected} expected, {received} received, {lost} lost{late}"
                                 "{pending}, at most {waiting} waiting, longest interval {interval} s"),
                         {{"rate", rateSummary},
                          {"expected", std::to_string(record.expected())},
                          {"received", std::to_string(record.received())},
                          {"lost", std::to_string(lost)},
                          {"late", late},
                          {"pending", pending},
                          {"waiting", std::to_string(record.largestWaiting())},
                          {"interval", format("%.3f", record.longestInterval())}});
    return a;
}

} // namespace kx::check
