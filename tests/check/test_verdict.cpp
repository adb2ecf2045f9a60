// The run's verdict from its steps, and every report reading the same
// outcome of each step for the run: under --require-all a skipped step
// fails it, after a failed step and a step not judged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/model/CheckReport.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"

using namespace kx::check;

namespace {

// One run and what each reader of it must say. The expected values are written out rather than
// computed, so a rule changed in one report but not in another shows as a difference.
struct RunCase {
    const char* name;
    // In the fixed order digital, da0, noise, which reportOf relies on when it pairs each outcome
    // with its step.
    std::vector<Outcome> digitalDa0Noise; // the outcomes of three steps
    bool requireAll;
    Verdict verdict;
    // Includes steps skipped under --require-all, unlike the count in the text verdict, which
    // covers real failures alone.
    std::vector<std::string> failedSteps;
    // A skip moves from the second count to the first under --require-all. A step not judged is in
    // neither: skip, pass, not judged gives 1 and 0.
    int junitFailures, junitSkipped;
    const char* textVerdict;    // the text report's verdict line
    const char* chineseVerdict; // the same in Chinese, its outcome word beside the English one
};

CheckReport reportOf(const RunCase& run)
{
    CheckReport r;
    r.requireAll = run.requireAll;
    const Step steps[] = {Step::Digital, Step::Da0, Step::Noise};
    // Walks the outcomes and indexes the step array with the same number, so a case may have at
    // most three outcomes.
    for (size_t i = 0; i < run.digitalDa0Noise.size(); ++i)
        r.steps.push_back({steps[i], run.digitalDa0Noise[i], kx::Sentence::verbatim("summary")});
    return r;
}

std::string junitCount(const std::string& xml, const char* name)
{
    // In the head of the suites: the counts over every case.
    const std::string head = xml.substr(0, xml.find('>', xml.find("<testsuites")));
    // The leading space and the closing equals sign and quote make this match a whole attribute
    // name and not part of another.
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = head.find(key);
    // A missing attribute gives "none", which never equals a number and so fails the comparison
    // instead of passing as zero.
    return at == std::string::npos ? "none" : head.substr(at + key.size(), head.find('"', at + key.size()) - at - key.size());
}

// The text report's last line.
std::string verdictLine(const std::string& text)
{
    // The last newline ends the last line, so the line starts after the newline before it. In
    // "a\nverdict: PASS\n" these lie at 15 and 1, and the 13 characters from 2 are returned.
    const size_t end = text.rfind('\n');
    if (end == std::string::npos) return "";
    const size_t at = text.rfind('\n', end - 1);
    return text.substr(at == std::string::npos ? 0 : at + 1, end - (at == std::string::npos ? 0 : at + 1));
}

} // namespace

TEST(RunVerdict, EveryReportCountsASkipUnderRequireAllAsTheVerdictDoes)
{
    using enum Outcome;
    // Together the rows fix the ranking: a real failure decides first, then a step not judged
    // makes the verdict ERROR, and a skip under --require-all fails the run only when neither is
    // present. That is why skip, fail, pass reads "1 of 3 steps failed" while two steps are listed
    // as failed.
    const RunCase runs[] = {
        {"all passed", {Pass, Pass, Pass}, false, Verdict::Pass, {}, 0, 0, "verdict: PASS", "结论：合格 PASS"},
        {"a skip alone", {Skip, Pass, Pass}, false, Verdict::Pass, {}, 0, 1, "verdict: PASS, not tested: digital I/O",
         "结论：合格 PASS，未测试：数字 I/O"},
        {"a skip under --require-all", {Skip, Pass, Pass}, true, Verdict::Fail, {"digital"}, 1, 0,
         "verdict: FAIL (--require-all), not tested: digital I/O", "结论：不合格 FAIL（--require-all），未测试：数字 I/O"},
        {"a failure beside a skip under --require-all", {Skip, Fail, Pass}, true, Verdict::Fail, {"digital", "da0"}, 2, 0,
         "verdict: FAIL (1 of 3 steps failed), not tested: digital I/O",
         "结论：不合格 FAIL（3 个步骤中 1 个不合格），未测试：数字 I/O"},
        {"a step not judged before a skip under --require-all", {Skip, Pass, NotJudged}, true, Verdict::Error,
         {"digital"}, 1, 0, "verdict: ERROR (the card was not judged: noise not judged), not tested: digital I/O",
         "结论：错误 ERROR（板卡未判定：噪声 未判定），未测试：数字 I/O"},
        {"a failure before a step not judged", {Pass, Fail, NotJudged}, false, Verdict::Fail, {"da0"}, 1, 0,
         "verdict: FAIL (1 of 3 steps failed)", "结论：不合格 FAIL（3 个步骤中 1 个不合格）"},
        {"--require-all with nothing skipped", {Pass, Pass, Pass}, true, Verdict::Pass, {}, 0, 0, "verdict: PASS",
         "结论：合格 PASS"},
    };
    for (const RunCase& run : runs) {
        // Adds the run's name to each failure message inside this round of the loop; the checks
        // below do not name it themselves.
        SCOPED_TRACE(run.name);
        const CheckReport r = reportOf(run);
        EXPECT_EQ(r.verdict(), run.verdict);
        EXPECT_EQ(r.failedSteps(), run.failedSteps);
        const std::string junit = junitReport(r, kx::Language::English);
        EXPECT_EQ(junitCount(junit, "failures"), std::to_string(run.junitFailures));
        EXPECT_EQ(junitCount(junit, "skipped"), std::to_string(run.junitSkipped));
        EXPECT_EQ(verdictLine(textReport(r, kx::Language::English)), run.textVerdict);
        EXPECT_EQ(verdictLine(textReport(r, kx::Language::Chinese)), run.chineseVerdict);
    }
}

TEST(RunVerdict, ADriverThatCouldNotBeUsedLeavesTheCardUnjudgedWhateverItsSteps)
{
    using enum Outcome;
    // The last argument says the driver could not be used. The step lists are empty, failed, and
    // skipped then passed, so ERROR has to outrank even a real failure, with or without
    // --require-all.
    for (const bool requireAll : {false, true})
        for (const std::vector<Outcome>& steps : {std::vector<Outcome>{}, {Fail}, {Skip, Pass}})
            EXPECT_EQ(runVerdict(steps, requireAll, true), Verdict::Error) << requireAll << " " << steps.size();
}

TEST(RunVerdict, OutcomesAndVerdictsHaveTheirWordsInEachLanguageAndTheMachinesKeepTheEnglish)
{
    using kx::Language;
    using kx::text;
    const struct {
        Outcome outcome;
        const char* machine;
        const char* chinese;
    } outcomes[] = {
        {Outcome::Pass, "PASS", "合格"},
        {Outcome::Fail, "FAIL", "不合格"},
        {Outcome::Skip, "SKIP", "跳过"},
        {Outcome::NotJudged, "NOT JUDGED", "未判定"},
    };
    for (const auto& o : outcomes) {
        // The plain word and the English side of the two-language text come from separate
        // functions and must agree, or machine-read and printed reports would differ.
        EXPECT_STREQ(outcomeWord(o.outcome), o.machine);
        EXPECT_STREQ(text(outcomeText(o.outcome), Language::English), o.machine);
        EXPECT_STREQ(text(outcomeText(o.outcome), Language::Chinese), o.chinese);
    }
    const struct {
        Verdict verdict;
        const char* machine;
        const char* chinese;
    } verdicts[] = {
        {Verdict::Pass, "PASS", "合格"},
        {Verdict::Fail, "FAIL", "不合格"},
        {Verdict::Error, "ERROR", "错误"},
    };
    for (const auto& v : verdicts) {
        EXPECT_STREQ(verdictWord(v.verdict), v.machine);
        EXPECT_STREQ(text(verdictText(v.verdict), Language::English), v.machine);
        EXPECT_STREQ(text(verdictText(v.verdict), Language::Chinese), v.chinese);
    }
    // The functions the verdict names, in words for people; the English list stays the machines'.
    CheckReport r;
    // One step for each list: the skipped one belongs to not tested and the other to not judged,
    // and neither may appear in both.
    r.steps = {{Step::Digital, Outcome::Skip, kx::Sentence::verbatim("summary")},
               {Step::Counter2, Outcome::NotJudged, kx::Sentence::verbatim("summary")}};
    // Stops the test if the list is empty, because the next line reads its first element.
    ASSERT_EQ(r.notTestedWords().size(), 1u);
    EXPECT_STREQ(text(r.notTestedWords()[0], Language::Chinese), "数字 I/O");
    EXPECT_EQ(r.notTested(), std::vector<std::string>{"digital I/O"});
    ASSERT_EQ(r.notJudgedWords().size(), 1u);
    EXPECT_STREQ(text(r.notJudgedWords()[0], Language::Chinese), "计数器 2");
    EXPECT_EQ(r.notJudged(), std::vector<std::string>{"counter 2"});
    // Compares lengths only, which is enough to catch a function added to one of the two lists and
    // forgotten in the other.
    EXPECT_EQ(CheckReport::notCoveredWords().size(), CheckReport::notCovered().size());
}
