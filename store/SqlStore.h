#pragma once
// The store over either engine's connection: its migrations, the writing
// of runs with their attempts, and reading them back.
#include <memory>
#include <string>

#include "store/Connection.h"
#include "store/Store.h"

namespace kx::store {

// Migrates the connection's schema to the program's; nullptr, *error set,
// when the store holds a newer schema, tables that are not a store's, or
// refuses the migration.
std::unique_ptr<Store> openSqlStore(std::unique_ptr<Connection> connection, const std::string& where,
                                    Sentence* error);

} // namespace kx::store
