#pragma once
// A SQLite file on a local disk, in WAL mode with synchronous=FULL: a run
// is on the disk when its transaction commits.
#include <memory>
#include <string>

#include "common/Sentence.h"
#include "store/Connection.h"

namespace kx::store {

// nullptr, with *error a sentence naming the file, when the file cannot be
// opened for writing (its folder or the file read-only, a network file
// system, a file that is not a SQLite database).
std::unique_ptr<Connection> openSqlite(const std::string& path, Sentence* error);

} // namespace kx::store
