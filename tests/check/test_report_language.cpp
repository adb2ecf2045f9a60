// The reports a person reads, in the language of the run: the text report
// from its head to its verdict, and JUnit's messages and bodies. What
// machines read of JUnit (names, types, counts, properties) is the same
// in every language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"

using namespace kx::check;
using kx::Language;

namespace {

// A run with each outcome, a failure line, a skip and the time of each part;
// the failed value has a name for people.
CheckReport everyOutcome()
{
    CheckReport r;
    r.head = {"kx4160-check 0.1.0", "sim", 1, int16_t(-8192), "bench-3", "2026-12-22T18:05:09+01:00"};
    r.identity = {"KX-000123", "张工", "F2"};
    r.limits.name = "line 3";
    r.limits.version = "3";
    r.limits.file = "/etc/kx4160/limits.conf";
    r.limits.sha256 = "ab12";
    StepResult digital{Step::Digital, Outcome::Fail, "1 mismatch"};
    digital.details = {"wrote 01, read 00"};
    digital.measurements = {{"mismatches", 1, {}, 0.0}, {"patterns", 20}};
    r.steps = {
        {Step::Lookup, Outcome::Pass, "card 1 at base E000"},
        digital,
        {Step::Da0, Outcome::Skip, "--skip-analog"},
        {Step::Noise, Outcome::NotJudged, "the block stream broke"},
    };
    r.phases = {{"lookup", 0.001}, {"digital", 0.5}, {"walk", 2.25}, {"acquisition", 5.0}};
    r.seconds = 7.75;
    return r;
}

// A run the backend could not start: no base, no steps, no identity.
CheckReport couldNotRun()
{
    CheckReport r;
    r.head = {"kx4160-check 0.1.0", "maker", 3, std::nullopt, "bench-3", "2026-12-22T18:05:09+01:00"};
    r.limits.name = "KX4160 default limits";
    r.limits.version = "1";
    r.error = "card 3 not found";
    return r;
}

} // namespace

TEST(TextReport, EachLanguageHasItsOwnWordsFromTheHeadToTheVerdict)
{
    struct Case {
        const char* what;
        CheckReport run;
        Language language;
        const char* text; // the head, then the report with --verbose
    };
    const Case cases[] = {
        {"every outcome, English", everyOutcome(), Language::English,
         "kx4160-check 0.1.0, backend sim, card 1 at base E000, host bench-3, 2026-12-22T18:05:09+01:00\n"
         "board: serial KX-000123, operator 张工, fixture F2\n"
         "limits: \"line 3\" version 3, /etc/kx4160/limits.conf, sha256 ab12\n"
         "PASS lookup       card 1 at base E000\n"
         "FAIL digital      1 mismatch\n"
         "       wrote 01, read 00\n"
         "SKIP da0          --skip-analog\n"
         "NOT JUDGED noise        the block stream broke\n"
         "time: lookup 0.00 s, digital 0.50 s, walk 2.25 s, acquisition 5.00 s; total 7.75 s\n"
         "not covered by the bench wiring: the accuracy of channels 3 and 4, faults rarer than the acquisition window\n"
         "verdict: FAIL (1 of 4 steps failed), not tested: DA0\n"},
        // The step names line up under the widest common outcome, 不合格 FAIL.
        {"every outcome, Chinese", everyOutcome(), Language::Chinese,
         "kx4160-check 0.1.0，后端 sim，板卡 1，基地址 E000，主机 bench-3，2026-12-22T18:05:09+01:00\n"
         "被测板卡：序列号 KX-000123、操作员 张工、夹具 F2\n"
         "限值：“line 3” 版本 3，/etc/kx4160/limits.conf，sha256 ab12\n"
         "合格 PASS   lookup       card 1 at base E000\n"
         "不合格 FAIL digital      1 mismatch\n"
         "       wrote 01, read 00\n"
         "跳过 SKIP   da0          --skip-analog\n"
         "未判定 NOT JUDGED noise        the block stream broke\n"
         "用时：查找板卡 0.00 s、开关量 0.50 s、步进 2.25 s、采集 5.00 s；共 7.75 s\n"
         "测试台接线未覆盖：通道 3 和 4 的准确度、比一次采集时长更少见的故障\n"
         "结论：不合格 FAIL（4 个步骤中 1 个不合格），未测试：DA0\n"},
        {"could not run, English", couldNotRun(), Language::English,
         "kx4160-check 0.1.0, backend maker, card 3, host bench-3, 2026-12-22T18:05:09+01:00\n"
         "limits: \"KX4160 default limits\" version 1 (built-in)\n"
         "time: ; total 0.00 s\n"
         "verdict: ERROR: card 3 not found\n"},
        {"could not run, Chinese", couldNotRun(), Language::Chinese,
         "kx4160-check 0.1.0，后端 maker，板卡 3，主机 bench-3，2026-12-22T18:05:09+01:00\n"
         "限值：“KX4160 default limits” 版本 1（内置）\n"
         "用时：；共 0.00 s\n"
         "结论：错误 ERROR：card 3 not found\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportHeadText(c.run, c.language) + textReport(c.run, c.language, true), c.text) << c.what;
}

TEST(JunitReport, MessagesAndBodiesAreInTheRunsLanguageAndAllElseIsTheMachines)
{
    CheckReport run = everyOutcome();
    run.requireAll = true; // the skip a failure
    const std::string english = junitReport(run, Language::English);
    const std::string chinese = junitReport(run, Language::Chinese);
    struct Said {
        Language language;
        const std::string& junit;
        std::vector<std::string> shown;
    };
    const Said said[] = {
        {Language::English, english,
         {"<failure message=\"mismatches = 1, limit &lt;= 0 (patterns read back wrong)\" type=\"limit\">1 mismatch&#10;wrote 01, read 00</failure>",
          "<failure message=\"--require-all: --skip-analog\" type=\"not tested\"/>",
          "<error message=\"the block stream broke\" type=\"not judged\">the block stream broke</error>"}},
        {Language::Chinese, chinese,
         {"<failure message=\"读回不符的图案数（mismatches）= 1，限值 &lt;= 0\" type=\"limit\">1 mismatch&#10;wrote 01, read 00</failure>",
          "<failure message=\"--require-all：--skip-analog\" type=\"not tested\"/>",
          "<error message=\"the block stream broke\" type=\"not judged\">the block stream broke</error>"}},
    };
    for (const Said& s : said)
        for (const std::string& shown : s.shown)
            EXPECT_NE(s.junit.find(shown), std::string::npos) << shown << "\n" << s.junit;

    // Without the messages and the bodies, the two are the same document.
    const auto machines = [](std::string junit) {
        for (size_t at = junit.find(" message=\""); at != std::string::npos; at = junit.find(" message=\"", at))
            junit.erase(at, junit.find('"', at + 10) + 1 - at);
        for (const std::string end : {"</failure>", "</error>"})
            for (size_t at = junit.find(end); at != std::string::npos; at = junit.find(end, at + 1)) {
                const size_t open = junit.rfind('>', at - 1) + 1;
                junit.erase(open, at - open);
                at = open;
            }
        return junit;
    };
    EXPECT_EQ(machines(english), machines(chinese));
    const std::string cannot = junitReport(couldNotRun(), Language::Chinese);
    EXPECT_NE(cannot.find("<error message=\"card 3 not found\" type=\"driver\"/>"), std::string::npos) << cannot;
}
