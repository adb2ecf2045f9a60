#pragma once
// A finished run filed where the station asked for it: its report files,
// then the results store, then the results log's line.
#include <functional>
#include <string>
#include <vector>

#include "check/cli/CheckOptions.h"
#include "check/cli/RunStore.h"
#include "check/model/CheckReport.h"
#include "driver/Backend.h"

namespace kx::check {

// The maker's libraries the run loaded, each with the SHA-256 of its file
// (none where the file cannot be read again), so that a store tells which
// driver judged the card.
std::vector<LoadedLibrary> loadedLibraries(const kx::Backend& backend);

// Writes the reports o names (JSON, JUnit, HTML), then the run to its store
// (where there is one), then the log's line; each file or store that could
// not take it is told to `failed` with the reason, and the rest are still
// written. The log and the store carry the run's final verdict: ERROR when a
// report is missing or the store did not take the run, or the log's line
// could not be written; where `filed` is given it gets the run with that
// verdict, so that what is shown afterwards tells what the log tells. False
// when anything could not be written.
bool fileRun(const CheckOptions& o, const CheckReport& run, RunStore* store,
             const std::function<void(const Sentence& why)>& failed, CheckReport* filed = nullptr);

} // namespace kx::check
