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

double measuredNoticeDelay(const AcquisitionRun& run)
{
    const std::vector<std::pair<double, double>>& points = run.arrivals.points();
    if (points.size() < 3) return 0.0;
    const double period = 1.0 / expectedBlockRate();
    double least = 1e300;
    for (const auto& [blocks, seconds] : points)
        least = std::min(least, (seconds - run.stream.startSeconds) - blocks * period);
    // A count is seen at the first poll after it rose: the poll's lag is not the driver's.
    return std::max(0.0, least - run.pollSeconds);
}

int64_t blocksDueNoticed(const AcquisitionRun& run)
{
    const double blocks = (run.seconds - measuredNoticeDelay(run)) * expectedBlockRate();
    return blocks > 0 ? static_cast<int64_t>(std::floor(blocks + 1e-9)) : 0;
}

std::vector<std::string> streamFaults(const AcquisitionRun& run, const CheckLimits& lim)
{
    std::vector<std::string> faults = run.stream.faults;
    // Against what a complete stream has counted by the last poll: a late driver's blocks are late, not lost.
    const int64_t due = blocksDueNoticed(run);
    const int64_t seen = run.record.received() + run.record.lost();
    const ClockVerdict clock = clockVerdict(due, seen, lim.blockRateTolPct / 100);
    if (seen == 0 && run.stream.taken == 0)
        // The calls that began the run may say why nothing came.
        faults.push_back(format("no block arrived within %.2f s of StartIntr, %s", run.seconds,
                                run.stream.startResults.c_str()));
    else if (!run.arrivals.rate())
        faults.push_back(format("%lld blocks arrived in %.2f s of the acquisition: too few to measure the block rate",
                                static_cast<long long>(seen), run.seconds));
    const double late = measuredNoticeDelay(run);
    const std::string lateBy =
        due < run.record.expected() ? format(" (counted %.2f s after the scan clock completed them)", late) : "";
    if (clock.missing > 0)
        faults.push_back(format("%lld fewer blocks than the scan clock allows: %lld due by %.2f s%s, %lld counted: the "
                                "driver lost blocks without saying so",
                                static_cast<long long>(clock.missing), static_cast<long long>(due), run.seconds,
                                lateBy.c_str(), static_cast<long long>(seen)));
    if (const int64_t dropped = blocksDroppedSilently(run); clock.missing == 0 && dropped > 0)
        faults.push_back(format("%lld fewer blocks than the scan clock allows: by %.2f s the count fell %lld block "
                                "period%s behind the scan clock and stayed there, %lld counted: the driver lost blocks "
                                "without saying so",
                                static_cast<long long>(dropped), run.seconds, static_cast<long long>(dropped),
                                dropped == 1 ? "" : "s", static_cast<long long>(seen)));
    if (clock.extra > 0)
        faults.push_back(format("%lld more blocks than the scan clock allows: %lld due by %.2f s, %lld counted: the "
                                "driver counted blocks twice or ran ahead of the clock",
                                static_cast<long long>(clock.extra), static_cast<long long>(due), run.seconds,
                                static_cast<long long>(seen)));
    return faults;
}

int64_t blocksDroppedSilently(const AcquisitionRun& run)
{
    const std::vector<std::pair<double, double>>& points = run.arrivals.points();
    if (points.size() < 3) return 0;
    const double period = 1.0 / expectedBlockRate();
    const auto lateness = [&](const std::pair<double, double>& p) {
        return (p.second - run.stream.startSeconds) - p.first * period;
    };
    double least = lateness(points.front());
    for (const auto& p : points) least = std::min(least, lateness(p));
    double lastLeast = lateness(points.back());
    for (size_t i = points.size() - 3; i < points.size(); ++i) lastLeast = std::min(lastLeast, lateness(points[i]));
    return static_cast<int64_t>(std::floor((lastLeast - least) / period + 1e-9));
}

std::vector<BlockFault> blocksLostByClock(const AcquisitionRun& run, const CheckLimits& lim)
{
    const double rate = expectedBlockRate();
    const double tol = lim.blockRateTolPct / 100;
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

std::optional<std::string> channelRotation(const AcquisitionRun& run, const CheckLimits& lim)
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
            return format("the channel order is rotated by %zu: channels 1, 2, 3 and 4 carry what belongs on channels "
                          "%zu, %zu, %zu and %zu (the driver's block layout, or the bench wiring)",
                          r, r % 4 + 1, (r + 1) % 4 + 1, (r + 2) % 4 + 1, (r + 3) % 4 + 1);
    }
    return std::nullopt;
}

StepResult notJudged(Step step)
{
    return StepResult{step, Outcome::NotJudged, kStreamBroken};
}

StepResult acquisitionStep(const AcquisitionRun& run, const std::vector<std::string>& earlierFaults,
                           const CheckLimits& lim, bool analog)
{
    StepResult a{Step::Acquisition, Outcome::Pass};
    const auto failWith = [&a](const std::string& line) {
        a.outcome = Outcome::Fail;
        a.details.push_back(line);
    };
    // The block stream first: what the driver handed over that is not fresh, whole data.
    for (const std::string& f : earlierFaults) failWith(f);
    for (const std::string& f : streamFaults(run, lim)) failWith(f);

    const double expectedRate = expectedBlockRate();
    const double tolPct = lim.blockRateTolPct;
    const long received = static_cast<long>(run.stream.received);
    // Lost: overwritten in the driver, or due by the scan clock (a measured
    // notice delay before the last poll) and never come, but for the block
    // allowed for timing; a late driver's blocks still to come are late.
    const int64_t dueNoticed = blocksDueNoticed(run);
    const int64_t counted = run.record.received() + run.record.lost();
    const long lost = static_cast<long>(
        run.record.lost() +
        std::max(clockVerdict(dueNoticed, counted, lim.blockRateTolPct / 100).missing, blocksDroppedSilently(run)));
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
    if (!rate) {
        a.summary = format("%ld blocks in %.3f s: too few arrivals to measure the block rate", received, run.seconds);
    } else {
        const double ratio = *rate / expectedRate;
        a.measurements.push_back({"blocks_per_second", *rate});
        a.measurements.push_back({"rate_ratio", ratio, 1 - tolPct / 100, 1 + tolPct / 100});
        a.summary = format("%ld blocks in %.3f s: %.4f blocks/s, expected %.4f (%.4fx, tolerance +/-%.3f %%), %ld lost",
                           received, run.seconds, *rate, expectedRate, ratio, tolPct, lost);
        if (std::fabs(ratio - 1) * 100 > tolPct)
            failWith(format("%.4f blocks/s is %.4fx the %.4f the scan clock asks for (tolerance +/-%.3f %%): "
                            "blocks are missing or the scan clock is off",
                            *rate, ratio, expectedRate, tolPct));
    }
    if (analog && run.badLayout > 0)
        failWith(format("%ld blocks without DA0=%s on channel 1 and DA1=%s on channel 2", run.badLayout,
                        hex3(run.da0).c_str(), hex3(run.da1).c_str()));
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
    std::string summary = a.summary.english();
    summary += format("; run record: %lld expected, %lld received, %ld lost", static_cast<long long>(record.expected()),
                        static_cast<long long>(record.received()), lost);
    if (lateBlocks > 0)
        summary += format(", %ld late (counted %.2f s after the scan clock completed them)", lateBlocks,
                            measuredNoticeDelay(run));
    summary += format(", at most %d waiting, longest interval %.3f s", record.largestWaiting(), record.longestInterval());
    a.summary = summary;
    return a;
}

} // namespace kx::check
