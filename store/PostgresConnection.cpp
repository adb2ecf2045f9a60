/*
 * Runs the store's SQL over one libpq connection and turns the answers into rows of Value.
 * openPostgres refuses a connection text with a password, connects, and hands the connection to an
 * object that closes it. A statement with parameters goes through run, which prepares it once for
 * its text and sends the parameters as text; execute sends plain SQL at once, as beginWrite does.
 * Both end in collect, which reads the result or its error and frees it.
 */
#include "store/PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <map>

#include "common/SystemError.h"

namespace kx::store {

namespace {

// The type numbers of pg_type the store's columns and queries give.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

// "?" places as PostgreSQL numbers them ($1, $2 ...), outside quoted text.
std::string numberedPlaces(const std::string& sql)
{
    std::string out;
    int n = 0;
    char quote = 0;
    // "a = ? AND b = '?'" becomes "a = $1 AND b = '?'". A doubled quote inside quoted text closes
    // and reopens it, so the state is right again after the pair.
    for (const char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            // Appended piece by piece: GCC 12 at -O3 warns falsely
            // (-Wrestrict) about operator+ of a literal and a string.
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

// libpq's message on one line: its lines joined, its end trimmed.
std::string trimmed(const std::string& s)
{
    std::string out;
    // "ERROR: x\nDETAIL: y\n" becomes "ERROR: x; DETAIL: y": a line end with nothing but blanks
    // and line ends after it stops the copy.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n') {
            out += s[i];
        } else if (s.find_first_not_of("\n ", i) == std::string::npos) {
            break; // the end
        } else if (i + 1 < s.size() && s[i + 1] == '\t') {
            out += ' '; // a continued line
            ++i;
        } else {
            out += "; ";
        }
    }
    return out;
}

// Not for a null, which holds no string and would make std::get throw; run handles nulls before it
// calls this. to_chars writes the shortest text that reads back as the same double, at most 24
// characters, and takes no notice of the locale's decimal sign.
std::string parameterText(const Value& v)
{
    if (std::holds_alternative<int64_t>(v)) return std::to_string(std::get<int64_t>(v));
    if (std::holds_alternative<double>(v)) {
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
        return std::string(buf, end.ptr);
    }
    return std::get<std::string>(v);
}

// The results come as text, so the column's type decides how it is read. Null is asked first
// because PQgetvalue gives an empty string for it, the same as for an empty text. A boolean
// becomes the integer 1 or 0, and types not listed stay text.
Value valueOf(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column)) return std::monostate{};
    const char* text = PQgetvalue(result, row, column);
    const std::string s(text, static_cast<size_t>(PQgetlength(result, row, column)));
    switch (PQftype(result, column)) {
    case kInt2:
    case kInt4:
    case kInt8: return static_cast<int64_t>(std::strtoll(s.c_str(), nullptr, 10));
    case kBool: return int64_t{s == "t" ? 1 : 0};
    case kFloat4:
    case kFloat8:
    case kNumeric: return std::strtod(s.c_str(), nullptr);
    default: return s;
    }
}

// Owns the connection; a copy would close it a second time. Prepared statements belong to the
// server session, so prepared_ holds good exactly as long as db_ does.
class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(PGconn* db) : db_(db) {}
    ~PostgresConnection() override { PQfinish(db_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    Engine engine() const override { return Engine::Postgres; }

    bool run(const std::string& sql, std::span<const Value> parameters, std::vector<Row>* rows,
             std::string* error) override
    {
        const std::string* name = prepare(sql, error);
        if (!name) return false;
        std::vector<std::string> texts(parameters.size());
        // Both vectors get their full size first: values points into the strings of texts, and a
        // vector that grew would move them and leave those pointers dangling.
        std::vector<const char*> values(parameters.size());
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (std::holds_alternative<std::monostate>(parameters[i])) {
                // libpq takes a null pointer as SQL NULL.
                values[i] = nullptr;
                continue;
            }
            texts[i] = parameterText(parameters[i]);
            values[i] = texts[i].c_str();
        }
        // No lengths or formats are given because the parameters are all text; the last 0 asks for
        // the results as text, which valueOf relies on.
        PGresult* result = PQexecPrepared(db_, name->c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                          nullptr, 0);
        return collect(result, rows, error);
    }

    bool execute(const std::string& sql, std::string* error) override
    {
        return collect(PQexec(db_, sql.c_str()), nullptr, error);
    }

    bool beginWrite(std::string* error) override { return execute("BEGIN", error); }

    // Looks in the current schema only, so a table of the same name in another schema does not
    // count. *exists is left as it was when the query fails.
    bool hasTable(const std::string& name, bool* exists, std::string* error) override
    {
        std::vector<Row> rows;
        const Value parameter = name;
        if (!run("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                 "AND table_name = ?",
                 {&parameter, 1}, &rows, error))
            return false;
        *exists = !rows.empty() && std::get<int64_t>(rows[0][0]) > 0;
        return true;
    }

private:
    // Names run "kx1", "kx2" and so on, by the number already prepared. A statement enters the map
    // only once the server has taken it, so a refused one can be tried again. The pointer returned
    // stays good while others are added, since std::map does not move its entries.
    const std::string* prepare(const std::string& sql, std::string* error)
    {
        if (const auto found = prepared_.find(sql); found != prepared_.end()) return &found->second;
        std::string name = "kx";
        name += std::to_string(prepared_.size() + 1);
        if (!collect(PQprepare(db_, name.c_str(), numberedPlaces(sql).c_str(), 0, nullptr), nullptr, error))
            return nullptr;
        return &prepared_.emplace(sql, std::move(name)).first->second;
    }

    bool collect(PGresult* result, std::vector<Row>* rows, std::string* error)
    {
        // libpq gives no result at all when memory runs out or the command cannot be sent; the
        // reason is then with the connection. PQclear takes a null result too.
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(db_);
            if (error) *error = "PostgreSQL: " + trimmed(message && *message ? message : PQerrorMessage(db_));
            PQclear(result);
            return false;
        }
        // Rows are added after those already in *rows, so a caller that uses its vector again
        // clears it first.
        if (rows) {
            const int n = PQntuples(result);
            const int columns = PQnfields(result);
            for (int r = 0; r < n; ++r) {
                Row row;
                row.reserve(static_cast<size_t>(columns));
                for (int c = 0; c < columns; ++c) row.push_back(valueOf(result, r, c));
                rows->push_back(std::move(row));
            }
        }
        PQclear(result);
        return true;
    }

    PGconn* db_;
    // From the SQL as the caller wrote it, with its "?" places, to the statement's name on the
    // server.
    std::map<std::string, std::string, std::less<>> prepared_;
};

} // namespace

// PQconninfoParse reads both the URI and the "key=value" form, so a password is found in either.
// It lists only what the text itself gives, so a PGPASSWORD in the environment is not taken for
// one. An empty password is let through.
Sentence passwordRefusal(const std::string& where)
{
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(where.c_str(), &parseError);
    if (!options) {
        // libpq's reason names the faulty part, which may be the password: not repeated.
        PQfreemem(parseError);
        return Sentence(KX_TEXT("the PostgreSQL connection text cannot be read (see libpq's connection strings)"));
    }
    bool password = false;
    // The list ends with an entry whose keyword is null.
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val && *o->val) password = true;
    PQconninfoFree(options);
    if (!password) return {};
    return Sentence(KX_TEXT("the PostgreSQL connection text holds a password, which would show in the list of "
                            "processes: give it by PGPASSFILE, ~/.pgpass or a service file (service=NAME) instead"));
}

std::unique_ptr<Connection> openPostgres(const std::string& where, Sentence* error)
{
    if (Sentence refused = passwordRefusal(where); !refused.empty()) {
        *error = std::move(refused);
        return nullptr;
    }
    // A failed connection still gives an object, which holds the reason and must be finished; null
    // means no memory. The message is therefore read before PQfinish.
    PGconn* db = PQconnectdb(where.c_str());
    if (!db || PQstatus(db) != CONNECTION_OK) {
        *error = Sentence(KX_TEXT("PostgreSQL: cannot connect ({system})"),
                          {{"system", quotedSystemWords(trimmed(db ? PQerrorMessage(db) : "out of memory"))}});
        PQfinish(db);
        return nullptr;
    }
    // The store's own messages are read in English; its texts are UTF-8.
    PQsetClientEncoding(db, "UTF8");
    // From here the object closes db, so no later return may finish it.
    auto connection = std::make_unique<PostgresConnection>(db);
    std::string ignored;
    // The setting only keeps lesser notices away, so the connection is given out even if the
    // server refuses it.
    connection->execute("SET client_min_messages = warning", &ignored);
    return connection;
}

} // namespace kx::store
