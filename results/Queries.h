#pragma once
// The questions kx4160-results asks of a store, each one SQL query that runs
// the same on SQLite and on PostgreSQL (docs/store.md gives them), and
// their answers as plain rows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/Store.h"

namespace kx::results {

// Days are the bench's own: the date part of a run's start as its clock
// gave it ("2027-01-04T09:15:02+08:00" is 2027-01-04), inclusive at both ends.
struct Period {
    std::string since; // "YYYY-MM-DD"; empty: from the first run
    std::string until; // "YYYY-MM-DD"; empty: to the last run
};

enum class GroupBy { Day, Week, Fixture, Operator, Limits, Backend };

// One group's yield. A serial's first attempt is its first run that judged
// the card (PASS or FAIL, not a run whose failure points at the bench); its
// final attempt its last such run. A card counts in the group of its first
// attempt for the first-pass yield and in that of its final attempt for the
// final yield, so the attempts count the cards (serials) each yield is made
// of, once each.
struct YieldRow {
    std::string group; // the day, the Monday of the week, the fixture, ...
    int64_t runs = 0;
    int64_t simRuns = 0;       // of `runs`, on the simulated card
    int64_t firstAttempts = 0; // cards first tested in the group
    int64_t firstPassed = 0;
    int64_t finalAttempts = 0; // cards last tested in the group
    int64_t finalPassed = 0;
};

struct YieldAnswer {
    std::vector<YieldRow> rows; // in the group's order (days in time)
    YieldRow total;             // over the whole period
    int64_t simRunsLeftOut = 0; // runs on the simulated card not counted (no --include-sim)
};

std::optional<YieldAnswer> yieldQuery(store::Store& store, GroupBy by, const Period& period, bool includeSim,
                                      std::string* error);

struct FailedStep {
    std::string name;
    std::string outcome;  // FAIL, NOT JUDGED
    std::string sentence; // the summary made from its format and arguments
    std::string suspect;  // "bench", "card" or empty
};

struct KeyFigure {
    std::string step;
    std::string key;
    double value = 0.0;
    std::string unit;
    std::optional<double> min;
    std::optional<double> max;
    bool within() const { return (!min || value >= *min) && (!max || value <= *max); }
};

struct HistoryRun {
    std::string uuid;
    std::string startedAt;
    std::string verdict;
    std::string backend;
    std::string fixture;
    std::string operatorName;
    std::string limits; // name and version
    std::string error;
    // The report files the run wrote, where its row names them (absolute
    // paths on its bench); empty for one it did not write, or ingest brought.
    std::string htmlFile;
    std::string jsonFile;
    std::string junitFile;
    std::optional<int64_t> attempt; // none: the run is no attempt of the card
    std::vector<FailedStep> failedSteps;
    std::vector<KeyFigure> keyFigures; // a figure per step that decided it (keyFigures)
};

// Of a run's figures that a limit judged, in the steps' order, those that
// decided each step: every one outside its limits, else the step's first
// held between two limits, else its first.
std::vector<KeyFigure> keyFigures(const std::vector<KeyFigure>& judged);

// Every run of the serial, newest first.
std::optional<std::vector<HistoryRun>> historyQuery(store::Store& store, const std::string& serial,
                                                    std::string* error);

// A reason steps fail for: the step and its summary's format, with how often.
struct ParetoRow {
    std::string step;
    std::string format;  // the summary's format, the reason's identity
    std::string example; // the newest such failure's sentence
    int64_t failures = 0;
    int64_t simFailures = 0; // of them, on the simulated card
    int64_t cards = 0;       // distinct serials
};

struct ParetoAnswer {
    std::vector<ParetoRow> rows; // most frequent first
    int64_t simLeftOut = 0;      // failures on the simulated card not counted
};

// The failing steps and their reasons, most frequent first.
std::optional<ParetoAnswer> paretoQuery(store::Store& store, const Period& period, bool includeSim,
                                                  std::string* error);

struct TrendRow {
    std::string day;
    std::string fixture; // empty unless grouped by fixture
    int64_t count = 0;
    int64_t simCount = 0; // of `count`, on the simulated card
    double mean = 0.0;
    double min = 0.0;
    double max = 0.0;
};

struct TrendAnswer {
    std::vector<TrendRow> rows; // by day, then fixture
    int64_t simLeftOut = 0;     // values measured on the simulated card not counted
};

// A measured value's mean, min and max per day (and fixture).
std::optional<TrendAnswer> trendQuery(store::Store& store, const std::string& key, bool byFixture,
                                                const Period& period, bool includeSim, std::string* error);

// A run's line of the export: one row per run, oldest first.
struct ExportRun {
    std::string uuid, startedAt, endedAt, serial, operatorName, fixture, host, program, backend, limits,
        limitsSha256, verdict, failedSteps, notTested, error;
    int64_t exitCode = 0;
    std::optional<int64_t> attempt;
    double seconds = 0.0;
};

std::optional<std::vector<ExportRun>> exportQuery(store::Store& store, const Period& period, std::string* error);

// A query as it is sent: its SQL with "?" places and their values.
struct Sql {
    std::string text;
    std::vector<store::Value> parameters;
};

// The yield's one statement: the runs counted per group, backend, attempt,
// last attempt and verdict, from which yieldQuery sums the answer.
Sql yieldSql(store::Engine engine, GroupBy by, const Period& period, bool includeSim);

// The statement with its values written in, as a shell (sqlite3, psql)
// takes it.
std::string literalSql(const Sql& sql);

// The week's Monday as "YYYY-Www" (its ISO 8601 week), for a Monday "YYYY-MM-DD".
std::string isoWeekName(const std::string& monday);

} // namespace kx::results
