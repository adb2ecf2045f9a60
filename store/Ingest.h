#pragma once
// Brings the JSON reports of any bench into a store: a Windows bench's, or
// one that was offline. Idempotent by the runs' uuids: the same report
// twice adds nothing.
#include <string>
#include <vector>

#include "store/Store.h"

namespace kx::store {

struct IngestResult {
    int reports = 0;       // files read as reports
    int added = 0;         // runs new to the store
    int alreadyStored = 0; // runs it held already
    // "FILE: why", for each file that is not a report; the others go in.
    std::vector<std::string> refused;
    std::string error; // the store refused a write: the runs of that transaction are not in it
};

// How many reports go in one transaction.
inline constexpr size_t kIngestBatch = 500;

// Reads each input: a file as a report whatever its name, a folder for the
// files in it and below it whose names end in ".json", in the order of
// their paths; kIngestBatch reports to a transaction.
IngestResult ingestReports(Store& store, const std::vector<std::string>& inputs);

// One line of what was added, then a line per refused file:
// "ingest: 12 reports, 10 runs added, 2 already in the store".
std::string ingestSummary(const IngestResult& result);

// 0 when every input was a report and was written; 2 otherwise.
int ingestExitCode(const IngestResult& result);

} // namespace kx::store
