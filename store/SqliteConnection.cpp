/*
 * Drives one SQLite database file through the engine-neutral Connection interface. openSqlite
 * checks the path, opens the file and hands it to a SqliteConnection, whose configure has to
 * succeed before a caller gets the connection. After that, run sends parameterized SQL through
 * prepare, bind and rowOf, keeping compiled statements for reuse, while execute is for plain
 * statements whose results nobody reads. Refusals by SQLite pass through failed, which reads the
 * error last recorded on the shared handle, so it has to be called before another SQLite call
 * replaces that error.
 */
#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

#include "common/SystemError.h"
#include "common/Utf8Path.h"

#include "store/LocalDisk.h"

namespace kx::store {

namespace {

// How long a writer waits for another bench's transaction on the same file.
constexpr int kBusyTimeoutMs = 60000;

class SqliteConnection final : public Connection {
public:
    // Takes ownership of the handle: from here on the destructor closes it.
    SqliteConnection(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    ~SqliteConnection() override
    {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // ones.
        for (auto& [sql, statement] : prepared_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Engine engine() const override { return Engine::Sqlite; }

    bool run(const std::string& sql, std::span<const Value> parameters, std::vector<Row>* rows,
             std::string* error) override
    {
        sqlite3_stmt* statement = prepare(sql, error);
        if (!statement) return false;
        // The statement may come from the cache with an earlier run's state. SQLite refuses to
        // bind to one that is still mid-run, and reset alone keeps the old values, so both calls
        // are needed; a parameter left unbound is then NULL.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        // SQLite numbers its parameters from 1, so parameters[0] goes to the first "?".
        for (size_t i = 0; i < parameters.size(); ++i)
            if (!bind(statement, static_cast<int>(i + 1), parameters[i])) return failed(error);
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // The reset does not lose the cause: sqlite3_reset reports the failed step's error
                // again, and failed reads it from the handle. Rows already appended to *rows stay
                // there.
                sqlite3_reset(statement);
                return failed(error);
            }
            if (rows) rows->push_back(rowOf(statement));
        }
        // A statement left unreset after its last row could keep its read transaction open, and
        // with it hold back checkpoints of the log.
        sqlite3_reset(statement);
        return true;
    }

    bool execute(const std::string& sql, std::string* error) override
    {
        // Accepts several statements in one text, unlike run, and bypasses the cache.
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || failed(error);
    }

    // IMMEDIATE takes the write lock at the start, where the busy timeout applies. A plain BEGIN
    // would take it at the first write, and that can fail at once if another connection has
    // written since this transaction's first read.
    bool beginWrite(std::string* error) override { return execute("BEGIN IMMEDIATE", error); }

    bool hasTable(const std::string& name, bool* exists, std::string* error) override
    {
        std::vector<Row> rows;
        const Value parameter = name;
        if (!run("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {&parameter, 1}, &rows, error))
            return false;
        *exists = !rows.empty() && std::get<int64_t>(rows[0][0]) > 0;
        return true;
    }

    // The open's settings; false, *error set, when the file refuses them.
    bool configure(std::string* error)
    {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        std::vector<Row> rows;
        // The first read of the file: a file that is not a database says so here.
        // Benches opening a new store at once contend for the switch to the
        // write-ahead log, and SQLite answers that contention at once, without
        // the busy timeout: it is tried again for as long as the timeout.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        while (!run("PRAGMA journal_mode = WAL", {}, &rows, error)) {
            if ((sqlite3_errcode(db_) & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() > giveUp) return false;
            // The mode is taken from rows[0] below, so nothing from a failed attempt may remain.
            rows.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string mode = rows.empty() ? "" : textOf(rows[0][0]);
        if (mode != "wal") {
            *error = path_ + ": SQLite would not use its write-ahead log here (journal mode \"" + mode + "\")";
            return false;
        }
        // Both settings belong to the connection, not the file, so they are made at every open.
        // SQLite ignores a change of foreign_keys inside a transaction, so this has to come before
        // the first beginWrite.
        return execute("PRAGMA synchronous = FULL", error) && execute("PRAGMA foreign_keys = ON", error);
    }

private:
    static std::string textOf(const Value& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }

    sqlite3_stmt* prepare(const std::string& sql, std::string* error)
    {
        // The key is the exact SQL text: values belong in parameters, since each different text
        // adds a statement that is kept until the connection closes. Cached statements outlive a
        // migration because SQLite recompiles them when the schema changes.
        if (const auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK) {
            failed(error);
            return nullptr;
        }
        prepared_.emplace(sql, statement);
        return statement;
    }

    static bool bind(sqlite3_stmt* s, int i, const Value& v)
    {
        if (std::holds_alternative<int64_t>(v)) return sqlite3_bind_int64(s, i, std::get<int64_t>(v)) == SQLITE_OK;
        if (std::holds_alternative<double>(v)) return sqlite3_bind_double(s, i, std::get<double>(v)) == SQLITE_OK;
        if (std::holds_alternative<std::string>(v)) {
            const std::string& text = std::get<std::string>(v);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive
            // the call. The length is passed, so embedded zero bytes are kept.
            return sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        }
        return sqlite3_bind_null(s, i) == SQLITE_OK;
    }

    static Row rowOf(sqlite3_stmt* s)
    {
        Row row;
        const int columns = sqlite3_column_count(s);
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER: row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(s, c))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(s, c)); break;
            case SQLITE_NULL: row.emplace_back(std::monostate{}); break;
            default: {
                // The text is fetched before its length because sqlite3_column_text may convert
                // the value, and sqlite3_column_bytes then counts the converted form. Blobs land
                // here too and come back as strings; a null pointer, as for an empty blob, becomes
                // "".
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                row.emplace_back(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, c))));
            }
            }
        }
        return row;
    }

    bool failed(std::string* error) const
    {
        // The extended code carries its primary code in the low byte, hence the masks below:
        // SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, SQLITE_IOERR.
        const int code = sqlite3_extended_errcode(db_);
        std::string why = sqlite3_errmsg(db_);
        if ((code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT)
            why = "the file is not a results store or is damaged (" + why + ")";
        else if ((code & 0xff) == SQLITE_FULL)
            why = "the disk is full (" + why + ")";
        else if ((code & 0xff) == SQLITE_READONLY)
            why = "the file cannot be written (" + why + ")";
        else if ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CANTOPEN) {
            // SQLite's own words name no cause: the system's do.
            if (const int system = sqlite3_system_errno(db_); system != 0)
                why += ": " + systemErrorText(static_cast<unsigned long>(system));
        }
        if (error) *error = path_ + ": " + why;
        return false;
    }

    sqlite3* db_;
    std::string path_;
    std::map<std::string, sqlite3_stmt*, std::less<>> prepared_;
};

} // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path, Sentence* error)
{
    if (const std::string remote = networkFileSystemOf(path); !remote.empty()) {
        *error = Sentence(KX_TEXT("{path}: the store is on a network file system ({remote}), where SQLite's locks "
                                  "cannot be trusted: keep it on the bench's local disk, and bring its runs to the "
                                  "line's store with ingest"),
                          {{"path", path}, {"remote", remote}});
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::path file = utf8Path(path);
    if (std::filesystem::is_directory(file, ec)) {
        *error = Sentence(KX_TEXT("{path}: is a folder, not a store's file"), {{"path", path}});
        return nullptr;
    }
    // Made absolute first, because a bare "runs.sqlite" has an empty parent path; this way the
    // working directory is checked. The error_code overloads report a failure without throwing.
    if (const auto folder = std::filesystem::absolute(file, ec).parent_path(); !std::filesystem::is_directory(folder, ec)) {
        *error = Sentence(KX_TEXT("{path}: its folder does not exist"), {{"path", path}});
        return nullptr;
    }
    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it at the
    // same time.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        *error = Sentence(KX_TEXT("{path}: cannot open the store ({system})"),
                          {{"path", path}, {"system", quotedSystemWords(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))}});
        // A failed open usually still yields a handle that has to be closed; when there is none,
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // Opening for read and write falls back to read-only on a write-protected file and still
    // returns SQLITE_OK, so it has to be asked here, before configure tries to write.
    if (sqlite3_db_readonly(db, "main") == 1) {
        *error = Sentence(KX_TEXT("{path}: the store cannot be written (the file is read-only)"), {{"path", path}});
        sqlite3_close(db);
        return nullptr;
    }
    // The connection owns db from here, so the return below needs no sqlite3_close.
    auto connection = std::make_unique<SqliteConnection>(db, path);
    // SQLite's refusal names the file; its words are the engine's.
    if (std::string refused; !connection->configure(&refused)) {
        *error = Sentence::verbatim(refused);
        return nullptr;
    }
    return connection;
}

} // namespace kx::store
