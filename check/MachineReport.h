#pragma once
// The reports a test station reads: a JSON file and a JUnit XML file of one
// card run, with the board's identity, the limits it was judged by, each
// step's measured values against their limits and the time they took.
#include <optional>
#include <string>
#include <vector>

#include "check/BoardIdentity.h"
#include "check/LimitsFile.h"

namespace kx::check {

enum class StepVerdict { Pass, Fail, Skipped };

// One measured value and the limits it must lie within (either may be open).
struct Measurement {
    std::string name;
    double value = 0;
    std::optional<double> min;
    std::optional<double> max;
    std::string unit;

    bool within() const { return (!min || value >= *min) && (!max || value <= *max); }
};

struct StepRecord {
    std::string name;
    StepVerdict verdict = StepVerdict::Pass;
    std::string summary;               // one line
    std::vector<std::string> failures; // what failed, one line each
    std::vector<Measurement> values;
    std::string skipReason;            // of a skipped step
    double seconds = 0;
};

struct CardRunRecord {
    ReportHead head;
    BoardIdentity identity;
    LimitSet limits;
    std::vector<StepRecord> steps;
    std::string error; // non-empty: the check could not run
    double totalSeconds = 0;

    // "PASS", "FAIL" or "ERROR".
    std::string verdict() const;
    std::vector<std::string> failedSteps() const;
};

// One JSON object, a line of its own.
std::string jsonFileReport(const CardRunRecord& run);

// One <testsuites> holding one <testsuite> for the card run and a
// <testcase> per step; a run that could not be made is one erroring case.
std::string junitReport(const CardRunRecord& run);

// Text for XML character data and attribute values: the five special
// characters escaped, and characters XML 1.0 cannot carry replaced by '?'.
std::string xmlEscape(const std::string& text);

// A JSON string literal, quotes included.
std::string jsonString(const std::string& text);

// A JSON number, or null for a value that is not finite.
std::string jsonNumber(double value);

} // namespace kx::check
