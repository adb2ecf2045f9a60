#pragma once
// What one run of the check found, as every report reads it: each step's
// outcome, measured values and the series its verdict was judged on, and the
// run's verdict.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/model/BoardIdentity.h"
#include "check/model/LimitsFile.h"
#include "check/model/Steps.h"
#include "check/model/Verdict.h"
#include "common/Sentence.h"

namespace kx::check {

// A measured value; where a limit judged it, the limits it had to lie
// within (either may be open). Its name ends in its unit ("noise_rms_codes").
struct Measurement {
    Measurement() = default;
    Measurement(std::string name_, double value_, std::optional<double> min_ = {}, std::optional<double> max_ = {})
        : name(std::move(name_)), value(value_), min(min_), max(max_)
    {
    }

    std::string name;
    double value = 0.0;
    std::optional<double> min;
    std::optional<double> max;

    bool within() const { return (!min || value >= *min) && (!max || value <= *max); }
};

// One level of the D/A walk as its verdict saw it: the code written, the
// block mean read on the D/A's channel and their difference. At the rails
// the A/D cannot show an error, so those levels are not judged by the band.
struct DaLevelPoint {
    int code = 0;
    double mean = 0.0;
    double error = 0.0;
    bool judged = true; // inside the A/D's range, against the error band
    bool failing = false;
};

// One pattern of the digital loopback: written to the output, read back.
struct DigitalPattern {
    int written = 0;
    int read = 0;
};

// A channel's codes where it holds one level, as the noise step measured
// them: counts[i] samples read firstCode + i * binCodes .. + binCodes - 1.
struct CodeHistogram {
    int channel = 0; // 1..4
    int firstCode = 0;
    int binCodes = 1;
    std::vector<int> counts;
    double mean = 0.0;
    double rms = 0.0;
    double pp = 0.0;
};

// A stretch of a counter's channel as sampled (volts, one a scan), with the
// TTL bands its levels were judged against and what was measured of it.
struct CounterTrace {
    std::vector<double> volts;
    double lowMinVolts = 0.0;
    double lowMaxVolts = 0.0;
    double highMinVolts = 0.0;
    double hz = 0.0;
    double highScans = 0.0;
    double lowScans = 0.0;
    double lowVolts = 0.0;
    double highVolts = 0.0;
};

// A poll that saw blocks arrive: the PC's time since the start and the
// blocks counted so far.
struct BlockArrival {
    double seconds = 0.0;
    double blocks = 0.0;
};

// What was wrong with one block of a run, as the block stream judged it.
enum class BlockFaultKind {
    LostInLap,      // the driver overwrote it before it was read
    LostByClock,    // due by the scan clock and never come
    Repeated,       // sample for sample the block before
    Undelivered,    // ADResult wrote none of it: the array still held its fill
    QueryBufFailed, // QueryBuf returned a negative count
};

// The block a fault hit: its number in the run, from 1 (ADResult's calls;
// for a block lost by the clock, the clock's count of blocks; for a failed
// QueryBuf, the blocks counted before it), and the PC's time.
struct BlockFault {
    BlockFaultKind kind = BlockFaultKind::LostInLap;
    int64_t block = 0;
    double seconds = 0.0; // since StartIntr
};

// The acquisition's block arrivals against the scan clock's rate and its band.
struct ArrivalSeries {
    std::vector<BlockArrival> arrivals;
    double expectedBlocksPerSecond = 0.0;
    double tolerancePct = 0.0;
    std::optional<double> fittedBlocksPerSecond;
    long lost = 0;
    // The acquisition's faulty blocks, in the order found, and those found
    // beyond what was kept of them.
    std::vector<BlockFault> faults;
    int64_t faultsNotKept = 0;
    double startSeconds = 0.0; // StartIntr, on the arrivals' clock
    // The D/A walk's faulty blocks, on the walk's own clock (its seconds
    // since its StartIntr), and those found beyond what was kept of them.
    std::vector<BlockFault> walkFaults;
    int64_t walkFaultsNotKept = 0;
};

// One channel's level means while a D/A it must not follow swings: the
// code of that D/A (or the walk's level, counted from 0, where both D/As
// walk), and the mean less the middle of the channel's levels, so that the
// limit on its spread is a band about zero.
struct IsolationPoint {
    int x = 0;
    double mean = 0.0; // the channel's block mean, codes
    double movement = 0.0;
    bool failing = false;
};

struct IsolationSeries {
    int channel = 0;  // 1..4
    int swingingDa = -1; // 0 or 1; -1 where both walk (channels 3 and 4, counters held low)
    std::vector<IsolationPoint> points;
    double allowedCodes = 0.0; // the spread the channel may show
};

// The series a step's verdict was judged on, kept for the figures that
// draw them; the machine reports hold only the step's values.
struct StepSeries {
    std::vector<DaLevelPoint> daLevels;
    double daLevelLimitCodes = 0.0;
    std::vector<DigitalPattern> patterns;
    std::vector<CodeHistogram> histograms;
    double noiseRmsMaxCodes = 0.0;
    double noisePpMaxCodes = 0.0;
    std::optional<CounterTrace> counterTrace;
    std::optional<ArrivalSeries> arrivals;
    std::vector<IsolationSeries> isolation;
};

// One step's result, as every report writes it.
struct StepResult {
    StepResult() = default;
    StepResult(Step step_, Outcome outcome_, Sentence summary_ = {})
        : step(step_), outcome(outcome_), summary(std::move(summary_))
    {
    }

    Step step = Step::Lookup;
    Outcome outcome = Outcome::Fail;
    Sentence summary;              // one line; for a skipped step, why and how to wire it
    std::vector<Sentence> details; // what failed, one line each
    std::vector<Measurement> measurements;
    StepSeries series;                // for the HTML page's figures only
    Suspect suspect = Suspect::Card;  // what a failure points at: the card, or the bench around it

    // The result points at the bench: `line` (the summary or one of the
    // details, the one that says why) ends in the advice to check the fixture.
    void pointAtBench(Sentence& line);

    const char* name() const { return stepName(step).name; }
    // The part of the run that measured it (see CheckReport::phases).
    const char* phase() const { return stepName(step).phase; }
    bool pass() const { return outcome == Outcome::Pass; }
};

// Wall time of one part of the run; several steps may share one part (the
// D/A walk gives da0, da1 and isolation).
struct PhaseTime {
    std::string name; // lookup, digital, walk, acquisition
    double seconds = 0.0;
};

// One card's run: what runCheck found, and what the reports add to it (the
// head, the board's identity, the limits it was judged by).
struct CheckReport {
    ReportHead head; // runCheck sets the card and its base, the program the rest
    RunStamp stamp;  // the program's
    BoardIdentity identity;
    LimitSet limits;
    std::vector<StepResult> steps;
    std::vector<PhaseTime> phases;
    double seconds = 0.0;    // the whole check
    bool requireAll = false; // a skipped step fails the run
    Sentence error;          // non-empty: the check could not run on (exit code 2)

    // The reports' head, the board's identity and the limits, for a run made
    // by runCheck: the card and its base stay the run's.
    void describe(ReportHead reportHead, BoardIdentity board, LimitSet judgedBy);
    // The functions not tested, as the verdict names them ("counter 1"):
    // in English for the machines, and as words for people.
    std::vector<std::string> notTested() const;
    std::vector<Text> notTestedWords() const;
    // What the bench wiring cannot show, whatever the steps say.
    static std::vector<std::string> notCovered();
    static std::vector<Text> notCoveredWords();
    // The steps not judged, as the verdict names them.
    std::vector<std::string> notJudged() const;
    std::vector<Text> notJudgedWords() const;
    // The steps that made the run fail: those that failed and, under
    // --require-all, those not run.
    std::vector<std::string> failedSteps() const;
    // The time of the part of the run that measured the step.
    double phaseSeconds(const StepResult& step) const;
    // The step's share of that time: the steps of one part share it equally,
    // so that the steps' times add up to the parts'.
    double stepSeconds(const StepResult& step) const;
    Verdict verdict() const;
    bool passed() const { return verdict() == Verdict::Pass; }
    int exitCode() const { return exitCodeOf(verdict()); } // 0 PASS, 1 FAIL, 2 ERROR
};

} // namespace kx::check
