#include "store/Store.h"

#include "store/SqlStore.h"
#include "store/SqliteConnection.h"
#ifdef KX_STORE_POSTGRES
#include "store/PostgresConnection.h"
#endif

namespace kx::store {

Engine engineOf(const std::string& where)
{
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0) return Engine::Postgres;
    // libpq's "key=value" form: no file name of a bench's store holds "=".
    if (where.find('=') != std::string::npos) return Engine::Postgres;
    return Engine::Sqlite;
}

std::unique_ptr<Store> Store::open(const std::string& where, std::string* error)
{
    if (where.empty()) {
        *error = "no store given";
        return nullptr;
    }
    std::unique_ptr<Connection> connection;
    if (engineOf(where) == Engine::Postgres) {
#ifdef KX_STORE_POSTGRES
        connection = openPostgres(where, error);
#else
        *error = "this build has no PostgreSQL: keep a SQLite store on the bench's disk and bring its runs to the "
                 "line's store with `kx4160-results ingest` of its JSON reports";
        return nullptr;
#endif
    } else {
        connection = openSqlite(where, error);
    }
    if (!connection) return nullptr;
    return openSqlStore(std::move(connection), where, error);
}

bool Store::write(const StoredRun& run, std::string* error) { return write(std::span<const StoredRun>(&run, 1), nullptr, error); }

} // namespace kx::store
