/*
 * Gives a test a store location of its own and removes it in the target's destructor, so the
 * target must outlive every use of where(). SQLite gets a temporary folder, PostgreSQL a database
 * created and dropped over short connections to the server's postgres database.
 */
#include "StoreTargets.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

namespace kx::store::test {

namespace {

class SqliteTarget final : public StoreTarget {
public:
    SqliteTarget()
    {
        // mkdtemp writes the unique name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/kx4160-store-XXXXXX";
        folder_ = ::mkdtemp(tmpl);
    }
    // Removing the whole folder also takes any journal files SQLite leaves beside the database.
    ~SqliteTarget() override { std::filesystem::remove_all(folder_); }
    std::string where() const override { return folder_ + "/runs.sqlite"; }

private:
    std::string folder_;
};

// The server of the environment (PGHOST, PGPORT, PGUSER, PGDATABASE as
// pg_virtualenv sets them): a database made for the test, dropped after it.
class PostgresTarget final : public StoreTarget {
public:
    static std::unique_ptr<PostgresTarget> make(std::string* why)
    {
        // The process id separates test processes and the counter separates targets within one:
        // process 4321 names its second database kx_store_test_4321_2.
        static std::atomic<int> made{0};
        const std::string name = "kx_store_test_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
        if (!maintenance("CREATE DATABASE " + name, why))
            return nullptr;
        // The object exists only once CREATE DATABASE has succeeded, so the destructor never drops
        // a database this class did not make.
        return std::unique_ptr<PostgresTarget>(new PostgresTarget(name));
    }
    ~PostgresTarget() override
    {
        std::string ignored;
        // FORCE ends sessions still connected, which would otherwise block the drop.
        maintenance("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", &ignored);
    }
    std::string where() const override { return "dbname=" + name_; }

private:
    explicit PostgresTarget(std::string name) : name_(std::move(name)) {}

    static bool maintenance(const std::string& sql, std::string* why)
    {
        PGconn* db = PQconnectdb("dbname=postgres");
        if (PQstatus(db) != CONNECTION_OK) {
            *why = std::string("no PostgreSQL server reachable (run the suite under pg_virtualenv, as scripts/test "
                               "does): ") + PQerrorMessage(db);
            PQfinish(db);
            return false;
        }
        PGresult* result = PQexec(db, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        // The message belongs to the result, so it is copied before PQclear frees it.
        if (!ok) *why = sql + ": " + PQresultErrorMessage(result);
        PQclear(result);
        PQfinish(db);
        return ok;
    }

    std::string name_;
};

} // namespace

// The suite also uses these as test name suffixes, where GoogleTest accepts no spaces or dashes.
const char* engineName(Engine engine) { return engine == Engine::Sqlite ? "SQLite" : "PostgreSQL"; }

bool engineRequired(Engine engine)
{
    const char* required = std::getenv("KX_STORE_PG_REQUIRED");
    // Unset, empty and "0" all mean not required.
    return engine == Engine::Postgres && required && *required && std::string(required) != "0";
}

std::unique_ptr<StoreTarget> makeTarget(Engine engine, std::string* why)
{
    if (engine == Engine::Sqlite) return std::make_unique<SqliteTarget>();
    return PostgresTarget::make(why);
}

} // namespace kx::store::test
