// A driver that notices its blocks late, or whose ADResult takes its time,
// moves no level of the D/A walk: a sound card passes whatever the delay
// the walk can keep up with; which blocks count for a level is decided by
// their content and number alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "check/steps/AcquisitionStep.h"
#include "check/steps/LevelStart.h"
#include "check/steps/WalkCollect.h"
#include "check/writers/Report.h"
#include "tests/check/CheckRun.h"

using namespace kx;
using namespace kx::check;
using namespace kx::test;

TEST(LateDriver, ASoundCardPassesAtEveryNoticeAndADResultDelayTheWalkCanKeepUpWith)
{
    const char* notices[] = {"notice-delay=0:0", "notice-delay=0:10", "notice-delay=10:19", "notice-delay=20:30",
                             "notice-delay=0:30"};
    const char* adResultDelays[] = {"adresult-delay=0", "adresult-delay=12", "adresult-delay=15"};
    const char* styles[] = {"result-style=zero", "result-style=one", "result-style=count", "result-style=random"};
    for (const char* notice : notices)
        for (const char* adResult : adResultDelays)
            for (const char* style : styles)
                for (uint64_t seed = 1; seed <= 10; ++seed) {
                    sim::SimConfig config = benchConfig(notice);
                    ASSERT_EQ(sim::parseFault(adResult, &config.faults), sim::FaultError::None);
                    ASSERT_EQ(sim::parseFault(style, &config.faults), sim::FaultError::None);
                    config.seed = seed;
                    CheckRun run(config);
                    EXPECT_EQ(run.report.exitCode(), 0) << notice << ", " << adResult << ", " << style << ", seed "
                                                        << seed << "\n"
                                                        << textReport(run.report, kx::Language::English);
                }
}

namespace {

// A walk block of channels 1 and 2 at `before` for its first `oldScans` scans
// and at `after` for the rest, with noise of -1, 0, +1, 0 codes.
Block walkBlock(std::array<double, 2> before, std::array<double, 2> after, int oldScans = 0)
{
    constexpr int kPattern[] = {-1, 0, 1, 0};
    Block b{};
    for (int s = 0; s < kWalkScans; ++s)
        for (int ch = 0; ch < kChans; ++ch) {
            const double level = ch < 2 ? (s < oldScans ? before : after)[static_cast<size_t>(ch)] : 2048.0;
            b[static_cast<size_t>(1 + kChans * s + ch)] = static_cast<int16_t>(std::lround(level) + kPattern[s % 4]);
        }
    return b;
}

WalkLevel levelOf(std::array<double, 2> codes)
{
    WalkLevel l;
    const Block b = walkBlock(codes, codes);
    for (int ch = 0; ch < kChans; ++ch) l.ch[static_cast<size_t>(ch)].addChannel(b, ch, kChans, kWalkScans);
    return l;
}

} // namespace

TEST(LevelStart, TheLevelBeginsAfterTheBlocksOfTheLevelBeforeAndTheOneTheWriteFellInto)
{
    // The walk from DA0=800, DA1=7FF to DA0=801, DA1=7FE: one code each.
    const std::array<double, 2> old{0x800, 0x7FF};
    const std::array<double, 2> now{0x801, 0x7FE};
    const Block stale = walkBlock(old, old);
    const Block fresh = walkBlock(now, now);
    const struct {
        const char* what;
        std::vector<Block> blocks; // numbered from 11, after the write
        int64_t firstAfter;        // by the numbers
        int firstOfLevel;          // index into blocks; -1: none
    } cases[] = {
        {"a prompt driver: the block in progress, then the level", {walkBlock(old, now, 30), fresh, fresh}, 99, 1},
        {"the write late in its block", {walkBlock(old, now, 97), fresh, fresh}, 99, 2},
        {"the write early in its block", {walkBlock(old, now, 2), fresh, fresh}, 99, 1},
        {"a late driver: two blocks of the level before first",
         {stale, stale, walkBlock(old, now, 20), fresh}, 99, 3},
        // A block the write split too evenly to tell from the level before
        // costs one block more: the next is taken for the one the write fell into.
        {"the write amid its block", {stale, walkBlock(old, now, 50), fresh, fresh}, 99, 3},
        {"blocks whose number says they came after the write", {stale, fresh, fresh}, 12, 1},
        {"a level that reads as the one before: found by number alone", {stale, stale, stale, stale}, 14, 3},
        {"never found by content or number", {stale, stale, stale}, 99, -1},
    };
    const WalkLevel before = levelOf(old);
    for (const auto& c : cases) {
        LevelStart start(&before, c.firstAfter, CheckLimits{});
        int first = -1;
        for (size_t i = 0; i < c.blocks.size() && first < 0; ++i)
            if (start.holdsLevel(c.blocks[i], 11 + static_cast<int64_t>(i))) first = static_cast<int>(i);
        EXPECT_EQ(first, c.firstOfLevel) << c.what;
    }
    // The first level has no level before: its number alone.
    LevelStart firstLevel(nullptr, 2, CheckLimits{});
    EXPECT_FALSE(firstLevel.holdsLevel(fresh, 1));
    EXPECT_TRUE(firstLevel.holdsLevel(fresh, 2));
}

TEST(LevelStart, TheFirstBlockAfterAWriteByTheFastestPlausibleClock)
{
    const struct {
        double seconds;
        double blocksPerSecond;
        int64_t first;
    } cases[] = {{0.0, 51, 1}, {0.001, 51, 2}, {0.5, 51, 27}, {1.0, 51, 52}, {-0.1, 51, 1}};
    for (const auto& c : cases) EXPECT_EQ(firstBlockAfter(c.seconds, c.blocksPerSecond), c.first) << c.seconds;
}

TEST(LateDriver, OneBlockInSevenLostWithoutAWordFailsTheShortestRunWhereALateDriverLosesNone)
{
    const struct {
        const char* fault;
        double seconds;
        bool lost;
    } cases[] = {
        // drop-every=9 at 2 s: block 9 of 10, lost within the last counts.
        {"drop-every=7", 2.0, true},          {"drop-every=7", 3.0, true},          {"drop-every=9", 2.0, true},
        {"notice-delay=0:30", 2.0, false},    {"notice-delay=150:190", 2.0, false}, {"adresult-delay=15", 2.0, false},
        {"notice-delay=150:190", 3.0, false},
    };
    for (const auto& c : cases)
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            sim::SimConfig config = benchConfig(c.fault);
            config.seed = seed;
            CheckSettings settings;
            settings.durationSeconds = c.seconds;
            settings.analog = false; // the acquisition's stream alone: the walk's is judged on its own
            CheckRun run(config, settings);
            // The block rate fitted to the arrivals is judged apart (a varying notice delay blurs it).
            const bool saidLost = run.wordsOf("acquisition").find("fewer blocks than the scan clock allows") !=
                                  std::string::npos;
            EXPECT_EQ(saidLost, c.lost) << c.fault << " for " << c.seconds << " s, seed " << seed << "\n"
                                        << textReport(run.report, kx::Language::English);
            if (c.lost) {
                EXPECT_FALSE(run.step("acquisition")->pass()) << c.fault;
            }
        }
}

TEST(LateDriver, TheFiguresAddUpAndALateButCompleteStreamIsLateNotLost)
{
    const struct {
        const char* fault;
        double seconds;
        bool passes;
        const char* words; // in the acquisition step's summary
    } cases[] = {
        {"", 3.0, true, ", 0 lost, at most"},
        {"notice-delay=1400:1400", 3.0, true, "0 lost, 7 late (counted 1.40 s after the scan clock completed them)"},
        {"notice-delay=600:600", 2.0, true, "0 lost, 3 late (counted 0.60 s after"},
        {"drop-every=7", 2.0, false, "10 expected, 9 received, 1 lost"},
        {"drop-every=7", 3.0, false, "15 expected, 13 received, 2 lost"},
        {"drop-every=3", 3.0, false, "15 expected, 10 received, 5 lost"},
        // One block lost however near the end: the last count but one, the last, and after the last.
        {"drop-block=13", 3.0, false, "15 expected, 14 received, 1 lost"},
        {"drop-block=14", 3.0, false, "15 expected, 14 received, 1 lost"},
        {"drop-block=15", 3.0, false, "15 expected, 14 received, 1 lost"},
        {"drop-block=10", 2.0, false, "10 expected, 9 received, 1 lost"},
        // A late driver's last block, still to be counted at the end, is said to be so.
        {"notice-delay=0:30", 3.0, true, "0 lost"},
        {"notice-delay=30:30", 3.0, true, "15 expected, 14 received, 0 lost, 1 late (counted 0.03 s after"},
        {"notice-delay=30:30 drop-block=14", 3.0, false, "15 expected, 13 received, 1 lost, 1 late (counted 0.03 s"},
        {"notice-delay=0:30 drop-block=14", 3.0, false, "15 expected, 13 received, 1 lost"},
    };
    for (const auto& c : cases)
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            // One fault, or several apart by spaces.
            sim::SimConfig config = benchConfig();
            std::istringstream faults(c.fault);
            for (std::string f; faults >> f;) ASSERT_EQ(sim::parseFault(f, &config.faults), sim::FaultError::None) << f;
            config.seed = seed;
            CheckSettings settings;
            settings.durationSeconds = c.seconds;
            settings.analog = false; // a notice delay beyond the walk's: the acquisition alone
            CheckRun run(config, settings);
            const StepResult* a = run.step("acquisition");
            EXPECT_EQ(a->pass(), c.passes) << c.fault << ", seed " << seed << "\n" << textReport(run.report, kx::Language::English);
            EXPECT_NE(a->summary.english().find(c.words), std::string::npos) << c.fault << ", seed " << seed << "\n" << a->summary.english();
            const double expected = run.measurement("acquisition", "expected_blocks");
            const double received = run.measurement("acquisition", "blocks");
            const double lost = run.measurement("acquisition", "lost");
            // Received and lost within what the clock owed and the block allowed for timing.
            EXPECT_LE(received + lost, expected + 1) << c.fault << "\n" << a->summary.english();
            // A PASS line reports no lost block.
            if (a->pass()) {
                EXPECT_EQ(lost, 0) << c.fault << "\n" << a->summary.english();
            }
        }
}

TEST(LateDriver, TheWalksOwnStreamIsJudgedAgainstItsOwnClock)
{
    const struct {
        const char* fault;
        bool flagged; // the walk said to be short of blocks, and not judged
    } cases[] = {
        {"drop-every=7", true},         {"drop-every=20", true},       {"notice-delay=0:30", false},
        {"notice-delay=10:19", false},  {"adresult-delay=15", false},  {"scan-clock=0.995", false},
        {"scan-clock=1.005", false},    {"scan-clock=0.9", true},
    };
    for (const auto& c : cases)
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            sim::SimConfig config = benchConfig(c.fault);
            config.seed = seed;
            CheckRun run(config);
            const bool said = run.wordsOf("acquisition").find("fewer blocks than the scan clock allows during the D/A "
                                                              "walk") != std::string::npos;
            EXPECT_EQ(said, c.flagged) << c.fault << ", seed " << seed << "\n" << textReport(run.report, kx::Language::English);
            EXPECT_EQ(run.step("da0")->outcome == Outcome::NotJudged, c.flagged) << c.fault << ", seed " << seed;
        }
}

TEST(LateDriver, WalkBlocksShortCountsWhatTheClockOwed)
{
    // 50 blocks/s; counts seen a poll after each block, at a notice delay that varies.
    const auto counts = [](int blocks, double delay, double jitter, int dropEvery) {
        ArrivalLog log;
        int counted = 0;
        for (int b = 1; b <= blocks; ++b) {
            if (dropEvery > 0 && b % dropEvery == 0) continue;
            ++counted;
            log.add(counted, b * 0.02 + delay + jitter * ((b * 7) % 10) / 10.0 + 0.003);
        }
        return log;
    };
    const struct {
        const char* what;
        ArrivalLog log;
        int64_t shortBy;
    } cases[] = {
        {"prompt", counts(75, 0, 0, 0), 0},
        {"late by 0.4 s", counts(75, 0.4, 0, 0), 0},
        {"late, jittered by 30 ms", counts(75, 0.01, 0.03, 0), 0},
        {"every 7th lost", counts(75, 0, 0, 7), 9},
        {"every 7th lost, late and jittered", counts(75, 0.01, 0.03, 7), 9},
    };
    for (const auto& c : cases) EXPECT_EQ(walkBlocksShort(c.log, 0.0, 50.0, 0.005, 0.01), c.shortBy) << c.what;
}

TEST(LateDriver, ACountersOwnFaultFailsWithItsWordsHoweverLateTheDriverAndAnOffScanClockIsNotTheCounters)
{
    const struct {
        const char* what;
        std::vector<const char*> faults;
        const char* wiring; // empty: the bench's
        std::vector<Outcome> counter1; // any of these
        const char* words;             // in counter 1's step
    } cases[] = {
        {"a sound counter, late driver", {"notice-delay=0:30"}, "", {Outcome::Pass}, "Hz by the scan clock"},
        {"2 % fast, prompt driver", {"counter-rate=1:1.02"}, "", {Outcome::Fail}, "counter 1 runs at 25.5"},
        {"2 % fast, late driver", {"counter-rate=1:1.02", "notice-delay=0:30"}, "", {Outcome::Fail},
         "counter 1 runs at 25.5"},
        {"1 % fast, prompt driver", {"counter-rate=1:1.01"}, "", {Outcome::Fail}, "counter 1 runs at 25.2"},
        // The PC's clock cannot tell the scan clock within 1 % here; counter 2 on time does.
        {"1 % fast, late driver", {"counter-rate=1:1.01", "notice-delay=0:30"}, "", {Outcome::Fail},
         "counter 1 runs at 25.2"},
        // Nothing on time to tell the scan clock by: failed where the PC's clock tells it, else not judged.
        {"1 % fast, counter 2 stuck, late driver", {"counter-rate=1:1.01", "dead-counter=2", "notice-delay=0:30"}, "",
         {Outcome::Fail, Outcome::NotJudged}, "25.2"},
        {"at half its clock, late driver", {"counter-rate=1:0.5", "notice-delay=0:30"}, "", {Outcome::Fail},
         "half the 25 Hz set: its clock or divisor"},
        {"stuck, late driver", {"dead-counter=1", "notice-delay=0:30"}, "", {Outcome::Fail}, "counter 1 does not count"},
        {"no signal on its channel, late driver", {"notice-delay=0:30"}, "da0,da1,ground,counter2", {Outcome::Fail},
         "not wired to channel 3 (J1 pin 20 → channel 3)"},
        // The scan clock off: the counters keep time by the PC's clock.
        {"scan clock 2 % slow, prompt driver", {"scan-clock=0.98"}, "", {Outcome::Pass}, "Hz by the PC clock"},
        {"scan clock 0.5 % fast, prompt driver", {"scan-clock=1.005"}, "", {Outcome::Pass}, "Hz by the PC clock"},
        // Both counters off the scan clock alike: timed by the PC's clock
        // where a late driver's counts tell it closely enough, else not judged.
        {"scan clock 2 % slow, late driver", {"scan-clock=0.98", "notice-delay=0:30"}, "",
         {Outcome::Pass, Outcome::NotJudged}, "by the scan clock"},
    };
    for (const auto& c : cases)
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            sim::SimConfig config = benchConfig();
            for (const char* f : c.faults) ASSERT_EQ(sim::parseFault(f, &config.faults), sim::FaultError::None) << f;
            if (*c.wiring) {
                const auto wiring = sim::parseWiring(c.wiring);
                ASSERT_TRUE(wiring) << c.wiring;
                config.wiring = *wiring;
            }
            config.seed = seed;
            CheckRun run(config);
            const Outcome got = run.step("counter1")->outcome;
            EXPECT_NE(std::find(c.counter1.begin(), c.counter1.end(), got), c.counter1.end())
                << c.what << ", seed " << seed << "\n" << textReport(run.report, kx::Language::English);
            EXPECT_NE(run.wordsOf("counter1").find(c.words), std::string::npos)
                << c.what << ", seed " << seed << "\n" << run.wordsOf("counter1");
        }
}

TEST(LateDriver, TheCountAgainstTheScanClockTellsEachLostBlockWhereverItFalls)
{
    // 5 blocks/s from StartIntr at 0; each count seen at the first 5 ms poll
    // after the driver noticed its block, `delay` plus up to `jitter` late;
    // blocks `dropped` never counted; polls `latePoll` s late at count `lateAt`.
    struct Drive {
        int blocks = 15;
        double delay = 0;
        double jitter = 0;
        std::vector<int> dropped;
        double clockFactor = 1; // the scan clock's rate, in times the one asked
        int lateAt = 0;
        double latePoll = 0;
    };
    const auto drive = [](int blocks = 15, double delay = 0, double jitter = 0, std::vector<int> dropped = {},
                          double clockFactor = 1, int lateAt = 0, double latePoll = 0) {
        return Drive{blocks, delay, jitter, std::move(dropped), clockFactor, lateAt, latePoll};
    };
    const auto runOf = [](const Drive& d) {
        AcquisitionRun run;
        run.pollSeconds = 0.005;
        // The last poll 20 ms after the last block's time by the clock asked for (and any late poll's lag).
        run.lastAskedAt = d.blocks * 0.2 + 0.02 + d.latePoll;
        run.seconds = run.lastAskedAt;
        int64_t count = 0;
        for (int b = 1; b <= d.blocks; ++b) {
            if (std::find(d.dropped.begin(), d.dropped.end(), b) != d.dropped.end()) continue;
            const double noticed = b * 0.2 / d.clockFactor + d.delay + d.jitter * ((b * 7) % 10) / 9.0;
            const bool late = count + 1 == d.lateAt;
            const double seen = std::ceil(noticed / 0.005 - 1e-9) * 0.005 + (late ? d.latePoll : 0.0);
            if (seen > run.lastAskedAt) break;
            ++count;
            run.rises.push_back({count, seen, seen - 0.005 - (late ? d.latePoll : 0.0)});
            run.arrivals.add(static_cast<double>(count), seen);
        }
        return run;
    };
    const struct {
        const char* what;
        Drive drive;
        std::vector<int64_t> lostBetween; // by the scan clock
        int64_t lostAtEnd;
    } cases[] = {
        {"prompt", drive(), {}, 0},
        {"late by 1.4 s alike", drive(75, 1.4), {}, 0},
        {"late by 0..30 ms", drive(15, 0, 0.03), {}, 0},
        {"block 7 lost", drive(15, 0, 0, {7}), {7}, 0},
        {"blocks 13 and 14 lost, within the last three counts", drive(15, 0, 0.03, {13, 14}), {13, 14}, 0},
        {"the last block lost, after the last count", drive(15, 0, 0, {15}), {}, 1},
        {"the last poll 150 ms late: its count's time unsure", drive(15, 0, 0, {}, 1, 15, 0.15), {}, 0},
        {"the scan clock 0.5 % slow for 60 s", drive(300, 0, 0.01, {}, 0.995), {}, 0},
        {"the scan clock 0.5 % slow for 60 s, block 250 lost", drive(300, 0, 0.01, {250}, 0.995), {250}, 0},
    };
    for (const auto& c : cases) {
        const SilentCount s = countAgainstScanClock(runOf(c.drive));
        std::vector<int64_t> between;
        for (const BlockFault& f : s.lostBetween) between.push_back(f.block);
        EXPECT_EQ(between, c.lostBetween) << c.what;
        EXPECT_EQ(s.lostAtEnd, c.lostAtEnd) << c.what;
    }
}
