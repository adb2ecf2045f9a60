#pragma once
// The line's PostgreSQL server, reached by libpq.
#include <memory>
#include <string>

#include "common/Sentence.h"
#include "store/Connection.h"

namespace kx::store {

// `where` is a libpq connection text: a "postgresql://" URI or the
// "key=value" form ("service=line"). A password in it is refused: libpq
// reads one from its own sources (PGPASSWORD, PGPASSFILE, ~/.pgpass, the
// service file), never from a command line another user can read. nullptr,
// *error a sentence that never repeats the text, when it cannot connect.
std::unique_ptr<Connection> openPostgres(const std::string& where, Sentence* error);

// Empty when the connection text holds no password; else the refusal.
Sentence passwordRefusal(const std::string& where);

} // namespace kx::store
