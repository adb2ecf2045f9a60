#pragma once
// The store's tables, one schema for both engines, and the migrations that
// bring an older store up to the program's version (docs/store.md).
#include <string>
#include <vector>

#include "store/Store.h"

namespace kx::store {

// The schema version this program writes; a store holding a newer one is
// refused, an older one migrated on open.
inline constexpr int kSchemaVersion = 2;

// The statements that take a store from version `from` - 1 to `from`
// (from 1: an empty store to the first schema), in the engine's dialect.
std::vector<std::string> migrationTo(int version, Engine engine);

// The statements of version 1 alone, as the first program wrote its stores:
// what a test makes an old store from.
std::vector<std::string> firstSchema(Engine engine);

} // namespace kx::store
