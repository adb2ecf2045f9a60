#pragma once
// A run's rows written to the store's tables, and its card's attempts
// numbered again, inside the caller's transaction.
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "store/Connection.h"
#include "store/StoredRun.h"

namespace kx::store {

class RunWriter {
public:
    explicit RunWriter(Connection& db) : db_(db) {}

    // false, *error set, when the engine refused a row: the caller rolls
    // back. *added is false for a run whose uuid the store holds already,
    // which is left as it is.
    bool write(const StoredRun& run, bool* added, std::string* error);

    // The head of one table's insert (RunWriter.cpp).
    struct RowsInsert;

private:
    bool insertRows(const RowsInsert& insert, const std::vector<Value>& values, std::string* error);
    const std::string& rowsStatement(const RowsInsert& insert, size_t n);

    Connection& db_;
    std::map<std::pair<const char*, size_t>, std::string> statements_;
};

} // namespace kx::store
