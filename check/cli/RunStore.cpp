/*
 * Turns the --db option into an open store, or into a sentence saying why there is none, and
 * passes finished runs on to it. With KX_WITH_STORE defined, openRunStore compares an SQLite path
 * with the run's other files, opens the store and wraps it in a RunStore, whose write converts the
 * report for it. Without it, the same function refuses, so that callers need no conditional code.
 */
#include "check/cli/RunStore.h"

#ifdef KX_WITH_STORE
#include <vector>

#include "common/FileIdentity.h"
#include "store/RunOfReport.h"
#include "store/Store.h"
#endif

namespace kx::check {

#ifdef KX_WITH_STORE

namespace {

class StoreOfRuns final : public RunStore {
public:
    explicit StoreOfRuns(std::unique_ptr<store::Store> s) : store_(std::move(s)) {}
    bool write(const CheckReport& run, const WrittenReports& files, std::string* error) override
    {
        // CheckReport has no field for where its files went, so the paths are added here, before
        // the row is written.
        store::StoredRun stored = store::storedRunOf(run);
        stored.jsonFile = files.json;
        stored.junitFile = files.junit;
        stored.htmlFile = files.html;
        return store_->write(stored, error);
    }

private:
    std::unique_ptr<store::Store> store_;
};

} // namespace

std::unique_ptr<RunStore> openRunStore(const CheckOptions& o, Sentence* error)
{
    if (store::engineOf(o.db) == store::Engine::Sqlite) {
        const std::pair<const char*, const std::string*> others[] = {
            {"--json-file", &o.jsonFile}, {"--junit", &o.junitFile}, {"--html", &o.htmlFile},
            {"--log", &o.logFile},        {"--trace", &o.backend.traceFile}, {"--limits", &o.limits.file},
        };
        // Done before the store is opened, so that a clash is refused with nothing opened. An
        // option that was not given has an empty path and is passed over.
        for (const auto& [option, path] : others)
            if (!path->empty() && sameFile(o.db, *path)) {
                *error = Sentence(KX_TEXT("{option} {path} and {other} {otherPath} name the same file: each needs a "
                                          "file of its own"),
                                  {{"option", "--db"}, {"path", o.db}, {"other", option}, {"otherPath", *path}});
                return nullptr;
            }
    }
    Sentence why;
    auto opened = store::Store::open(o.db, &why);
    // The prefix test reads the English wording, whatever language the sentence is later shown in.
    if (!opened) {
        // "--db runs.sqlite: ..." for a file, "--db: PostgreSQL: ..." for a server.
        *error = why.english().rfind(o.db, 0) == 0 ? Sentence(KX_TEXT("--db {reason}"), {{"reason", why}})
                                                   : Sentence(KX_TEXT("--db: {reason}"), {{"reason", why}});
        return nullptr;
    }
    return std::make_unique<StoreOfRuns>(std::move(opened));
}

#else

std::unique_ptr<RunStore> openRunStore(const CheckOptions&, Sentence* error)
{
    *error = Sentence(KX_TEXT("--db: this kx4160-check was built without the results store; write --json-file "
                              "reports and bring them to a store with `kx4160-results ingest`"));
    return nullptr;
}

#endif

} // namespace kx::check
