#pragma once
// A check's run as the store keeps it.
#include "check/model/CheckReport.h"
#include "store/StoredRun.h"

namespace kx::store {

// The record of a run the reports describe: its uuid and times from the
// report's head, each step with its measurements, and the acquisition's
// block counts where that step measured them.
StoredRun storedRunOf(const check::CheckReport& report);

// The acquisition's block counts, from the measurements of its step;
// nullopt when the step has none of them (it did not run).
std::optional<StoredAcquisition> acquisitionOfStep(const StoredStep& step);

// The unit a measurement's key ends in: "codes", "V", "%", "scans", "Hz",
// "s", "blocks", "blocks/s"; empty for a count or a ratio.
std::string unitOfKey(const std::string& key);

} // namespace kx::store
