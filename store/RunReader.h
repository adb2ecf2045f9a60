#pragma once
// A run read back from the store's tables, the record that was written.
#include <optional>
#include <string>

#include "store/Connection.h"
#include "store/StoredRun.h"

namespace kx::store {

// The run with the uuid; nullopt when the store has none, or on an error
// (*error then set).
std::optional<StoredRun> readStoredRun(Connection& db, const std::string& uuid, std::string* error);

} // namespace kx::store
