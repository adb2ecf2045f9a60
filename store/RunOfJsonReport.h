#pragma once
// A run as a JSON report of kx4160-check gives it (--json-file): what
// ingest brings into a store from any bench, a Windows one or one that was
// offline.
#include <optional>
#include <string>

#include "store/StoredRun.h"

namespace kx::store {

// The run the report's bytes describe. A report written before runs had
// uuids gets one made from its bytes (contentUuid), and its end from its
// start and its time. nullopt, *why a phrase ("not JSON", "no verdict"),
// for bytes that are not such a report.
std::optional<StoredRun> storedRunOfJsonReport(const std::string& bytes, std::string* why);

} // namespace kx::store
