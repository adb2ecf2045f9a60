/*
 * Holds the help text of the command line as one raw string and hands it out in the language asked
 * for. The text repeats facts that are set elsewhere and must change with them: the defaults, day
 * and zh_CN, are the initial values of by and language in ResultsOptions, and exit status 2 is
 * what failed() returns in main.cpp. Line breaks and indentation are printed as they stand, so an
 * option's description has to be aligned by hand.
 */
#include "results/ResultsOptions.h"

#include "common/Text.h"

namespace kx::results {

namespace {

// One text, so that each language lays out its own columns.
// TRANSLATORS: the names of queries and options and their values stay as
// they are. Stays English: fixture, operator, limits, backend.
constexpr Text kUsage = KX_TEXT(R"(Usage: kx4160-results QUERY --db STORE [OPTIONS]
Answers questions about the card runs kept in a results store.

Queries:
  yield           first-pass yield (each serial's first run that judged the
                  card) and final yield (its last), with the runs and the
                  cards each yield counts; --by day (the default), week,
                  fixture, operator, limits or backend; --since, --until
  history SERIAL  every run of the card, newest first: its failed steps with
                  their sentences and its key figures
  pareto          the failing steps and their reasons, most frequent first;
                  --since, --until
  trend KEY       a measured value's mean, min and max per day; --by fixture;
                  --since, --until
  export --csv    every run as CSV for a spreadsheet, on standard output;
                  --since, --until
  ingest FILE...  brings runs from JSON reports into the store: files, or
                  folders of them

Options:
  --db STORE       a SQLite file, or a PostgreSQL connection
                   (postgresql://HOST/DB or service=NAME; the password from
                   PGPASSWORD, PGPASSFILE, ~/.pgpass or the service file)
  --language LANG  the tables' language: zh_CN (the default) or en
  --json           the answer as one JSON object, for a program
  --html FILE      also one self-contained HTML page with the answer's figures
  --sql            yield: print its SQL with its values, for sqlite3 or psql,
                   instead of running it
  --include-sim    count the runs on the simulated card too (marked in every
                   output; left out of yield, pareto and trend by default)
  --since DATE, --until DATE
                   the days of the runs, YYYY-MM-DD, both included, as the
                   bench's clock gave them
  --help, --version

A run whose failure points at the bench is no attempt of the card: it is
left out of the yield. Exit status: 0 answered, 2 the store or the command
line refused.
)");

} // namespace

// Only returns the text. The caller chooses the stream and the exit code, as help that was asked
// for and a usage error differ in both.
std::string resultsUsage(Language language) { return text(kUsage, language); }

} // namespace kx::results
