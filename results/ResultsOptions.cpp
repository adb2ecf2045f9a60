/*
 * Turns the command line into a ResultsOptions, or into an exit code when there is nothing to run.
 * Three steps follow each other: --help and --version are looked for anywhere, then the query and
 * its subject or inputs are taken from the front, then CommandLineReader reads the options from
 * what is left. Only after that are the combinations checked, since options may come in any order
 * and a rule can depend on one that stands last. The first rule broken ends the parse with a
 * message on stderr and exit code 2.
 */
#include "results/ResultsOptions.h"

#include <cstdio>
#include <span>

#include "common/CommandLine.h"
#include "common/ConsoleOutput.h"
#include "common/OptionValue.h"

namespace kx::results {
namespace {

// Its return type is the parser's, so that a refusal is a single return statement. exitCode is
// written without a test and must not be null.
std::optional<ResultsOptions> usageError(int* exitCode, const std::string& text)
{
    writeText(stderr, "kx4160-results: " + text + "\nTry --help.\n");
    *exitCode = 2;
    return std::nullopt;
}

// `true` marks an option that takes a value. The parser names the same options again in
// takesValue, so a new one with a value belongs in both places. The list is static, so the
// reference stays valid for the reader.
const std::vector<CommandLineOption>& commandLine()
{
    static const std::vector<CommandLineOption> all = {
        {"help"},           {"version"},         {"db", true},   {"language", true}, {"json"},
        {"html", true},     {"by", true},        {"since", true}, {"until", true},   {"include-sim"},
        {"csv"},            {"sql"},
    };
    return all;
}

struct QueryName {
    const char* name;
    Query query;
    // Whether a SERIAL or KEY must follow the query's name directly.
    bool takesSubject;
};

constexpr QueryName kQueries[] = {
    {"yield", Query::Yield, false},   {"history", Query::History, true}, {"pareto", Query::Pareto, false},
    {"trend", Query::Trend, true},    {"export", Query::Export, false},  {"ingest", Query::Ingest, false},
};

std::optional<GroupBy> groupNamed(const std::string& name)
{
    static const std::pair<const char*, GroupBy> names[] = {
        {"day", GroupBy::Day},           {"week", GroupBy::Week},     {"fixture", GroupBy::Fixture},
        {"operator", GroupBy::Operator}, {"limits", GroupBy::Limits}, {"backend", GroupBy::Backend},
    };
    for (const auto& [n, by] : names)
        if (name == n) return by;
    return std::nullopt;
}

// Help is answered before the options are read, so its language is looked up here on its own. An
// unknown language is passed over without a message, the first known one wins, and Chinese is the
// default.
Language helpLanguage(std::span<const std::string> args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> value;
        // Both spellings count, "--language en" and "--language=en"; 11 is the length of
        // "--language=". As the last argument, a bare --language has no value to take.
        if (args[i] == "--language" && i + 1 < args.size()) value = args[i + 1];
        else if (args[i].rfind("--language=", 0) == 0) value = args[i].substr(11);
        if (value)
            if (const std::optional<Language> language = languageNamed(*value)) return *language;
    }
    return Language::Chinese;
}

} // namespace

bool isDate(const std::string& text)
{
    // The length is tested first, which keeps the indexes and the three substr() calls below
    // within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const auto year = optionInteger<int>(std::string_view(text).substr(0, 4));
    const auto month = optionInteger<int>(std::string_view(text).substr(5, 2));
    const auto day = optionInteger<int>(std::string_view(text).substr(8, 2));
    // The month must be known to lie in 1 to 12 before it indexes the table of days.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    // February gets its extra day only in a leap year: 2028-02-29 passes, 2027-02-29 and
    // 2100-02-29 do not.
    return *day <= days[*month - 1] + (*month == 2 && leap ? 1 : 0);
}

// Sets *exitCode only when it returns no options: 0 after --help or --version, 2 after a refusal.
std::optional<ResultsOptions> parseResultsOptions(const std::vector<std::string>& args, int* exitCode)
{
    ResultsOptions o;
    // --help and --version answer wherever they stand, before any query.
    for (const std::string& a : args) {
        if (a == "--help") {
            writeText(stdout, resultsUsage(helpLanguage(args)));
            *exitCode = 0;
            return std::nullopt;
        }
        if (a == "--version") {
            writeText(stdout, "kx4160-results " KX_VERSION "\n");
            *exitCode = 0;
            return std::nullopt;
        }
    }
    std::span<const std::string> rest(args);
    {
        if (rest.empty()) return usageError(exitCode, "which query? yield, history, pareto, trend, export or ingest");
        const QueryName* named = nullptr;
        for (const QueryName& q : kQueries)
            if (rest[0] == q.name) named = &q;
        if (!named) return usageError(exitCode, "unknown query \"" + rest[0] + "\"");
        o.query = named->query;
        rest = rest.subspan(1);
        // An argument starting with "--" is not taken as the subject, so "history --db FILE" is
        // told that the SERIAL is missing instead of searching for a card called "--db".
        if (named->takesSubject) {
            if (rest.empty() || rest[0].rfind("--", 0) == 0)
                return usageError(exitCode, std::string(named->name) +
                                                (o.query == Query::History ? " needs a SERIAL" : " needs a KEY"));
            o.subject = rest[0];
            rest = rest.subspan(1);
        }
        // The inputs end at the first argument starting with "--", so the reports must stand
        // before the options.
        if (o.query == Query::Ingest)
            while (!rest.empty() && rest[0].rfind("--", 0) != 0) {
                o.inputs.push_back(rest[0]);
                rest = rest.subspan(1);
            }
    }
    CommandLineReader reader(rest, commandLine());
    bool byGiven = false;
    // An option given twice simply overwrites its field, so the last value counts.
    while (const std::optional<OptionUse> use = reader.next()) {
        const std::string& name = use->name;
        const std::string v = use->value.value_or("");
        const bool takesValue = name == "db" || name == "language" || name == "html" || name == "by" ||
                                name == "since" || name == "until";
        if (takesValue && !use->value) return usageError(exitCode, "--" + name + " needs a value");
        if (name == "db") {
            if (v.empty()) return usageError(exitCode, "--db needs a SQLite file or a PostgreSQL connection");
            o.db = v;
        } else if (name == "language") {
            const std::optional<Language> language = languageNamed(v);
            if (!language) return usageError(exitCode, "--language takes zh_CN or en, not \"" + v + "\"");
            o.language = *language;
        } else if (name == "json") {
            o.json = true;
        } else if (name == "csv") {
            o.csv = true;
        } else if (name == "sql") {
            o.sql = true;
        } else if (name == "html") {
            o.htmlFile = v;
        } else if (name == "include-sim") {
            o.includeSim = true;
        } else if (name == "by") {
            const std::optional<GroupBy> by = groupNamed(v);
            // trend groups by day anyway and can only add the fixture, so it refuses the other
            // names, even those that groupNamed knows, and sets a flag of its own.
            if (o.query == Query::Trend) {
                if (v != "fixture") return usageError(exitCode, "trend --by takes fixture, not \"" + v + "\"");
                o.byFixture = true;
            } else if (!by) {
                return usageError(exitCode,
                                  "--by takes day, week, fixture, operator, limits or backend, not \"" + v + "\"");
            } else {
                o.by = *by;
            }
            // Whether --by fits the query is checked after the loop, which needs to know that it
            // was given.
            byGiven = true;
        } else if (name == "since" || name == "until") {
            if (!isDate(v)) return usageError(exitCode, "--" + name + " takes a date as YYYY-MM-DD, not \"" + v + "\"");
            (name == "since" ? o.period.since : o.period.until) = v;
        }
    }
    // A refused argument ends the loop just as the end of the line does, so the reader has to be
    // asked which it was. The message is in the language read up to that point.
    if (reader.refusal() != CommandLineRefusal::None) return usageError(exitCode, reader.error().in(o.language));
    if (o.db.empty()) return usageError(exitCode, "--db names the store: a SQLite file or a PostgreSQL connection");
    if (byGiven && o.query != Query::Yield && o.query != Query::Trend)
        return usageError(exitCode, "--by belongs to yield and trend");
    // The two must agree: export without --csv is refused, and so is --csv with another query.
    if (o.csv != (o.query == Query::Export))
        return usageError(exitCode, o.csv ? "--csv belongs to export" : "export writes --csv");
    if (o.sql && (o.query != Query::Yield || o.json || !o.htmlFile.empty()))
        return usageError(exitCode, "--sql prints yield's statement alone");
    if (o.query == Query::Export && (o.json || !o.htmlFile.empty()))
        return usageError(exitCode, "export writes CSV alone");
    if (o.query == Query::History && (!o.period.since.empty() || !o.period.until.empty()))
        return usageError(exitCode, "history shows every run of the card: no --since or --until");
    if (o.query == Query::Ingest && o.inputs.empty())
        return usageError(exitCode, "ingest needs the reports: FILES or a FOLDER");
    // --by, --csv and --sql need no mention, as the checks above have already refused them for
    // ingest.
    if (o.query == Query::Ingest && (o.json || o.includeSim || !o.htmlFile.empty() || !o.period.since.empty() ||
                                     !o.period.until.empty()))
        return usageError(exitCode, "ingest takes the reports and --db alone");
    // Both dates passed isDate and have the same fixed width, so comparing them as text compares
    // them in time. Equal dates are accepted and ask for that one day.
    if (!o.period.since.empty() && !o.period.until.empty() && o.period.until < o.period.since)
        return usageError(exitCode, "--until " + o.period.until + " is before --since " + o.period.since);
    return o;
}

} // namespace kx::results
