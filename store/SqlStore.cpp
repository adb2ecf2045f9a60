/*
 * Runs a results store over a connection to either engine. openSqlStore takes the connection over
 * and hands the store out only once migrate has succeeded, so writing and reading can count on
 * tables of the current version. Migration and writing share that one connection, and both open a
 * write transaction that ends in a commit or a rollback. Within it, write passes the runs one by
 * one to the RunWriter, which does not commit by itself.
 */
#include "store/SqlStore.h"

#include "store/RunReader.h"
#include "store/RunWriter.h"
#include "store/Schema.h"
#include "store/Values.h"

namespace kx::store {

namespace {

class SqlStore final : public Store {
public:
    SqlStore(std::unique_ptr<Connection> connection, std::string where)
        : db_(std::move(connection)), where_(std::move(where))
    {
    }

    Engine engine() const override { return db_->engine(); }
    int schemaVersion() const override { return version_; }

    // The engine's words of a refusal are its own; the store's are sentences.
    bool migrate(Sentence* refusal)
    {
        std::string engineWords;
        std::string* error = &engineWords;
        // Ends the transaction before reporting. A sentence already put in *refusal, such as the
        // one for a newer schema, is kept; otherwise the engine's words fill it. The capture is by
        // reference, so it sees text the engine writes later.
        const auto refused = [&] {
            rollback();
            if (refusal->empty()) *refusal = Sentence::verbatim(engineWords);
            return false;
        };
        if (!db_->beginWrite(error)) {
            *refusal = Sentence::verbatim(engineWords);
            return false;
        }
        // Two checks opening a new PostgreSQL store at once: one makes the tables.
        if (db_->engine() == Engine::Postgres && !db_->execute("SELECT pg_advisory_xact_lock(4160030)", error))
            return refused();
        bool hasVersion = false;
        if (!db_->hasTable("schema_version", &hasVersion, error)) return refused();
        int version = 0;
        if (hasVersion) {
            std::vector<Row> rows;
            if (!db_->run("SELECT max(version) FROM schema_version", {}, &rows, error)) return refused();
            version = rows.empty() ? 0 : static_cast<int>(integer(rows[0][0]));
        } else {
            bool hasRun = false;
            if (!db_->hasTable("run", &hasRun, error)) return refused();
            if (hasRun) {
                *refusal = Sentence(KX_TEXT("{where}: holds a table \"run\" but no schema version: it is not a results store"),
                                    {{"where", where_}});
                return refused();
            }
        }
        if (version > kSchemaVersion) {
            *refusal = Sentence(KX_TEXT("{where}: the store's schema is version {version}, newer than this program "
                                        "knows ({known}): use the program that wrote it, or a newer one"),
                                {{"where", where_},
                                 {"version", std::to_string(version)},
                                 {"known", std::to_string(kSchemaVersion)}});
            return refused();
        }
        // Steps through one version at a time: 0, a store without tables, runs 1 and then 2; a
        // store at 1 runs only 2; one at 2 skips the loop and commits nothing new.
        for (int v = version + 1; v <= kSchemaVersion; ++v) {
            for (const std::string& sql : migrationTo(v, db_->engine()))
                if (!db_->execute(sql, error)) return refused();
            // UPDATE changes only a row that exists, so the statements of version 1 have to leave
            // one in schema_version.
            if (v > 1 && !db_->execute("UPDATE schema_version SET version = " + std::to_string(v), error))
                return refused();
        }
        if (!db_->commit(error)) return refused();
        version_ = kSchemaVersion;
        return true;
    }

    bool write(std::span<const StoredRun> runs, WriteCount* count, std::string* error) override
    {
        // Counted apart and copied out after the commit, so a rolled back write leaves *count as
        // it was.
        WriteCount counted;
        if (!db_->beginWrite(error)) return false;
        for (const StoredRun& run : runs) {
            bool added = false;
            if (!writer_.write(run, &added, error)) {
                db_->rollback();
                return false;
            }
            ++(added ? counted.added : counted.alreadyStored);
        }
        if (!db_->commit(error)) {
            db_->rollback();
            return false;
        }
        if (count) *count = counted;
        return true;
    }

    std::optional<StoredRun> readRun(const std::string& uuid, std::string* error) override
    {
        return readStoredRun(*db_, uuid, error);
    }

    std::optional<std::vector<Row>> query(const std::string& sql, const std::vector<Value>& parameters,
                                          std::string* error) override
    {
        std::vector<Row> rows;
        // A query that matches nothing gives an empty vector; nullopt is kept for a refusal.
        if (!db_->run(sql, parameters, &rows, error)) return std::nullopt;
        return rows;
    }

private:
    bool rollback()
    {
        db_->rollback();
        return false;
    }

    std::unique_ptr<Connection> db_;
    // Has to stay declared below db_: members are initialized in declaration order, and this one
    // dereferences db_.
    RunWriter writer_{*db_};
    std::string where_;
    int version_ = 0;
};

} // namespace

std::unique_ptr<Store> openSqlStore(std::unique_ptr<Connection> connection, const std::string& where,
                                    Sentence* error)
{
    auto store = std::make_unique<SqlStore>(std::move(connection), where);
    if (!store->migrate(error)) return nullptr;
    return store;
}

} // namespace kx::store
