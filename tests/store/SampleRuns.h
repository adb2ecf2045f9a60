#pragma once
// Runs as a bench's check would store them, made by hand.
#include <ostream>
#include <string>

#include "store/StoredRun.h"

namespace kx::store::test {

// A whole run on the maker backend: nine steps, each with measurements, the
// acquisition's counts, two libraries; `verdict` PASS or FAIL (the counter1
// step failing, on the card), or ERROR (the acquisition not judged).
StoredRun sampleRun(const std::string& uuid, const std::string& serial, const std::string& startedAt,
                    const std::string& verdict = "PASS");

// A uuid of the test's own for number n.
std::string testUuid(int n);

} // namespace kx::store::test

namespace kx::store {
// A record as text, field by field, for a failing comparison.
void PrintTo(const StoredRun& run, std::ostream* out);
} // namespace kx::store
