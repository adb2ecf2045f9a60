#pragma once
// What the store asks of an engine: statements with "?" parameters, kept
// prepared by their text, and plain statements without any. The store's
// logic is written once over it.
#include <span>
#include <string>
#include <vector>

#include "store/Store.h"

namespace kx::store {

class Connection {
public:
    virtual ~Connection() = default;
    virtual Engine engine() const = 0;

    // Runs one statement, prepared once by its text and kept; its rows go to
    // *rows when given. false, *error set, when the engine refuses it.
    virtual bool run(const std::string& sql, std::span<const Value> parameters, std::vector<Row>* rows,
                     std::string* error) = 0;
    // Runs a statement without parameters, unprepared (BEGIN, a migration's DDL).
    virtual bool execute(const std::string& sql, std::string* error) = 0;

    // A transaction that writes: in SQLite one that takes the write lock at
    // once, so that two benches writing together wait rather than fail.
    virtual bool beginWrite(std::string* error) = 0;
    bool commit(std::string* error) { return execute("COMMIT", error); }
    void rollback()
    {
        std::string ignored;
        execute("ROLLBACK", &ignored);
    }

    // Whether the table exists in the store's schema.
    virtual bool hasTable(const std::string& name, bool* exists, std::string* error) = 0;
};

} // namespace kx::store
