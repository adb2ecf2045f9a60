#pragma once
// The results store a station names with --db: opened, and its schema
// migrated, before the card is touched; each run written to it whole after
// its reports and before its log line.
#include <memory>
#include <string>

#include "check/cli/CheckOptions.h"
#include "check/model/CheckReport.h"

namespace kx::check {

class RunStore {
public:
    virtual ~RunStore() = default;
    // Writes the run in one transaction; false, *error the reason, when the
    // store did not take it.
    virtual bool write(const CheckReport& run, std::string* error) = 0;
};

// The store of o.db; nullptr, *error a sentence beginning "--db", when it
// cannot be had: a file on a network file system, one that is no store, a
// newer schema, a password in the connection text, a server that refuses,
// a file that another output names too, or a build without a store.
std::unique_ptr<RunStore> openRunStore(const CheckOptions& o, Sentence* error);

} // namespace kx::check
