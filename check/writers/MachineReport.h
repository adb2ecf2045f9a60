#pragma once
// The reports a test station reads: a JSON file and a JUnit XML file of one
// card run, with the board's identity, the limits it was judged by, each
// step's measured values against their limits and the time they took.
#include <string>

#include "check/model/CheckReport.h"
#include "common/Language.h"

namespace kx::check {

// One JSON object, a line of its own: the members --json prints, and the
// head, the identity, the limits, each measurement against its limits ("values")
// and each step's time: the whole time of the part of the run that measured
// it, as --json gives it; and what a results store keeps of the run
// besides: its uuid, its end, its exit code, --require-all, the maker's
// libraries with their SHA-256 and the station configuration's.
std::string jsonFileReport(const CheckReport& run);

// One <testsuites> holding one <testsuite> for the card run and a
// <testcase> per step; a skipped step is <skipped/>, or a <failure> when
// skips fail the run; a step not judged is an <error>; a run that could not be made is one erroring case.
// The steps of one part of the run share its time, so that the cases add up
// to the suite's time. Its messages and their bodies are for people, in the
// language of the run; its names, types and properties stay the machine's.
std::string junitReport(const CheckReport& run, Language language);

} // namespace kx::check
