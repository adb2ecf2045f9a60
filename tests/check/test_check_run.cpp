// kx4160-check against the simulated card on the bench wiring: every step
// passes on a healthy card, each fault a real card can have fails the step
// it belongs to and names the culprit, skipped steps are named, and a
// missing library stops the check at the call that found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "check/model/FigureNames.h"
#include "check/run/CardChecker.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"
#include "driver/Backend.h"
#include "driver/sim/SimDriver.h"
#include "driver/trace/TracingDriver.h"
#include "tests/check/CheckRun.h"
#include "tests/check/FaultCases.h"
#include "tests/check/SentenceOutput.h"

using namespace kx;
using namespace kx::check;
using namespace kx::test;

namespace {

// Hands back a pointer into the report itself, so the report must outlive it. Null means no step
// of that name is present, so check it before following it.
const StepResult* stepOf(const CheckReport& r, const std::string& name)
{
    for (const StepResult& s : r.steps)
        if (s.name() == name) return &s;
    return nullptr;
}

// Both the names and their order are compared, so a step added, dropped or moved has to be changed
// here too. Tests that index the JSON steps rely on the same order: 2 is da0 and 5 is counter1.
const std::vector<std::string> kAllSteps = {"lookup",   "digital",  "da0",   "da1",        "isolation",
                                            "counter1", "counter2", "noise", "acquisition"};

std::vector<std::string> stepNames(const CheckReport& r)
{
    std::vector<std::string> names;
    for (const StepResult& s : r.steps) names.push_back(s.name());
    return names;
}

} // namespace

TEST(CheckRun, HealthyCardPassesEveryStepAtDefaultAndRaisedNoise)
{
    // A step limit that fits only one noise level, or a noise figure that does not follow the
    // card, shows up as soon as the level doubles.
    for (double noise : {1.0, 2.0}) {
        sim::SimConfig c = benchConfig();
        c.noiseCodes = noise;
        CheckRun run(c);
        EXPECT_EQ(run.report.exitCode(), 0) << "noise " << noise << "\n" << textReport(run.report, kx::Language::English);
        EXPECT_EQ(stepNames(run.report), kAllSteps);
        // The newline is part of the match: a run with skipped steps prints "verdict: PASS, not
        // tested: ..." and must not count as a full pass.
        EXPECT_NE(textReport(run.report, kx::Language::English).find("verdict: PASS\n"), std::string::npos) << textReport(run.report, kx::Language::English);
        // The default duration at 1000 scans/s of 200-scan blocks, both counters on time.
        EXPECT_NEAR(run.measurement("acquisition", "blocks"), CheckSettings{}.durationSeconds * 5, 1.0);
        EXPECT_NEAR(run.measurement("acquisition", "rate_ratio"), 1.0, 0.001);
        // The expected rates are the clock over the divisor: with the 1 MHz row of the divisor
        // test below, 1e6 / 40000 = 25 Hz here and 1e6 / 50000 = 20 Hz for counter 2.
        EXPECT_NEAR(run.measurement("counter1", "hz_by_pc_clock"), 25.0, 0.01);
        EXPECT_NEAR(run.measurement("counter2", "hz_by_pc_clock"), 20.0, 0.01);
        // The tolerance scales with the setting: 0.9 to 1.1 codes at noise 1, 1.8 to 2.2 at noise
        // 2.
        EXPECT_NEAR(run.measurement("noise", "channel1_rms_codes"), noise, 0.1 * noise);
        EXPECT_NE(run.step("lookup")->summary.english().find("E000"), std::string::npos);
        // A step that passes must still carry Card here, so that Bench appears only where a step
        // really points at the wiring.
        for (const StepResult& s : run.report.steps) EXPECT_EQ(s.suspect, Suspect::Card) << s.name();
    }
}

TEST(CheckRun, EachCardFaultFailsItsStepAndNamesTheCulprit)
{
    // Over ten seeds of the noise: no verdict rests on one lucky draw.
    for (uint64_t seed = 1; seed <= 10; ++seed)
    for (const FaultCase& c : faultCases()) {
        // Each pass starts from a fresh bench configuration, because the tweak changes it in place
        // and faults would otherwise pile up from case to case.
        sim::SimConfig config = benchConfig();
        config.seed = seed;
        c.tweak(config);
        CheckRun run(config);
        const std::string text = textReport(run.report, kx::Language::English);
        EXPECT_EQ(run.report.exitCode(), 1) << c.what << "\n" << text;
        // The table's failing set holds the other steps the fault drags down, and the case's own
        // step is added here. The comparison is for equality, so a fault that also fails an
        // unlisted step is caught, as is a listed step that passes.
        std::set<std::string> failing = c.failing;
        failing.insert(c.step);
        EXPECT_EQ(run.failed(), failing) << c.what << "\n" << text;
        const std::string words = run.wordsOf(c.step);
        // The two phrases are checked in order: moreWords has to begin after the end of words, not
        // merely occur somewhere in the step's text.
        const size_t at = words.find(c.words);
        EXPECT_NE(at, std::string::npos) << c.what << "\n" << text;
        // Without this guard a missing phrase would wrap the offset round: npos plus a length of 5
        // is 4, and the second search would quietly run from near the start of the text.
        if (at != std::string::npos) {
            EXPECT_NE(words.find(c.moreWords, at + std::strlen(c.words)), std::string::npos) << c.what << "\n" << text;
        }
        EXPECT_NE(text.find("verdict: FAIL"), std::string::npos) << c.what;
        // The same case for a test station: the failing step, its words, the verdict.
        const std::string json = jsonReport(run.report);
        // This matches raw text, so it also pins the member order step, result, suspect and the
        // absence of spaces between them.
        EXPECT_NE(json.find("{\"step\":\"" + std::string(c.step) + "\",\"result\":\"FAIL\",\"suspect\":\"" +
                            suspectWord(c.suspect) + "\""),
                  std::string::npos)
            << c.what << "\n" << json;
        // A step may blame the bench only in a case whose expected suspect is the bench, and must
        // then give the advice on checking it. The loop looks at every step, so a side effect of a
        // card fault cannot send the user to the wiring.
        for (const StepResult& s : run.report.steps)
            if (s.suspect == Suspect::Bench) {
                EXPECT_EQ(c.suspect, Suspect::Bench) << c.what << ": " << s.name() << " points at the bench\n" << text;
                EXPECT_NE(run.wordsOf(s.name()).find(kBenchAdvice), std::string::npos) << c.what << "\n" << text;
            }
        // The phrase is searched for in the encoded JSON, so a case's words must not contain
        // characters that JSON escapes, such as a double quote.
        EXPECT_NE(json.find(c.words), std::string::npos) << c.what;
        EXPECT_NE(json.find("\"verdict\":\"FAIL\""), std::string::npos) << c.what;
    }
}

TEST(CheckRun, EveryFigureAStepMeasuresHasANameForPeople)
{
    // A healthy card and every fault of the table: between them, each branch of a step that measures.
    std::vector<sim::SimConfig> configs{benchConfig()};
    for (const FaultCase& c : faultCases()) {
        configs.push_back(benchConfig());
        // The tweak is applied to the element already in the vector. A reference kept from an
        // earlier pass would not survive the next push_back, which may move the elements.
        c.tweak(configs.back());
    }
    for (const sim::SimConfig& config : configs) {
        const CheckRun run(config);
        for (const StepResult& s : run.report.steps)
            for (const Measurement& m : s.measurements)
                EXPECT_TRUE(figureWords(m.name)) << s.name() << ": " << m.name << " has no name for people";
    }
}

TEST(CheckRun, ABaseWhosePortsReachThePcsOwnDevicesIsRefusedAtLookupWithNoPortTouched)
{
    // The locator's base against the rule: base + 0 .. base + 11 within 0100..FFFF.
    const struct {
        // Written as the simulator's fault text, with the base in hex. Both edges are covered from
        // both sides: FFF4 + 11 = FFFF still fits, while FFF5 + 11 runs past it and wraps to 0000;
        // 0100 is the lowest base allowed and 00FF is refused although its last port is 010A.
        const char* fault;
        bool refused;
        // For a refused base this is a part of the error text; for an accepted one it is the whole
        // lookup summary, compared for equality.
        const char* words;
    } cases[] = {
        {"locator-base=FFF8", true, "card 1 reports base FFF8, which is no card's base: its ports FFF8..0003 do not "
                                    "all lie within 0100..FFFF (below 0100 are the PC's own devices); a card's base "
                                    "lies within 0100..FFF4"},
        {"locator-base=FFF5", true, "its ports FFF5..0000 do not all lie within 0100..FFFF"},
        {"locator-base=0", true, "card 1 reports base 0000, which is no card's base: its ports 0000..000B"},
        {"locator-base=FF", true, "its ports 00FF..010A do not all lie within 0100..FFFF"},
        {"locator-base=FFF4", false, "card 1 at base FFF4"},
        {"locator-base=100", false, "card 1 at base 100"},
    };
    for (const auto& c : cases) {
        // One clock drives the simulated card, the trace and the pacer, so simulated time passes
        // only as the run paces it and all three agree on it.
        ManualClock clock;
        sim::SimBackend pc(benchConfig(c.fault), clock);
        std::ostringstream trace;
        TraceLog log(trace, clock);
        // The check is given only the traced driver, so the port accesses it makes through it land
        // in the log that is searched below.
        TracingDriver traced(pc.driver(), log);
        ManualPacer pacer(clock);
        CheckSettings settings;
        // Only the lookup and the ports matter here, so the acquisition is kept as short as the
        // settings allow.
        settings.durationSeconds = kMinDurationSeconds;
        const CheckReport report = runCheck(traced.driver(), pacer, settings);
        const std::string text = textReport(report, kx::Language::English);
        int16_t base = 0;
        int16_t spare = 0;
        // Asked of the simulator's own driver, past the tracer, so this call adds nothing to the
        // trace under test.
        pc.driver().slotScan.GetIOBaseByCardNo(1, &base, &spare);
        // Every port the trace shows, as addressed.
        std::vector<int> ports;
        std::istringstream lines(trace.str());
        for (std::string l; std::getline(lines, l);) {
            const size_t at = l.find(" port=");
            // The text " port=" is 6 characters long and four hex digits follow it, so "
            // port=E00B" gives E00B. Lines without a port, such as the card lookup, are passed
            // over.
            if (at != std::string::npos) ports.push_back(std::stoi(l.substr(at + 6, 4), nullptr, 16));
        }
        if (c.refused) {
            // Exit code 2 stands for a run that could not be judged, as opposed to 1 for a card
            // that failed.
            EXPECT_EQ(report.exitCode(), 2) << c.fault << "\n" << text;
            EXPECT_NE(report.error.english().find(c.words), std::string::npos) << c.fault << "\n" << text;
            EXPECT_NE(text.find("verdict: ERROR: "), std::string::npos) << c.fault << "\n" << text;
            // The refusal has to come before the first port access: even one read or write at a
            // wrapped base would reach a device that is not the card.
            EXPECT_TRUE(ports.empty()) << c.fault << ": " << ports.size() << " ports touched\n" << trace.str();
        } else {
            ASSERT_NE(stepOf(report, "lookup"), nullptr) << c.fault;
            EXPECT_EQ(stepOf(report, "lookup")->summary.english(), c.words) << c.fault;
            // The driver reports the base as a signed 16-bit number, so FFF4 arrives as -12. The
            // cast brings it back to 65524 before it is compared with the ports.
            const int first = static_cast<uint16_t>(base);
            // Without this the range check below would also hold for a run that touched no port at
            // all.
            EXPECT_FALSE(ports.empty()) << c.fault;
            for (int p : ports) EXPECT_TRUE(p >= first && p <= first + 11) << c.fault << ": port " << p;
        }
    }
}

TEST(CheckRun, ADigitalMismatchIsReportedWithWhatWasWrittenAndRead)
{
    sim::SimConfig c = benchConfig();
    // The mask 08 forces bit 3 to read 1. Writing 01 therefore reads back 01 | 08 = 09, which is
    // the pair the step has to quote.
    fault("stuck1=08")(c);
    CheckRun run(c);
    const std::string f = run.wordsOf("digital");
    EXPECT_NE(f.find("wrote 01, read 09: bit 3 reads 1"), std::string::npos) << f;
    // The fault only forces a 1, so a report that also speaks of a bit stuck at 0 would have
    // mistaken the direction.
    EXPECT_EQ(f.find("stuck at 0"), std::string::npos) << f;
}

TEST(CheckRun, BlockRateToleranceIsSymmetric)
{
    // With the 1 % tolerance set below, 0.995 and 1.005 are half a percent off and pass, while
    // 0.98 and 1.02 are two percent off and fail. Each value has its mirror, so a limit applied to
    // one side only is caught.
    const struct {
        double ratio;
        bool passes;
    } cases[] = {{0.98, false}, {0.995, true}, {1.0, true}, {1.005, true}, {1.02, false}};
    for (const auto& c : cases) {
        // The card's scan clock off by the ratio at every rate it is set to, the walk's too.
        sim::SimConfig config = benchConfig();
        config.faults.scanClockFactor = c.ratio;
        CheckSettings settings;
        settings.limits.blockRateTolPct = 1.0;
        CheckRun run(config, settings);
        EXPECT_EQ(run.step("acquisition")->pass(), c.passes) << c.ratio << "\n" << textReport(run.report, kx::Language::English);
        // The measured ratio must follow the fault even when the step passes, so that a pass comes
        // from the tolerance and not from a wrong measurement.
        EXPECT_NEAR(run.measurement("acquisition", "rate_ratio"), c.ratio, 0.001) << c.ratio;
        // The counters keep time by the PC's clock, whatever the scan clock does.
        EXPECT_TRUE(run.step("counter1")->pass()) << c.ratio << "\n" << textReport(run.report, kx::Language::English);
        EXPECT_TRUE(run.step("counter2")->pass()) << c.ratio;
    }
}

TEST(CheckRun, CounterDivisorsStayWithin2To65535WhateverTheClock)
{
    // The divisors aim at 25 and 20 Hz: 1000 / 25 = 40 and 1000 / 20 = 50. At 10 MHz they would be
    // 400000 and 500000, beyond 16 bits, so the larger is held at 65535 and the other keeps the 4
    // to 5 ratio: 65535 * 0.8 = 52428.
    const struct {
        double clockHz;
        double divisor1, divisor2;
    } cases[] = {{1e6, 40000, 50000}, {1000, 40, 50}, {10e6, 52428, 65535}};
    for (const auto& c : cases) {
        CheckSettings settings;
        settings.counterClockHz = c.clockHz;
        CheckRun run(benchConfig(), settings);
        EXPECT_EQ(run.measurement("counter1", "divisor"), c.divisor1) << c.clockHz;
        EXPECT_EQ(run.measurement("counter2", "divisor"), c.divisor2) << c.clockHz;
    }
}

TEST(CheckRun, Card2OfATwoCardBenchIsTheOneTested)
{
    sim::SimConfig config = benchConfig();
    // The bases lie above the largest int16_t, and list initialisation does not accept a narrowing
    // constant, hence the casts.
    config.cards = {sim::CardEntry{1, static_cast<int16_t>(0xE000)}, sim::CardEntry{2, static_cast<int16_t>(0xE100)}};
    // Card 1 is broken: only card 2's acquisition may be read.
    CheckSettings settings;
    settings.cardNo = 2;
    CheckRun run(config, settings);
    EXPECT_EQ(run.report.exitCode(), 0) << textReport(run.report, kx::Language::English);
    EXPECT_EQ(run.step("lookup")->summary.english(), "card 2 at base E100");
    // The simulator counts its cards from 0 in the order of the list above, so card(0) is card
    // number 1 and card(1) is card number 2.
    EXPECT_EQ(run.pc.card(0).acquisition().takenBlocks(), 0);
    EXPECT_GT(run.pc.card(1).acquisition().takenBlocks(), 0);
}

TEST(CheckRun, SkippedStepsAreNamedInTheVerdictAndFailUnderRequireAll)
{
    sim::SimConfig noPlug = benchConfig();
    // The bench has no loopback plug and the digital step is switched off to match, so the missing
    // plug must not turn into a failure.
    noPlug.digitalLoopback = false;
    CheckSettings settings;
    settings.digital = false;
    settings.counter = false;
    CheckRun run(noPlug, settings);
    // A skipped step alone does not fail the check: the exit code stays 0 and the verdict line
    // carries the names of what was left out.
    EXPECT_EQ(run.report.exitCode(), 0) << textReport(run.report, kx::Language::English);
    EXPECT_EQ(stepNames(run.report), kAllSteps); // every step is reported, run or not
    for (const char* s : {"digital", "counter1", "counter2"}) EXPECT_EQ(run.step(s)->outcome, Outcome::Skip) << s;
    EXPECT_NE(run.step("counter1")->summary.english().find("wire counter 1's output (J1 pin 20) to A/D channel 3"),
              std::string::npos);
    EXPECT_NE(run.step("digital")->summary.english().find("loopback plug"), std::string::npos);
    const std::string text = textReport(run.report, kx::Language::English);
    EXPECT_NE(text.find("SKIP counter1"), std::string::npos) << text;
    EXPECT_NE(text.find("verdict: PASS, not tested: digital I/O, counter 1, counter 2\n"), std::string::npos) << text;
    // The list uses the names for people, "counter 1", and not the step names such as "counter1"
    // used elsewhere in the report.
    EXPECT_NE(jsonReport(run.report).find("\"not_tested\":[\"digital I/O\",\"counter 1\",\"counter 2\"]"),
              std::string::npos);

    // Nothing else changes from the run above, so the exit code going from 0 to 1 is due to this
    // setting alone.
    settings.requireAll = true;
    CheckRun production(noPlug, settings);
    EXPECT_EQ(production.report.exitCode(), 1);
    EXPECT_NE(textReport(production.report, kx::Language::English).find("verdict: FAIL (--require-all), not tested: digital I/O"),
              std::string::npos)
        << textReport(production.report, kx::Language::English);

    // Back to the defaults, which switches the digital and counter steps on again and requireAll
    // off; only the analog part is left out next.
    settings = {};
    settings.analog = false;
    CheckRun noDa(benchConfig(), settings);
    EXPECT_EQ(noDa.report.exitCode(), 0) << textReport(noDa.report, kx::Language::English);
    EXPECT_NE(textReport(noDa.report, kx::Language::English).find("not tested: DA0, DA1, channel isolation"), std::string::npos);
    // Channels 1 and 2 carry the two D/A outputs, so without the analog part the noise step has to
    // say that it leaves them out rather than pass them unmeasured.
    EXPECT_NE(noDa.step("noise")->summary.english().find("channels 1, 2 not measured"), std::string::npos);
}

TEST(CheckRun, AbsentCardIsADriverErrorWithExitCode2)
{
    CheckSettings settings;
    settings.cardNo = 2;
    CheckRun run(benchConfig(), settings);
    EXPECT_EQ(run.report.exitCode(), 2);
    // The lookup that fails is not listed as a failed step: the report holds the error alone, with
    // no step result at all.
    EXPECT_TRUE(run.report.steps.empty());
    EXPECT_NE(run.report.error.english().find("card 2 not found"), std::string::npos);
    EXPECT_NE(jsonReport(run.report).find("\"verdict\":\"ERROR\""), std::string::npos);
}

TEST(CheckRun, JsonCarriesEveryStepTheTimesAndTheVerdict)
{
    CheckRun run;
    const std::string json = jsonReport(run.report);
    // The ordered type keeps the members as they were written; the plain one sorts them by name
    // and would hide a change of order. The last argument turns exceptions off, so bad text gives
    // a discarded value, which is tested next.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(json, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << json;
    std::vector<std::string> members;
    for (const auto& [key, value] : j.items()) members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"card", "base", "steps", "seconds", "not_tested", "not_covered",
                                                 "verdict"}));
    EXPECT_EQ(j["card"], 1);
    EXPECT_EQ(j["base"], "E000");
    // The loop below indexes the JSON array by the report's step count, and indexing a constant
    // array past its end is undefined, so a mismatch has to end the test here.
    ASSERT_EQ(j["steps"].size(), run.report.steps.size());
    for (size_t i = 0; i < run.report.steps.size(); ++i) {
        const nlohmann::ordered_json& step = j["steps"][i];
        std::vector<std::string> stepMembers;
        for (const auto& [key, value] : step.items()) stepMembers.push_back(key);
        EXPECT_EQ(stepMembers, (std::vector<std::string>{"step", "result", "suspect", "phase", "seconds", "summary",
                                                         "summary_format", "summary_arguments", "details", "figures"}));
        EXPECT_EQ(step["step"], run.report.steps[i].name());
        EXPECT_EQ(step["result"], "PASS") << step["step"];
        EXPECT_EQ(step["suspect"], "card") << step["step"];
        EXPECT_TRUE(step["figures"].is_object());
        // A step reports the time of its whole phase, not a share of it: counter1 belongs to the
        // acquisition phase and so shows the acquisition's full seconds.
        EXPECT_EQ(step["seconds"], j["seconds"][step["phase"].get<std::string>()]) << step["step"];
    }
    EXPECT_EQ(j["steps"][5]["step"], "counter1");
    EXPECT_EQ(j["steps"][5]["phase"], "acquisition");
    // The acquisition's duration, and the poll that saw it end.
    EXPECT_NEAR(j["seconds"]["acquisition"].get<double>(), CheckSettings{}.durationSeconds, 0.01);
    for (const char* part : {"lookup", "digital", "walk", "total"}) EXPECT_TRUE(j["seconds"][part].is_number()) << part;
    EXPECT_EQ(j["not_tested"], nlohmann::ordered_json::array());
    EXPECT_EQ(j["verdict"], "PASS");
    // The third argument asks for the verbose text, which is where the line of phase times is
    // expected.
    const std::string verbose = textReport(run.report, kx::Language::English, true);
    EXPECT_NE(verbose.find("time: lookup "), std::string::npos) << verbose;
    EXPECT_NE(verbose.find(", walk "), std::string::npos) << verbose;
}

// ---- the maker's libraries: a missing one stops the check at once ----

#ifdef KX_STANDIN_DIR
namespace {

// A folder with links to some of the stand-in libraries.
std::string libraryFolder(const std::string& name, const std::vector<std::string>& files)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / ("kx-check-" + name);
    // Clears what an earlier run left behind, as create_symlink fails on a name that exists.
    // Removing a link leaves the library it points to alone.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The link stores the path as given, and a relative one would be resolved from the new folder,
    // so the library paths must be absolute.
    for (const std::string& f : files) fs::create_symlink(f, dir / fs::path(f).filename());
    return dir.string();
}

std::vector<std::string> traceLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

} // namespace

TEST(CheckRun, AMissingLibraryOrFunctionStopsTheCheckAtTheCallThatFoundIt)
{
    // A card of this test's own, so that the maker's card lock of a test
    // running beside it (on card 1) does not find it in use.
    const int cardNo = 1000 + static_cast<int>(::getpid() % 30000);
    const std::string card = std::to_string(cardNo);
    ::setenv("KX_STANDIN_CARDS", (card + "=E000").c_str(), 1);
    const std::string standins = KX_STANDIN_DIR;
    const std::string portKit = standins + "/libPortKit.so";
    const std::string slotScan = standins + "/libSlotScan.so";
    const std::string acqDrv = standins + "/libacqdrv.so";
    const struct {
        const char* what;
        std::string dir;
        // Counts the steps completed before the missing call: none when the lookup itself cannot
        // run, 1 when the first port write fails, 2 when lookup and digital are done and the
        // acquisition library falls short.
        size_t stepsDone;
        const char* error;    // in the ERROR verdict: the library, its file and the function
        std::string lastCall; // the trace's last line: no driver call after it
    } cases[] = {
        {"no library at all", libraryFolder("none", {}), 0, "SlotScan.DLL: cannot load ", "SlotScan.DLL GetIOBaseByCardNo card=" + card},
        {"no port library", libraryFolder("noport", {slotScan, acqDrv}), 1, "PortKit.DLL: cannot load ",
         "PortKit.DLL outportb port=E00B value=0001"},
        {"acquisition library without QueryBuf", libraryFolder("noquery", {portKit, slotScan, KX_WITHOUT_QUERYBUF_DIR "/libacqdrv.so"}),
         2, "acqdrv.dll: has no function QueryBuf", "acqdrv.dll QueryBuf -> 0"},
    };
    for (const auto& c : cases) {
        const std::string trace = testing::TempDir() + "kx-check-missing.trace";
        // All cases use the same file name, so a trace left by another case or an aborted run must
        // not supply the lines read below.
        std::remove(trace.c_str());
        DriverAlarm alarm;
        BackendOptions o;
        o.kind = BackendKind::Maker;
        o.makerLibDir = c.dir;
        o.traceFile = trace;
        // The backend reports a failed library through this callback, and the alarm carries it to
        // runCheck, which is given the same object. The alarm is captured by reference and is
        // declared before the backend, so it outlives it.
        o.libraryFailed = [&alarm](const Sentence& t) { alarm.raise(t); };
        Sentence error;
        auto backend = Backend::create(o, &error);
        // Creating the backend succeeds even with an empty library folder; the missing library
        // shows only when a call needs it.
        ASSERT_TRUE(backend) << error.english();
        ManualClock clock;
        ManualPacer pacer(clock);
        CheckSettings settings;
        settings.cardNo = static_cast<int16_t>(cardNo);
        const CheckReport r = runCheck(backend->driver(), pacer, settings, {}, &alarm);
        // The backend is destroyed before its trace file is read, so nothing can be added to the
        // trace after that.
        backend.reset();
        EXPECT_EQ(r.exitCode(), 2) << c.what;
        EXPECT_EQ(r.steps.size(), c.stepsDone) << c.what << "\n" << textReport(r, kx::Language::English);
        EXPECT_NE(r.error.english().find(c.error), std::string::npos) << c.what << ": " << r.error.english();
        const std::string text = textReport(r, kx::Language::English);
        // One line for each completed step and one for the verdict. The step that was cut short
        // must not leave a line of its own.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(c.stepsDone) + 1) << text;
        // A missing library says nothing about the card, so no step and no verdict may read FAIL.
        EXPECT_EQ(text.find("FAIL"), std::string::npos) << text;
        EXPECT_NE(text.find("verdict: ERROR: "), std::string::npos) << text;
        const std::string json = jsonReport(r);
        EXPECT_NE(json.find("\"verdict\":\"ERROR\",\"error\":\"" + std::string(c.error)), std::string::npos) << json;
        const std::vector<std::string> lines = traceLines(trace);
        // The checks below read the last line and the one before it, so a shorter trace has to end
        // the test first.
        ASSERT_GE(lines.size(), 3u) << c.what;
        EXPECT_NE(lines.back().find(c.lastCall), std::string::npos) << c.what << ": " << lines.back();
        // Skips the library name, the colon and the space, because the event line is matched on
        // the reason only: in "SlotScan.DLL: cannot load " the colon is at 12, so the search is
        // for "cannot load " from 14 on.
        EXPECT_NE(lines[lines.size() - 2].find(c.error + std::string(c.error).find(':') + 2), std::string::npos)
            << c.what << ": the event line before it: " << lines[lines.size() - 2];
        std::remove(trace.c_str());
    }
}
#endif

TEST(CheckRun, TextAndFiguresAgreeOnTheBitSteps)
{
    // The bits the summary counts as stepping wrong are the measurements outside their limits.
    for (const char* f : {"da-stuck0=0:002", "da-short=0:00C", "da-gain=0:0.02", ""}) {
        const CheckRun run(benchConfig(f));
        int outside = 0;
        // A limit that is not set cannot be broken, so each bound is tested only when present. The
        // name prefix keeps the step's other figures out of the count.
        for (const Measurement& fig : run.step("da0")->measurements)
            if (fig.name.rfind("bit", 0) == 0 && ((fig.min && fig.value < *fig.min) || (fig.max && fig.value > *fig.max)))
                ++outside;
        // The count is stated even when it is zero, so the healthy card in the list must say "0 of
        // 12 bits step wrong".
        EXPECT_NE(run.step("da0")->summary.english().find(std::to_string(outside) + " of 12 bits step wrong"), std::string::npos)
            << f << ": " << run.step("da0")->summary;
        // The station's file says the same of each bit.
        const nlohmann::json j = nlohmann::json::parse(jsonFileReport(run.report));
        int failing = 0;
        // Adds 1 for each bit value the file marks as not passed; this must equal the count worked
        // out from the limits above.
        for (const nlohmann::json& v : j["steps"][2]["values"])
            failing += v["name"].get<std::string>().rfind("bit", 0) == 0 && !v["pass"].get<bool>();
        EXPECT_EQ(j["steps"][2]["step"], "da0");
        EXPECT_EQ(failing, outside) << f;
    }
}

TEST(CheckRun, TheIsolationSeriesMarksTheChannelTheVerdictFailedAndNoOther)
{
    // The fault text names the source channel, then the channel that picks it up, then the
    // fraction: 1:2:0.05 puts 5 % of channel 1 on channel 2, so channel 2 is the one to be marked.
    const struct {
        const char* fault;
        int failingChannel; // 0: none
    } cases[] = {{"", 0}, {"crosstalk=1:2:0.05", 2}, {"crosstalk=2:1:0.05", 1}, {"crosstalk=2:3:0.01", 3}};
    for (const auto& c : cases) {
        CheckRun run(benchConfig(c.fault));
        const StepResult* iso = run.step("isolation");
        ASSERT_NE(iso, nullptr) << c.fault;
        // Channels 1 and 2 against the other's swing, 3 and 4 through the walk.
        std::set<int> channels;
        for (const IsolationSeries& s : iso->series.isolation) {
            channels.insert(s.channel);
            // Channel 1 is watched while DA1 swings (2 - 1 = 1) and channel 2 while DA0 swings (2
            // - 2 = 0). Channels 3 and 4 have no single swinging output, which is written as -1.
            EXPECT_EQ(s.swingingDa, s.channel <= 2 ? 2 - s.channel : -1) << c.fault;
            EXPECT_EQ(s.points.size(), s.channel <= 2 ? 2u : 32u) << c.fault << " channel " << s.channel;
            const bool failing = std::any_of(s.points.begin(), s.points.end(),
                                             [](const IsolationPoint& p) { return p.failing; });
            // Checked for every series in both directions: the faulty channel must have a failing
            // point, and no other channel may have one.
            EXPECT_EQ(failing, s.channel == c.failingChannel) << c.fault << " channel " << s.channel;
            // The band about zero holds the points the verdict passed.
            for (const IsolationPoint& p : s.points) {
                if (!p.failing) {
                    // The allowance is the full width of the band, so a point may move half of it
                    // either way from zero. The tiny addition only absorbs rounding.
                    EXPECT_LE(std::abs(p.movement), s.allowedCodes / 2 + 1e-9) << c.fault;
                }
            }
        }
        EXPECT_EQ(channels, (std::set<int>{1, 2, 3, 4})) << c.fault;
        EXPECT_EQ(iso->outcome, c.failingChannel ? Outcome::Fail : Outcome::Pass) << c.fault << "\n"
                                                                                  << textReport(run.report, kx::Language::English);
    }
}

namespace {

// The card as a run left it: the acquisition, the D/A outputs, the digital
// output and each counter's rising edges over the next second.
struct CardEnd {
    bool acquiring = false;
    double da0Volts = 0;
    double da1Volts = 0;
    int digitalOut = 0;
    int counter1Edges = 0;
    int counter2Edges = 0;
};

// Looks ahead from the clock's present time without advancing it. Steps of 1 ms are far shorter
// than half a period (20 ms at 25 Hz), so no edge is missed, and a second holds whole periods of
// both waves, so the count does not depend on the phase at which the run ended.
CardEnd endOf(sim::SimBackend& pc, const ManualClock& clock)
{
    sim::SimCard& card = pc.card(0);
    // The values are taken in the order the fields are declared, so reordering CardEnd would mix
    // them up silently. The two edge counts keep their zeros until the loop fills them.
    CardEnd end{card.acquisition().running(), card.daVolts(0), card.daVolts(1), card.digitalOutputLatch()};
    for (int counter : {1, 2}) {
        int edges = 0;
        for (int ms = 1; ms <= 1000; ++ms)
            edges += !card.counterOutput(counter, clock.now() + (ms - 1) / 1000.0) &&
                     card.counterOutput(counter, clock.now() + ms / 1000.0);
        (counter == 1 ? end.counter1Edges : end.counter2Edges) = edges;
    }
    return end;
}

} // namespace

TEST(CheckRun, AStopRequestedDuringTheRunLeavesTheCardAsANormalEndAndJudgesNothingMore)
{
    // What a whole run leaves: the card idle, both D/As at 800, the counters' square waves.
    ManualClock wholeClock;
    sim::SimBackend whole(benchConfig(), wholeClock);
    ManualPacer wholePacer(wholeClock);
    ASSERT_EQ(runCheck(whole.driver(), wholePacer, CheckSettings{}).exitCode(), 0);
    const CardEnd normal = endOf(whole, wholeClock);
    ASSERT_FALSE(normal.acquiring);
    // The comparisons below would mean little if the counters were silent after a normal run too:
    // zero would equal zero.
    ASSERT_GT(normal.counter2Edges, 0);

    const struct {
        const char* when;
        const char* step; // the progress that asks for the stop; "" at once
        // In the unit the step reports its progress in: levels done for the walk, so 5 is reached
        // at the sixth level, and seconds for the acquisition.
        double at;
        // The values follow the step order: 2 is lookup and digital, 4 adds da0 and da1, which are
        // judged from the walk alone.
        size_t judged; // steps run to their verdict before it
    } cases[] = {
        {"before the first driver call returns", "", 0, 0},
        {"at the walk's sixth level", "walk", 5, 2},
        {"a second into the acquisition", "acquisition", 1.0, 4}, // isolation waits for the acquisition
    };
    for (const auto& c : cases) {
        ManualClock clock;
        sim::SimBackend pc(benchConfig(), clock);
        ManualPacer pacer(clock);
        bool asked = !*c.step;
        const Progress progress = [&](const std::string& step, double done, double) {
            // Once set, the request stays set, whatever progress is reported afterwards.
            asked = asked || (step == c.step && done >= c.at);
        };
        DriverAlarm alarm;
        int callsAfterAsking = 0;
        // An empty string means carry on; any other text is the reason that ends up in
        // "interrupted (...)". Calls are counted only once the stop has been asked for.
        alarm.watchForStop([&] {
            callsAfterAsking += asked;
            return asked ? std::string("SIGINT") : std::string();
        });
        const CheckReport r = runCheck(pc.driver(), pacer, CheckSettings{}, progress, &alarm);
        // Exactly one call may see the request. None would mean it was never noticed, and a second
        // that the run kept asking after it had been told to stop.
        EXPECT_EQ(callsAfterAsking, 1) << c.when << ": the run went on after the request";
        EXPECT_EQ(r.error.english(), "interrupted (SIGINT)") << c.when;
        EXPECT_EQ(r.exitCode(), 2) << c.when;
        // Steps that never got their turn are still listed, marked as not judged, so the report
        // has the same shape as that of a whole run.
        EXPECT_EQ(stepNames(r), kAllSteps) << c.when;
        size_t judged = 0;
        for (const StepResult& s : r.steps) {
            judged += s.outcome != Outcome::NotJudged;
            if (s.outcome == Outcome::NotJudged) {
                EXPECT_EQ(s.summary.english(), "not judged: the check was interrupted") << s.name();
            }
        }
        EXPECT_EQ(judged, c.judged) << c.when << "\n" << textReport(r, kx::Language::English);
        const std::string text = textReport(r, kx::Language::English);
        EXPECT_NE(text.find("verdict: ERROR: interrupted (SIGINT)"), std::string::npos) << text;

        const CardEnd end = endOf(pc, clock);
        EXPECT_FALSE(end.acquiring) << c.when << ": StopIntr was not called";
        // When the stop comes first, the counters were never started, so the card is not in the
        // state a whole run leaves and the comparison with it does not apply.
        if (c.judged == 0) {
            EXPECT_EQ(end.counter2Edges, 0) << c.when << ": the card was touched after the lookup";
            continue;
        }
        // Exact equality is intended: an interrupted run must set the very same output levels as a
        // whole one, not levels close to them.
        EXPECT_EQ(end.da0Volts, normal.da0Volts) << c.when;
        EXPECT_EQ(end.da1Volts, normal.da1Volts) << c.when;
        EXPECT_EQ(end.digitalOut, normal.digitalOut) << c.when;
        EXPECT_EQ(end.counter1Edges, normal.counter1Edges) << c.when;
        EXPECT_EQ(end.counter2Edges, normal.counter2Edges) << c.when;
    }
}

TEST(CheckRun, AChannelsPickUpIsIsolationsToNameAndTheDaItBlursIsNotJudged)
{
    // Channel 1 reads DA0 and channel 2 reads DA1, so the blurred step is that of the channel
    // picking up the signal: 1:2 spoils da1 and leaves da0 sound.
    const struct {
        const char* fault;
        const char* blurred; // the D/A step not judged
        const char* sound;   // the other, judged and passing
        const char* words;
    } cases[] = {
        {"crosstalk=1:2:0.05", "da1", "da0", "not judged: channel 2 picks up channel 1 (see isolation)"},
        {"crosstalk=2:1:0.02", "da0", "da1", "not judged: channel 1 picks up channel 2 (see isolation)"},
    };
    for (const auto& c : cases) {
        CheckRun run(benchConfig(c.fault));
        EXPECT_EQ(run.step(c.blurred)->outcome, Outcome::NotJudged) << c.fault << "\n" << textReport(run.report, kx::Language::English);
        EXPECT_EQ(run.step(c.blurred)->summary.english(), c.words) << c.fault;
        EXPECT_TRUE(run.step(c.sound)->pass()) << c.fault << "\n" << textReport(run.report, kx::Language::English);
        // The blurred D/A step does not count as failed, so the one fault is reported once, under
        // isolation.
        EXPECT_EQ(run.failed(), std::set<std::string>{"isolation"}) << c.fault << "\n" << textReport(run.report, kx::Language::English);
    }
    // Pick-up within the isolation limit blurs no level beyond its own: the D/A is judged.
    CheckRun slight(benchConfig("crosstalk=1:2:0.0002"));
    // A fraction of 0.0002 is 100 times smaller than the weaker fault above, and the whole check
    // has to pass with it, the D/A steps included.
    EXPECT_EQ(slight.report.exitCode(), 0) << textReport(slight.report, kx::Language::English);
}
