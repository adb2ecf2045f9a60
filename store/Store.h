#pragma once
// The results store: a SQLite file on a bench's local disk, or the line's
// PostgreSQL server. Opening it migrates its schema to the program's; a
// run is written whole in one transaction or not at all.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/Sentence.h"
#include "store/StoredRun.h"

namespace kx::store {

enum class Engine { Sqlite, Postgres };

// What --db names: a PostgreSQL connection ("postgresql://...",
// "postgres://...", or libpq's "key=value" form beginning with one of its
// keywords, such as "service=line" or "host=db dbname=kx"), else the path
// of a SQLite file ("runs=2.sqlite" too).
Engine engineOf(const std::string& where);

// A value bound to a query's "?" or read from its result.
using Value = std::variant<std::monostate, int64_t, double, std::string>;
using Row = std::vector<Value>;

// What ingest added: runs new to the store, and those it held already.
struct WriteCount {
    int added = 0;
    int alreadyStored = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // Opens the store `where` names and brings its schema to the program's
    // version, creating the tables in an empty store. nullptr, with *error
    // a sentence for the user, when it cannot: a file on a network file
    // system, one that is not a store, a schema newer than the program
    // knows, a password in the connection text, a server that refuses.
    static std::unique_ptr<Store> open(const std::string& where, Sentence* error);
    // The same, the sentence in English (for a program whose errors are).
    static std::unique_ptr<Store> open(const std::string& where, std::string* error);

    virtual Engine engine() const = 0;
    // The schema version the store holds (the program's, once open).
    virtual int schemaVersion() const = 0;

    // Writes the runs in one transaction: all or none. A run whose uuid the
    // store holds already is left as it is (counted as already stored).
    virtual bool write(std::span<const StoredRun> runs, WriteCount* count, std::string* error) = 0;
    bool write(const StoredRun& run, std::string* error);

    // The run with the uuid; nullopt when the store has none (or on an
    // error, *error then set).
    virtual std::optional<StoredRun> readRun(const std::string& uuid, std::string* error) = 0;

    // A query of the store: "?" marks a parameter, as in SQLite; each row's
    // values in the columns' order (INTEGER as int64_t, REAL as double,
    // TEXT as std::string, NULL as monostate). nullopt, *error set, when
    // the engine refuses it.
    virtual std::optional<std::vector<Row>> query(const std::string& sql, const std::vector<Value>& parameters,
                                                  std::string* error) = 0;
};

} // namespace kx::store
