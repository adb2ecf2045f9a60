#pragma once
// The answers for a program to read (--json): one JSON object on a line,
// counts as numbers, every run on the simulated card flagged.
#include <string>

#include "results/Queries.h"

namespace kx::results {

std::string yieldJson(const YieldAnswer& answer, GroupBy by, const Period& period, bool includeSim);
std::string historyJson(const std::string& serial, const std::vector<HistoryRun>& runs);
std::string paretoJson(const ParetoAnswer& answer, const Period& period, bool includeSim);
std::string trendJson(const std::string& key, const TrendAnswer& answer, bool byFixture, const Period& period,
                      bool includeSim);

const char* groupByName(GroupBy by);

} // namespace kx::results
