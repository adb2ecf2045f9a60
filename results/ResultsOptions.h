#pragma once
// kx4160-results' command line: a query and its options.
#include <optional>
#include <string>
#include <vector>

#include "common/Language.h"
#include "results/Queries.h"

namespace kx::results {

enum class Query { Yield, History, Pareto, Trend, Export, Ingest };

struct ResultsOptions {
    Query query = Query::Yield;
    std::string db;                  // --db: a SQLite file, or a PostgreSQL connection
    std::string subject;             // history's serial, trend's key
    std::vector<std::string> inputs; // ingest's files and folders
    GroupBy by = GroupBy::Day;
    bool byFixture = false; // trend --by fixture
    Period period;
    bool includeSim = false;
    bool json = false;
    bool csv = false;
    bool sql = false; // yield: print its statement for a shell instead of running it
    std::string htmlFile;
    Language language = Language::Chinese;
};

// Parses argv[1..]. On --help/--version or an error it prints what is due and
// returns nullopt with *exitCode set (0, or 2 for a usage error).
std::optional<ResultsOptions> parseResultsOptions(const std::vector<std::string>& args, int* exitCode);

// A date as --since and --until take it: "YYYY-MM-DD", a day that exists.
bool isDate(const std::string& text);

std::string resultsUsage(Language language);

} // namespace kx::results
