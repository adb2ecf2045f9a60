/*
 * Reduces the steps' outcomes to one verdict and maps outcomes, suspects and verdicts to words,
 * texts and exit codes. In each switch the worst value breaks out to the final return, so a value
 * outside the enum reads as FAIL, ERROR or 2 and never as a pass.
 */
#include "check/model/Verdict.h"

#include <algorithm>

namespace kx::check {

Verdict runVerdict(std::span<const Outcome> steps, bool requireAll, bool driverError)
{
    const auto any = [&steps](Outcome o) { return std::find(steps.begin(), steps.end(), o) != steps.end(); };
    // The order of these tests is the rule: a driver error outranks even a failed step, and Skip
    // with NotJudged under requireAll gives Error, not Fail. An empty span without a driver error
    // matches nothing and passes.
    if (driverError) return Verdict::Error;
    if (any(Outcome::Fail)) return Verdict::Fail;
    if (any(Outcome::NotJudged)) return Verdict::Error;
    if (std::any_of(steps.begin(), steps.end(), [requireAll](Outcome o) { return failsForSkip(o, requireAll); }))
        return Verdict::Fail;
    return Verdict::Pass;
}

const char* outcomeWord(Outcome o)
{
    switch (o) {
    case Outcome::Pass: return "PASS";
    case Outcome::Skip: return "SKIP";
    case Outcome::NotJudged: return "NOT JUDGED";
    case Outcome::Fail: break;
    }
    return "FAIL";
}

Text outcomeText(Outcome o)
{
    switch (o) {
    case Outcome::Pass: return KX_TEXT("PASS");
    case Outcome::Skip: return KX_TEXT("SKIP");
    case Outcome::NotJudged: return KX_TEXT("NOT JUDGED");
    case Outcome::Fail: break;
    }
    return KX_TEXT("FAIL");
}

const char* suspectWord(Suspect s) { return s == Suspect::Bench ? "bench" : "card"; }

const char* verdictWord(Verdict v)
{
    switch (v) {
    case Verdict::Pass: return "PASS";
    case Verdict::Fail: return "FAIL";
    case Verdict::Error: break;
    }
    return "ERROR";
}

Text verdictText(Verdict v)
{
    switch (v) {
    case Verdict::Pass: return KX_TEXT("PASS");
    case Verdict::Fail: return KX_TEXT("FAIL");
    case Verdict::Error: break;
    }
    return KX_TEXT("ERROR");
}

int exitCodeOf(Verdict v)
{
    switch (v) {
    case Verdict::Pass: return 0;
    case Verdict::Fail: return 1;
    case Verdict::Error: break;
    }
    return 2;
}

} // namespace kx::check
