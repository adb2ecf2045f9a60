#pragma once
// The answers as one self-contained HTML page, made as the card report is:
// its style sheet, the figures as inline SVG, no file or script beside it.
#include <string>

#include "common/Language.h"
#include "results/Queries.h"

namespace kx::results {

// What the page's head says of the answer.
struct PageHead {
    std::string store;   // what --db named, a connection without its secrets
    std::string query;   // "yield --by day"
    Period period;
    bool includeSim = false;
};

std::string yieldPage(const PageHead& head, const YieldAnswer& answer, GroupBy by, Language language);
std::string historyPage(const PageHead& head, const std::string& serial, const std::vector<HistoryRun>& runs,
                        Language language);
std::string paretoPage(const PageHead& head, const ParetoAnswer& answer, Language language);
std::string trendPage(const PageHead& head, const std::string& key, const TrendAnswer& answer, bool byFixture,
                      Language language);

} // namespace kx::results
