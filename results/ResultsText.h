#pragma once
// The answers as tables a person reads in a console, in the chosen language.
#include <string>

#include "common/Language.h"
#include "results/Queries.h"
#include "results/TextTable.h"

namespace kx::results {

// "96.5%", or "-" when there is nothing to divide by.
std::string percent(int64_t part, int64_t whole);

// A value as the tables print it: up to four significant decimals, no
// trailing zeros, '.' whatever the locale.
std::string figure(double value);

// The group's name as a person reads it (a week as "2027-W01").
std::string groupName(GroupBy by, const std::string& group);

// The tables alone, which the console and the HTML page both show; the
// text functions add the notes (what was left out) under them.
TextTable yieldTable(const YieldAnswer& answer, GroupBy by, bool includeSim, Language language);
TextTable paretoTable(const ParetoAnswer& answer, bool includeSim, Language language);
TextTable trendTable(const TrendAnswer& answer, bool byFixture, bool includeSim, Language language);
// A history run's key figures.
TextTable figuresTable(const HistoryRun& run, Language language);

std::string yieldNotes(const YieldAnswer& answer, bool includeSim, Language language);
std::string paretoNotes(const ParetoAnswer& answer, Language language);
std::string trendNotes(const TrendAnswer& answer, Language language);

// "attempt 2", or what says that the run is no attempt of the card.
std::string attemptText(const std::optional<int64_t>& attempt, Language language);

// The report files the run's row names, HTML first, ", " between; empty
// when it names none.
std::string reportFilesText(const HistoryRun& run);

std::string yieldText(const YieldAnswer& answer, GroupBy by, bool includeSim, Language language);
std::string historyText(const std::string& serial, const std::vector<HistoryRun>& runs, Language language);
std::string paretoText(const ParetoAnswer& answer, bool includeSim, Language language);
std::string trendText(const std::string& key, const TrendAnswer& answer, bool byFixture, bool includeSim,
                      Language language);

} // namespace kx::results
