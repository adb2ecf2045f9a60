#pragma once
// The reports a test station reads: a JSON file and a JUnit XML file of one
// card run, with the board's identity, the limits it was judged by, each
// step's measured values against their limits and the time they took.
#include <optional>
#include <string>
#include <vector>

#include "check/BoardIdentity.h"
#include "check/CardCheck.h"
#include "check/LimitsFile.h"

namespace kx::check {

// NotJudged: measured on a broken block stream (the acquisition step says why).
enum class StepVerdict { Pass, Fail, Skipped, NotJudged };

// A step's result as every report writes it: PASS, FAIL, SKIP, NOT JUDGED.
const char* verdictText(StepVerdict v);

// One measured value and the limits it must lie within (either may be
// open); its name ends in its unit ("noise_rms_codes").
struct Measurement {
    std::string name;
    double value = 0;
    std::optional<double> min;
    std::optional<double> max;

    bool within() const { return (!min || value >= *min) && (!max || value <= *max); }
};

struct StepRecord {
    std::string name;
    StepVerdict verdict = StepVerdict::Pass;
    std::string summary;               // one line
    std::vector<std::string> failures; // what failed, one line each
    std::vector<Measurement> values;
    std::string skipReason; // of a skipped step
    double seconds = 0;     // its share of its part's time
    std::string phase;      // the part of the run that measured it
    double phaseSeconds = 0; // that part's time
    StepSeries series;       // for the HTML page's figures only
};

struct CardRunRecord {
    ReportHead head;
    BoardIdentity identity;
    LimitSet limits;
    std::vector<StepRecord> steps;
    std::string error; // non-empty: the check could not run
    std::vector<PhaseTime> phases;
    double totalSeconds = 0;
    bool skipsFail = false; // --require-all: a skipped step fails the run

    // "PASS", "FAIL" or "ERROR".
    std::string verdict() const;
    // The steps that made the run fail.
    std::vector<std::string> failedSteps() const;
    // The functions of the skipped steps, as the verdict names them.
    std::vector<std::string> notTested() const;
};

// The record of a check's run for the reports. Steps that were measured in
// one part of the run (the D/A walk gives da0, da1 and isolation) share its
// time equally in `seconds`, so that the cases of a JUnit suite add up to its
// time; the JSON gives each step its part's whole time, as --json does.
CardRunRecord cardRunRecord(const CheckReport& report, ReportHead head, BoardIdentity identity, LimitSet limits);

// The head of the text report: program, backend, card, host and time; the
// board's identity; the limits, with their file and SHA-256.
std::string reportHeadText(const CardRunRecord& run);

// One JSON object, a line of its own: the members --json prints, and the
// head, the identity, the limits, each figure against its limits ("values")
// and each step's time.
std::string jsonFileReport(const CardRunRecord& run);

// One <testsuites> holding one <testsuite> for the card run and a
// <testcase> per step; a skipped step is <skipped/>, or a <failure> when
// skips fail the run; a step not judged is an <error>; a run that could not be made is one erroring case.
std::string junitReport(const CardRunRecord& run);

} // namespace kx::check
