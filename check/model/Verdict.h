#pragma once
// The run's verdict from its steps' results, the one rule every report and
// the exit code follow: a failed step fails the run; otherwise a step not
// judged leaves the card unjudged (ERROR), as does a driver that could not
// be used at all; under --require-all a skipped step fails the run.
#include <span>

#include "common/Text.h"

namespace kx::check {

// A step's result. NotJudged: measured on a block stream the driver broke,
// so no verdict of its own (the acquisition step names the fault).
enum class Outcome { Pass, Fail, Skip, NotJudged };

// "PASS", "FAIL", "SKIP", "NOT JUDGED": a step's result in every report.
const char* outcomeWord(Outcome o);
// The same for people, in the report's language: "合格" for PASS. The word
// above stays in the machine reports, the store and the results log.
Text outcomeText(Outcome o);

// Whom a step's result points at. Bench: what was seen is as likely the
// fixture's as the card's (no loopback plug, a channel that carries no
// signal at all, swapped or shorted channels), so a station checks the
// fixture and tests the card again rather than sending it to repair. Every
// other result, a pass included, is the card's.
enum class Suspect { Card, Bench };

// "card", "bench": a step's suspect in the machine reports.
const char* suspectWord(Suspect s);

// The words a result that points at the bench ends with.
inline constexpr const char* kBenchAdvice = "check the fixture, then test the card again";

enum class Verdict { Pass, Fail, Error };

// Whether a step fails the run only for not having run: skipped under
// --require-all (a production line wants every step).
constexpr bool failsForSkip(Outcome step, bool requireAll) { return requireAll && step == Outcome::Skip; }

// Whether a step's result fails the run: it failed, or it fails for its skip.
constexpr bool failsTheRun(Outcome step, bool requireAll)
{
    return step == Outcome::Fail || failsForSkip(step, requireAll);
}

// A failed step fails the run before a step not judged leaves it unjudged,
// and that before a skip fails it.
Verdict runVerdict(std::span<const Outcome> steps, bool requireAll, bool driverError);

// "PASS", "FAIL", "ERROR".
const char* verdictWord(Verdict v);
// The same for people, in the report's language: "错误" for ERROR.
Text verdictText(Verdict v);

// 0, 1, 2.
int exitCodeOf(Verdict v);

} // namespace kx::check
