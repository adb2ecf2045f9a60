/*
 * Defines the words once for the console tables and the HTML page, each as a Text from which
 * text() picks the language. Several are more than headings: the code joins them with numbers,
 * names and punctuation, so their trailing spaces and placeholders are part of how they work.
 */
#pragma once
// The words of kx4160-results' tables and page, in each of its languages.
#include "common/Text.h"

namespace kx::results {

inline constexpr Text kDay = KX_TEXT("day");
inline constexpr Text kWeek = KX_TEXT("week");
// This word and the next three also stand inside history's lines, right before the value, so they
// must read well as a label too.
inline constexpr Text kFixture = KX_TEXT("fixture");
inline constexpr Text kOperator = KX_TEXT("operator");
inline constexpr Text kLimits = KX_TEXT("limits");
inline constexpr Text kBackend = KX_TEXT("backend");
inline constexpr Text kRuns = KX_TEXT("runs");
// Heads the simulated share in three tables: runs in yield, failures in pareto, values in trend.
inline constexpr Text kSimRuns = KX_TEXT("on sim");
inline constexpr Text kFirstPassYield = KX_TEXT("first-pass yield");
inline constexpr Text kFinalYield = KX_TEXT("final yield");
inline constexpr Text kTotal = KX_TEXT("total");
inline constexpr Text kNotGiven = KX_TEXT("(not given)");
// Printed in place of the whole table, as kNoFailures and kNoValues are.
inline constexpr Text kNoRuns = KX_TEXT("No runs in the store match.");
// The count is appended directly, hence the colon and the space at the end; the two other "left
// out" texts work alike.
inline constexpr Text kSimLeftOut = KX_TEXT("runs on the simulated card left out (--include-sim counts them): ");
inline constexpr Text kSimIncluded = KX_TEXT("runs on the simulated card are counted (--include-sim)");
inline constexpr Text kSimFailuresLeftOut = KX_TEXT("failures on the simulated card left out (--include-sim counts them): ");
inline constexpr Text kSimValuesLeftOut = KX_TEXT("values measured on the simulated card left out (--include-sim counts them): ");
inline constexpr Text kSimMark = KX_TEXT("SIMULATED CARD");
// Ends in a space because the serial follows at once, as the key does after kTrendOf.
inline constexpr Text kHistoryOf = KX_TEXT("History of serial ");
inline constexpr Text kNoHistory = KX_TEXT("The store holds no run of this serial.");
// The place must keep the name "n" in each language: attemptText fills it by that name, and
// sentence() would print any other as it is written.
inline constexpr Text kAttempt = KX_TEXT("attempt {n}");
inline constexpr Text kNoAttempt = KX_TEXT("no attempt of the card");
inline constexpr Text kStarted = KX_TEXT("started");
inline constexpr Text kReports = KX_TEXT("reports");
inline constexpr Text kVerdict = KX_TEXT("verdict");
inline constexpr Text kError = KX_TEXT("error");
inline constexpr Text kFailedSteps = KX_TEXT("failed steps");
inline constexpr Text kKeyFigures = KX_TEXT("key figures");
inline constexpr Text kSuspectBench = KX_TEXT("points at the bench");
inline constexpr Text kStep = KX_TEXT("step");
inline constexpr Text kReason = KX_TEXT("reason");
inline constexpr Text kFailures = KX_TEXT("failures");
inline constexpr Text kShare = KX_TEXT("share");
inline constexpr Text kCumulative = KX_TEXT("cumulative");
inline constexpr Text kCards = KX_TEXT("cards");
inline constexpr Text kNoFailures = KX_TEXT("No step failed in the runs that match.");
inline constexpr Text kTrendOf = KX_TEXT("Trend of ");
// Heads the number of measurements in a trend, while kValue heads a single measured figure.
inline constexpr Text kValues = KX_TEXT("values");
inline constexpr Text kValue = KX_TEXT("value");
inline constexpr Text kMean = KX_TEXT("mean");
inline constexpr Text kMin = KX_TEXT("min");
inline constexpr Text kMax = KX_TEXT("max");
inline constexpr Text kNoValues = KX_TEXT("No run in the store measured this key.");
inline constexpr Text kYieldHeading = KX_TEXT("Yield");
inline constexpr Text kParetoHeading = KX_TEXT("Failing steps and reasons");
inline constexpr Text kPageTitle = KX_TEXT("KX4160 test results");
inline constexpr Text kStore = KX_TEXT("store");
inline constexpr Text kPeriod = KX_TEXT("period");
inline constexpr Text kWhole = KX_TEXT("every run");
// Heads the bounds of one key figure; kLimits names what runs are grouped by.
inline constexpr Text kLimit = KX_TEXT("limit");

} // namespace kx::results
