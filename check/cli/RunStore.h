#pragma once
// The results store a station names with --db: opened, and its schema
// migrated, before the card is touched; each run written to it whole after
// its reports and before its log line.
#include <memory>
#include <string>

#include "check/cli/CheckOptions.h"
#include "check/model/CheckReport.h"

namespace kx::check {

// The report files a run wrote, as absolute paths, for its row in the store
// to name them; empty where none of that kind was written.
struct WrittenReports {
    std::string json;
    std::string junit;
    std::string html;
};

class RunStore {
public:
    virtual ~RunStore() = default;
    // Writes the run in one transaction, its row naming the files; false,
    // *error the reason, when the store did not take it.
    virtual bool write(const CheckReport& run, const WrittenReports& files, std::string* error) = 0;
};

// The store of o.db; nullptr, *error a sentence beginning "--db", when it
// cannot be had: a file on a network file system, one that is no store, a
// newer schema, a password in the connection text, a server that refuses,
// a file that another output names too, or a build without a store.
std::unique_ptr<RunStore> openRunStore(const CheckOptions& o, Sentence* error);

} // namespace kx::check
