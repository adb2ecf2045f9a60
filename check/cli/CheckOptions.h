#pragma once
// kx4160-check's command line.
#include <optional>
#include <string>
#include <vector>

#include "check/model/BoardIdentity.h"
#include "check/model/CheckLimitsFile.h"
#include "check/model/CheckReport.h"
#include "check/model/CheckSettings.h"
#include "driver/Backend.h"

namespace kx::check {

struct CheckOptions {
    BackendOptions backend;
    CheckSettings settings; // settings.limits from `limits`
    LimitSet limits = builtInLimits();
    BoardIdentity identity;
    std::string jsonFile;  // the JSON report, written whole
    std::string junitFile; // the JUnit XML report, written whole
    std::string logFile;   // the results log, a CSV line appended per run
    std::string htmlFile;  // the HTML report a person reads, written whole
    std::string db;        // the results store: a SQLite file or a PostgreSQL connection
    bool json = false;
    bool verbose = false;
};

// Parses argv[1..]. On --help/--version or an error it prints what is due and
// returns nullopt with *exitCode set (0, or 2 for a usage error, a limits
// file that cannot be read whole, or an identity text that is refused). With
// told, an error is given there in English instead of printed.
std::optional<CheckOptions> parseCheckOptions(const std::vector<std::string>& args, int* exitCode,
                                              std::string* told = nullptr);

} // namespace kx::check
