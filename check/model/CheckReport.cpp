/*
 * Derives what the reports tell of a run from its steps, phase times and error. Nothing is cached:
 * each call reads the fields as they stand, so an error set later changes the next verdict. The
 * lists of functions are built as Text and then put into English, which keeps the words for people
 * and those for machines in step.
 */
#include "check/model/CheckReport.h"

#include <string_view>

namespace kx::check {

// The old line becomes the {finding} of the new one, so a second call on the same line would add
// the advice twice.
void StepResult::pointAtBench(Sentence& line)
{
    suspect = Suspect::Bench;
    line = Sentence(KX_TEXT("{finding} — check the fixture, then test the card again"), {{"finding", line}});
}

void CheckReport::describe(ReportHead reportHead, BoardIdentity board, LimitSet judgedBy)
{
    // The run's own card and base go into the new head first; the move below overwrites the only
    // copy.
    reportHead.cardNo = head.cardNo;
    reportHead.base = head.base;
    head = std::move(reportHead);
    identity = std::move(board);
    limits = std::move(judgedBy);
}

namespace {

std::vector<Text> functionsWhere(const std::vector<StepResult>& steps, Outcome outcome)
{
    std::vector<Text> names;
    for (const StepResult& s : steps)
        if (s.outcome == outcome) names.push_back(stepName(s.step).function);
    return names;
}

std::vector<std::string> inEnglish(const std::vector<Text>& words)
{
    std::vector<std::string> english;
    for (const Text& w : words) english.emplace_back(w.english());
    return english;
}

} // namespace

std::vector<Text> CheckReport::notTestedWords() const { return functionsWhere(steps, Outcome::Skip); }

std::vector<std::string> CheckReport::notTested() const { return inEnglish(notTestedWords()); }

std::vector<Text> CheckReport::notCoveredWords()
{
    // Channels 3 and 4 see only the counters' TTL levels; one run sees one window of the stream.
    return {KX_TEXT("the accuracy of channels 3 and 4"), KX_TEXT("faults rarer than the acquisition window")};
}

std::vector<std::string> CheckReport::notCovered() { return inEnglish(notCoveredWords()); }

std::vector<Text> CheckReport::notJudgedWords() const { return functionsWhere(steps, Outcome::NotJudged); }

std::vector<std::string> CheckReport::notJudged() const { return inEnglish(notJudgedWords()); }

std::vector<std::string> CheckReport::failedSteps() const
{
    std::vector<std::string> failed;
    for (const StepResult& s : steps)
        if (failsTheRun(s.outcome, requireAll)) failed.push_back(s.name());
    return failed;
}

// Entries of the same name add up; a phase with no entry gives 0.
double CheckReport::phaseSeconds(const StepResult& step) const
{
    double sum = 0;
    for (const PhaseTime& p : phases)
        if (p.name == step.phase()) sum += p.seconds;
    return sum;
}

double CheckReport::stepSeconds(const StepResult& step) const
{
    int sharing = 0;
    // phase() returns a C string, so the string_view makes this compare the text and not the
    // addresses.
    for (const StepResult& other : steps) sharing += std::string_view(other.phase()) == step.phase();
    // Three steps sharing a walk of 6 s get 2 s each. With no step of that phase in the run the
    // share is 0, which avoids dividing by zero.
    return sharing > 0 ? phaseSeconds(step) / sharing : 0;
}

Verdict CheckReport::verdict() const
{
    std::vector<Outcome> outcomes;
    for (const StepResult& s : steps) outcomes.push_back(s.outcome);
    return runVerdict(outcomes, requireAll, !error.empty());
}

} // namespace kx::check
