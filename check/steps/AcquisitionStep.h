#pragma once
// Step acquisition: the program's own acquisition (10 buffers of 200 scans
// of 4 channels at 1000 scans/s) for the set duration, judged from what its
// collection kept: first the block stream, of this run and of the D/A walk
// before it, then the block rate against the scan clock and the channel
// order. The steps measured on a broken stream are not judged.
#include <optional>
#include <string>
#include <vector>

#include "check/model/CheckReport.h"
#include "check/model/Limits.h"
#include "check/steps/BlockStream.h"
#include "check/steps/Measure.h"
#include "common/RunRecord.h"
#include "common/Sentence.h"
#include "common/Text.h"

namespace kx::check {

// What a step measured on a broken block stream says instead of a verdict.
inline constexpr Text kStreamBroken = KX_TEXT("not judged: the block stream is broken (see acquisition)");

// The block rate by the PC's clock: the fit to the arrivals' lower
// envelope, and the bounds it lies within however the counts' lateness
// varied within what was seen of it (and a poll's lag more).
struct BlockRateByPc {
    double rate = 0; // blocks per second
    double low = 0;
    double high = 0;
    // The larger distance of a bound from the rate, as a share of it.
    double uncertainty() const;
    // Whether the rate `asked` lies within the bounds: the PC's clock cannot tell the scan clock from it.
    bool allows(double asked) const { return asked >= low && asked <= high; }
};

// A rise of the driver's count (QueryBuf's blocks, received and overwritten
// alike, since StartIntr), as the polls saw it: the count rose after the
// QueryBuf at `notYetAt` and by the one at `seenAt` (the PC's times).
struct CountRise {
    int64_t count = 0;
    double seenAt = 0;
    double notYetAt = 0;
};

// What the acquisition's collection kept.
struct AcquisitionRun {
    double seconds = 0;           // from StartIntr to the last poll
    StreamRecord stream;
    ArrivalLog arrivals;          // blocks counted against the PC's clock, at the poll that saw them
    std::vector<CountRise> rises; // the same counts, each at the QueryBuf that saw it and the one before
    double lastAskedAt = 0;       // the PC's time of the last QueryBuf
    double pollSeconds = 0.005;   // how often the driver was asked
    RunRecord record;             // and against the scan clock
    long badLayout = 0;           // blocks without the D/A levels on channels 1 and 2
    int da0 = 0x400;              // the levels the D/As held
    int da1 = 0xC00;
    // The longest unbroken run of blocks, per channel.
    std::vector<std::vector<int>> channels;

    // The arrivals a busy PC's late polls cannot bend (their lower envelope).
    ArrivalLog arrivalsByPc() const;
    // nullopt with too few arrivals to fit.
    std::optional<BlockRateByPc> blockRateByPc() const;
};

// What broke the block stream of this run: the driver's calls as judged
// when made, and the blocks counted against the scan clock.
std::vector<Sentence> streamFaults(const AcquisitionRun& run, const CheckLimits& limits);

// How late the driver counts its blocks: the least, over the run's counts,
// of the time since the scan clock completed the block counted last, less a
// poll's lag (0 without three counts). A late but complete stream is late by this much,
// not short of blocks; a block lost before the first count cannot be told
// from a delay of one block period more.
double measuredNoticeDelay(const AcquisitionRun& run);

// The blocks the scan clock had completed the measured notice delay before
// the last poll: what a complete stream has counted by then.
int64_t blocksDueNoticed(const AcquisitionRun& run);

// The count of a stream against its scan clock, exactly: each block lost
// without a word leaves every later count a whole block period later than
// the one before it, however near the end; a notice delay that varies by
// less than half a block period, or a scan clock a little off, loses none
// however long the run.
struct SilentCount {
    // Lost between the first count and the last: the block numbers by the
    // scan clock (from 1), and when each was due (seconds since StartIntr).
    std::vector<BlockFault> lostBetween;
    // Due so long before the last poll that, as late as the driver ever
    // counted, it would have counted them; never counted.
    int64_t lostAtEnd = 0;
    // Due by the last poll at the measured notice delay but within the
    // driver's own variation of it: not yet counted, neither lost nor late.
    int64_t pendingAtEnd = 0;
    // How much the driver's lateness varied (seconds), the poll's lag included.
    double lateSpread = 0;
    // The last stretch of the run (seconds) whose blocks may still be
    // counted, as late as the driver counts: those pendingAtEnd were due in it.
    double pendingWindow = 0;
    int64_t lost() const { return static_cast<int64_t>(lostBetween.size()) + lostAtEnd; }
};
SilentCount countAgainstScanClock(const AcquisitionRun& run);

// The blocks the scan clock says were due and never came, as many as
// streamFaults counts, each where the count last fell that far behind the
// clock: its number by the clock, and the time it was due (since StartIntr).
std::vector<BlockFault> blocksLostByClock(const AcquisitionRun& run, const CheckLimits& limits);

// What the steps say when the channel order is rotated.
inline constexpr Text kChannelsRotated = KX_TEXT("not judged: the channel order is rotated (see acquisition)");

// The channel order rotated by one, two or three, named ("the channel order
// is rotated by 1: ..."), where each channel carries what another should: a
// D/A's level, or a square wave.
std::optional<Sentence> channelRotation(const AcquisitionRun& run, const CheckLimits& limits);

// The step itself. `earlierFaults`: the driver's faults before this run
// (the D/A walk's block stream), named first.
StepResult acquisitionStep(const AcquisitionRun& run, const std::vector<Sentence>& earlierFaults,
                           const CheckLimits& limits, bool analog);

// `step` as measured on a broken stream: no verdict of its own.
StepResult notJudged(Step step);

} // namespace kx::check
