/*
 * Decides from the text naming a store which engine it means, and opens it. engineOf looks only at
 * the text, never at the disk or a server. Store::open then gets a connection from that engine's
 * opener and passes it to openSqlStore, which migrates it, so both engines end in the same kind of
 * store. A failure at either stage gives nullptr with the sentence set by the stage that failed.
 */
#include "store/Store.h"

#include <string_view>

#include "store/SqlStore.h"
#include "store/SqliteConnection.h"
#ifdef KX_STORE_POSTGRES
#include "store/PostgresConnection.h"
#endif

namespace kx::store {

namespace {

// The keywords of libpq's connection parameters a line's text begins with.
constexpr std::string_view kConnectionKeywords[] = {
    "host", "hostaddr", "port", "dbname", "user", "password", "passfile", "service", "options",
    "application_name", "connect_timeout", "client_encoding", "sslmode", "sslcert", "sslkey", "sslrootcert",
    "target_session_attrs", "channel_binding", "gssencmode", "krbsrvname", "keepalives", "requiressl",
};

// libpq's "key = value ..." form: the text begins with one of its keywords
// and "=", so that a file named "runs=2.sqlite" stays a file.
bool isKeywordForm(std::string_view where)
{
    while (!where.empty() && (where.front() == ' ' || where.front() == '\t')) where.remove_prefix(1);
    const size_t end = where.find_first_of(" \t=");
    // Text without a blank or "=" cannot be a key and value, so it is a path.
    if (end == std::string_view::npos) return false;
    const std::string_view keyword = where.substr(0, end);
    std::string_view rest = where.substr(end);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '=') return false;
    // The whole word has to match, in lower case. "host = db" gives "host" with "=" next and is a
    // connection; "runs=2.sqlite" gives "runs", which is not listed, and "my runs.sqlite" already
    // stopped at the missing "=".
    for (const std::string_view k : kConnectionKeywords)
        if (keyword == k) return true;
    return false;
}

} // namespace

Engine engineOf(const std::string& where)
{
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0) return Engine::Postgres;
    return isKeywordForm(where) ? Engine::Postgres : Engine::Sqlite;
}

std::unique_ptr<Store> Store::open(const std::string& where, Sentence* error)
{
    if (where.empty()) {
        *error = Sentence(KX_TEXT("no store given"));
        return nullptr;
    }
    std::unique_ptr<Connection> connection;
    if (engineOf(where) == Engine::Postgres) {
#ifdef KX_STORE_POSTGRES
        connection = openPostgres(where, error);
#else
        *error = Sentence(KX_TEXT("this build has no PostgreSQL: keep a SQLite store on the bench's disk and bring its "
                                  "runs to the line's store with `kx4160-results ingest` of its JSON reports"));
        return nullptr;
#endif
    } else {
        connection = openSqlite(where, error);
    }
    // The opener has already set *error.
    if (!connection) return nullptr;
    return openSqlStore(std::move(connection), where, error);
}

std::unique_ptr<Store> Store::open(const std::string& where, std::string* error)
{
    Sentence why;
    // The argument's type picks the Sentence overload, so this does not call itself. *error is
    // written only on failure.
    std::unique_ptr<Store> store = open(where, &why);
    if (!store) *error = why.english();
    return store;
}

// Without a count, the caller cannot tell a new run from one already stored: both return true.
bool Store::write(const StoredRun& run, std::string* error) { return write(std::span<const StoredRun>(&run, 1), nullptr, error); }

} // namespace kx::store
