#pragma once
// The run's verdict from its steps' results, the one rule every report and
// the exit code follow: a failed step fails the run; otherwise a step not
// judged leaves the card unjudged (ERROR), as does a driver that could not
// be used at all; under --require-all a skipped step fails the run.
#include <span>

namespace kx::check {

// A step's result. NotJudged: measured on a block stream the driver broke,
// so no verdict of its own (the acquisition step names the fault).
enum class Outcome { Pass, Fail, Skip, NotJudged };

// "PASS", "FAIL", "SKIP", "NOT JUDGED": a step's result in every report.
const char* outcomeWord(Outcome o);

enum class Verdict { Pass, Fail, Error };

Verdict runVerdict(std::span<const Outcome> steps, bool requireAll, bool driverError);

// "PASS", "FAIL", "ERROR".
const char* verdictWord(Verdict v);

// 0, 1, 2.
int exitCodeOf(Verdict v);

} // namespace kx::check
