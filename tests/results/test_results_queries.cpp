// The queries' answers against a hand-made table of runs, the same on
// SQLite and on PostgreSQL: first-pass against final yield with retests and
// runs that are no attempt of the card, the simulated card left out, a
// card's history newest first, the Pareto's order, a value's trend per day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/Queries.h"
#include "tests/store/SampleRuns.h"
#include "tests/store/StoreTargets.h"

using namespace kx::results;
using namespace kx::store;
using kx::store::test::sampleRun;

namespace {

// One run of the table: the sample run with its fixture, backend, the step
// that fails and why, and the noise figure the trend follows.
struct TableRun {
    const char* serial;
    const char* startedAt;
    const char* verdict;
    const char* fixture = "F-01";
    const char* backend = "maker";
    const char* failingStep = nullptr; // the FAIL's step, when not counter1
    const char* suspect = "card";
    double noise = 1.0; // the noise step's channel0_rms_codes
    const char* noiseLimit = "1.5";
};

// Days are the benches' own: B's first run is on 01-05 at its bench though
// it is still 01-04 in UTC.
const std::vector<TableRun>& table()
{
    static const std::vector<TableRun> runs = {
        // A: fails on the card, passes its retest the same day.
        {"A", "2027-01-04T09:00:00+08:00", "FAIL", "F-01", "maker", "noise", "card", 2.0},
        {"A", "2027-01-04T10:00:00+08:00", "PASS", "F-01", "maker", nullptr, "card", 1.0},
        // B: passes at once.
        {"B", "2027-01-04T11:00:00+08:00", "PASS", "F-02", "maker", nullptr, "card", 1.2},
        // C: its first failure points at the bench (no attempt), then passes.
        {"C", "2027-01-04T12:00:00+08:00", "FAIL", "F-02", "maker", "counter1", "bench", 1.4},
        {"C", "2027-01-05T09:00:00+08:00", "PASS", "F-02", "maker", nullptr, "card", 1.1},
        // D: a run that could not judge it, then fails twice.
        {"D", "2027-01-05T10:00:00+08:00", "ERROR", "F-01"},
        {"D", "2027-01-05T11:00:00+08:00", "FAIL", "F-01", "maker", "noise", "card", 2.2},
        {"D", "2027-01-06T09:00:00+08:00", "FAIL", "F-01", "maker", "noise", "card", 2.4},
        // E: on the simulated card.
        {"E", "2027-01-05T12:00:00+08:00", "PASS", "F-03", "sim", nullptr, "card", 9.0},
        {"H", "2027-01-06T10:00:00+08:00", "FAIL", "F-03", "sim", "da0", "card", 9.0},
        // G: fails on the counter.
        {"G", "2027-01-06T11:00:00+08:00", "FAIL", "F-02", "maker", "counter1", "card", 1.3},
    };
    return runs;
}

StoredRun storedRun(const TableRun& t, int n)
{
    const std::string verdict = t.verdict;
    StoredRun run = sampleRun(kx::store::test::testUuid(n), t.serial, t.startedAt, verdict == "FAIL" ? "PASS" : verdict);
    run.fixture = t.fixture;
    run.backend = t.backend;
    if (run.backend == "sim") run.libraries.clear();
    // A run that judged the card wrote its page; an ERROR here wrote none.
    if (verdict != "ERROR") run.htmlFile = "/srv/reports/" + run.uuid + ".html";
    StoredStep* noise = nullptr;
    for (StoredStep& s : run.steps)
        if (s.name == "noise") noise = &s;
    noise->measurements.push_back({"channel0_rms_codes", t.noise, "codes", std::nullopt, 1.5});
    if (verdict == "FAIL") {
        run.verdict = "FAIL";
        run.exitCode = 1;
        for (StoredStep& s : run.steps) {
            if (s.name != t.failingStep) continue;
            s.outcome = "FAIL";
            s.suspect = t.suspect;
            if (s.name == "noise") {
                s.summaryFormat = "channel {channel} noise {rms} codes rms, at most {limit}";
                s.summaryArguments = {{"channel", "0"}, {"rms", std::to_string(t.noise).substr(0, 3)},
                                      {"limit", t.noiseLimit}};
            } else {
                s.summaryFormat = "{step} out of its limits";
                s.summaryArguments = {{"step", s.name}};
            }
            s.summary = "English summary of " + s.name;
        }
    }
    return run;
}

class ResultsQueries : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        KX_STORE_TARGET_OR_SKIP(GetParam(), target_);
        std::string error;
        store_ = Store::open(target_->where(), &error);
        ASSERT_TRUE(store_) << error;
        std::vector<StoredRun> runs;
        for (size_t i = 0; i < table().size(); ++i) runs.push_back(storedRun(table()[i], static_cast<int>(i) + 1));
        WriteCount count;
        ASSERT_TRUE(store_->write(runs, &count, &error)) << error;
        ASSERT_EQ(count.added, static_cast<int>(runs.size()));
    }

    YieldAnswer yield(GroupBy by, bool includeSim = false, Period period = {})
    {
        std::string error;
        auto a = yieldQuery(*store_, by, period, includeSim, &error);
        EXPECT_TRUE(a) << error;
        return a.value_or(YieldAnswer{});
    }

    std::unique_ptr<kx::store::test::StoreTarget> target_;
    std::unique_ptr<Store> store_;
};

// group, runs, sim runs, first attempts, passed first, final attempts, passed last
using Counts = std::tuple<std::string, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;

Counts counts(const YieldRow& r)
{
    return {r.group, r.runs, r.simRuns, r.firstAttempts, r.firstPassed, r.finalAttempts, r.finalPassed};
}

std::vector<Counts> counts(const YieldAnswer& a)
{
    std::vector<Counts> out;
    for (const YieldRow& r : a.rows) out.push_back(counts(r));
    return out;
}

TEST_P(ResultsQueries, YieldPerDayCountsEachCardsFirstAndLastAttemptThatJudgedIt)
{
    const YieldAnswer a = yield(GroupBy::Day);
    // 01-04: A fails then passes, B passes, C's bench failure is no attempt.
    // 01-05: C's first attempt passes, D's ERROR is none, its FAIL is its first.
    // 01-06: D's last attempt fails; G fails its only one.
    EXPECT_EQ(counts(a), (std::vector<Counts>{
                             {"2027-01-04", 4, 0, 2, 1, 2, 2},
                             {"2027-01-05", 3, 0, 2, 1, 1, 1},
                             {"2027-01-06", 2, 0, 1, 0, 2, 0},
                         }));
    EXPECT_EQ(counts(a.total), (Counts{"", 9, 0, 5, 2, 5, 3}));
    EXPECT_EQ(a.simRunsLeftOut, 2);
}

TEST_P(ResultsQueries, TheSimulatedCardCountsOnlyWhenAsked)
{
    const YieldAnswer a = yield(GroupBy::Day, true);
    EXPECT_EQ(counts(a), (std::vector<Counts>{
                             {"2027-01-04", 4, 0, 2, 1, 2, 2},
                             {"2027-01-05", 4, 1, 3, 2, 2, 2},
                             {"2027-01-06", 3, 1, 2, 0, 3, 0},
                         }));
    EXPECT_EQ(counts(a.total), (Counts{"", 11, 2, 7, 3, 7, 4}));
    EXPECT_EQ(a.simRunsLeftOut, 0);
    // A group of simulated runs alone is no group without --include-sim.
    EXPECT_EQ(counts(yield(GroupBy::Backend)), (std::vector<Counts>{{"maker", 9, 0, 5, 2, 5, 3}}));
}

TEST_P(ResultsQueries, YieldByOtherGroupsAndPeriods)
{
    EXPECT_EQ(counts(yield(GroupBy::Fixture)), (std::vector<Counts>{
                                                   {"F-01", 5, 0, 2, 0, 2, 1},
                                                   {"F-02", 4, 0, 3, 2, 3, 2},
                                               }));
    // 2027-01-04 is a Monday: the three days are one ISO week.
    EXPECT_EQ(counts(yield(GroupBy::Week)), (std::vector<Counts>{{"2027-01-04", 9, 0, 5, 2, 5, 3}}));
    // A period counts the first attempts made in it: D's first is on 01-05.
    const YieldAnswer late = yield(GroupBy::Day, false, {"2027-01-06", ""});
    EXPECT_EQ(counts(late), (std::vector<Counts>{{"2027-01-06", 2, 0, 1, 0, 2, 0}}));
    EXPECT_EQ(counts(late.total), (Counts{"", 2, 0, 1, 0, 2, 0}));
    EXPECT_EQ(late.simRunsLeftOut, 1);
    EXPECT_TRUE(yield(GroupBy::Day, false, {"2026-12-01", "2026-12-31"}).rows.empty());
}

TEST_P(ResultsQueries, HistoryIsNewestFirstWithTheFailedStepsSentences)
{
    std::string error;
    const auto d = historyQuery(*store_, "D", &error);
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->size(), 3u);
    EXPECT_EQ((*d)[0].startedAt, "2027-01-06T09:00:00+08:00");
    EXPECT_EQ((*d)[1].startedAt, "2027-01-05T11:00:00+08:00");
    EXPECT_EQ((*d)[2].startedAt, "2027-01-05T10:00:00+08:00");
    EXPECT_EQ((*d)[0].attempt, 2);
    EXPECT_EQ((*d)[1].attempt, 1);
    EXPECT_EQ((*d)[2].attempt, std::nullopt); // the ERROR run judged nothing
    ASSERT_EQ((*d)[0].failedSteps.size(), 1u);
    EXPECT_EQ((*d)[0].failedSteps[0].name, "noise");
    EXPECT_EQ((*d)[0].failedSteps[0].sentence, "channel 0 noise 2.4 codes rms, at most 1.5");
    EXPECT_EQ((*d)[2].failedSteps.size(), 1u); // the acquisition not judged
    EXPECT_EQ((*d)[2].failedSteps[0].outcome, "NOT JUDGED");
    EXPECT_EQ((*d)[2].error, "QueryBuf returned -1");
    EXPECT_EQ((*d)[0].htmlFile, "/srv/reports/" + (*d)[0].uuid + ".html");
    EXPECT_EQ((*d)[2].htmlFile, "");
    // The figure out of its limit is among the key figures, judged.
    bool found = false;
    for (const KeyFigure& f : (*d)[0].keyFigures)
        if (f.key == "channel0_rms_codes") {
            found = true;
            EXPECT_DOUBLE_EQ(f.value, 2.4);
            EXPECT_FALSE(f.within());
        }
    EXPECT_TRUE(found);

    const auto c = historyQuery(*store_, "C", &error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->size(), 2u);
    EXPECT_EQ((*c)[1].attempt, std::nullopt); // its bench failure
    EXPECT_EQ((*c)[1].failedSteps.at(0).suspect, "bench");
    const auto none = historyQuery(*store_, "no such card", &error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->empty());
}

TEST_P(ResultsQueries, ParetoIsMostFrequentFirstGroupedByTheSummarysFormat)
{
    std::string error;
    const auto p = paretoQuery(*store_, {}, false, &error);
    ASSERT_TRUE(p) << error;
    ASSERT_EQ(p->rows.size(), 2u);
    // Noise three times (A once, D twice) with other figures each time, one reason.
    EXPECT_EQ(p->rows[0].step, "noise");
    EXPECT_EQ(p->rows[0].failures, 3);
    EXPECT_EQ(p->rows[0].cards, 2);
    EXPECT_EQ(p->rows[0].example, "channel 0 noise 2.4 codes rms, at most 1.5"); // the newest
    EXPECT_EQ(p->rows[1].step, "counter1");
    EXPECT_EQ(p->rows[1].failures, 2);
    EXPECT_EQ(p->rows[1].example, "counter1 out of its limits");
    EXPECT_EQ(p->simLeftOut, 1);

    const auto withSim = paretoQuery(*store_, {}, true, &error);
    ASSERT_TRUE(withSim) << error;
    ASSERT_EQ(withSim->rows.size(), 3u);
    EXPECT_EQ(withSim->rows[2].step, "da0");
    EXPECT_EQ(withSim->rows[2].simFailures, 1);

    const auto lastDay = paretoQuery(*store_, {"2027-01-06", "2027-01-06"}, false, &error);
    ASSERT_TRUE(lastDay) << error;
    ASSERT_EQ(lastDay->rows.size(), 2u);
    EXPECT_EQ(lastDay->rows[0].failures, 1);
    EXPECT_EQ(lastDay->rows[0].step, "counter1"); // a tie falls to the step's name
}

TEST_P(ResultsQueries, TrendGivesMeanMinAndMaxPerDay)
{
    std::string error;
    const auto t = trendQuery(*store_, "channel0_rms_codes", false, {}, false, &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->rows.size(), 3u);
    EXPECT_EQ(t->rows[0].day, "2027-01-04");
    EXPECT_EQ(t->rows[0].count, 4);
    EXPECT_NEAR(t->rows[0].mean, (2.0 + 1.0 + 1.2 + 1.4) / 4, 1e-9);
    EXPECT_DOUBLE_EQ(t->rows[0].min, 1.0);
    EXPECT_DOUBLE_EQ(t->rows[0].max, 2.0);
    EXPECT_EQ(t->rows[1].count, 3); // the simulated card's 9.0 left out
    EXPECT_DOUBLE_EQ(t->rows[1].max, 2.2);
    EXPECT_EQ(t->simLeftOut, 2);

    const auto byFixture = trendQuery(*store_, "channel0_rms_codes", true, {"2027-01-04", "2027-01-04"}, false, &error);
    ASSERT_TRUE(byFixture) << error;
    ASSERT_EQ(byFixture->rows.size(), 2u);
    EXPECT_EQ(byFixture->rows[0].fixture, "F-01");
    EXPECT_NEAR(byFixture->rows[0].mean, 1.5, 1e-9);
    EXPECT_EQ(byFixture->rows[1].fixture, "F-02");
    EXPECT_NEAR(byFixture->rows[1].mean, 1.3, 1e-9);

    const auto unknown = trendQuery(*store_, "no_such_key", false, {}, true, &error);
    ASSERT_TRUE(unknown) << error;
    EXPECT_TRUE(unknown->rows.empty());
}

TEST_P(ResultsQueries, ExportHasEveryRunOldestFirstWithItsFailedSteps)
{
    std::string error;
    const auto runs = exportQuery(*store_, {}, &error);
    ASSERT_TRUE(runs) << error;
    ASSERT_EQ(runs->size(), table().size());
    EXPECT_EQ(runs->front().serial, "A");
    EXPECT_EQ(runs->front().failedSteps, "noise");
    EXPECT_EQ(runs->back().serial, "G");
    EXPECT_EQ(runs->back().failedSteps, "counter1");
    EXPECT_EQ((*runs)[7].serial, "E");
    EXPECT_EQ((*runs)[7].backend, "sim");
}

INSTANTIATE_TEST_SUITE_P(Engines, ResultsQueries, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& param) {
                             return std::string(kx::store::test::engineName(param.param));
                         });

} // namespace
