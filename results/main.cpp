// kx4160-results: answers questions about the runs kept in a results store
// (yield, a card's history, the Pareto of failing steps, a value's trend,
// an export for a spreadsheet).
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "check/base/Files.h"
#include "common/ConsoleOutput.h"
#include "common/Utf8Path.h"
#include "results/ExportCsv.h"
#include "results/ResultsHtml.h"
#include "results/ResultsJson.h"
#include "results/ResultsOptions.h"
#include "results/ResultsText.h"
#include "store/Ingest.h"
#include "store/Store.h"

namespace {

using namespace kx::results;

int failed(const std::string& error)
{
    kx::writeText(stderr, "kx4160-results: " + error + "\n");
    return 2;
}

// A query reads a store that is there. A SQLite file that does not exist
// is a mistyped path or a bench's store not copied yet, never a store of no
// runs: opening it would leave an empty store behind and answer "no runs".
// Only ingest begins a new store.
std::string missingStoreError(const ResultsOptions& o)
{
    if (o.query == Query::Ingest || kx::store::engineOf(o.db) != kx::store::Engine::Sqlite) return {};
    std::error_code ec;
    if (std::filesystem::exists(kx::utf8Path(o.db), ec) || ec) return {};
    return "--db " + o.db + ": there is no store: kx4160-check --db or kx4160-results ingest makes one";
}

// The query's words as the page's head gives them.
std::string queryWords(const ResultsOptions& o)
{
    switch (o.query) {
    case Query::Yield: return std::string("yield --by ") + groupByName(o.by);
    case Query::History: return "history " + o.subject;
    case Query::Pareto: return "pareto";
    case Query::Trend: return "trend " + o.subject + (o.byFixture ? " --by fixture" : "");
    case Query::Export: return "export --csv";
    case Query::Ingest: return "ingest";
    }
    return {};
}

// Prints the answer, and writes the page when --html asked for one.
int answer(const ResultsOptions& o, const std::string& text, const std::string& json, const std::string& page)
{
    kx::writeText(stdout, o.json ? json : text);
    kx::Sentence error;
    if (!o.htmlFile.empty() && !kx::check::writeFileAtomically(o.htmlFile, page, &error))
        return failed(error.in(o.language));
    return 0;
}

int runProgram(const std::vector<std::string>& args)
{
    int exitCode = 0;
    const auto options = parseResultsOptions(args, &exitCode);
    if (!options) return exitCode;
    const ResultsOptions& o = *options;
    if (o.sql) {
        kx::writeText(stdout, literalSql(yieldSql(kx::store::engineOf(o.db), o.by, o.period, o.includeSim)) + ";\n");
        return 0;
    }
    if (const std::string missing = missingStoreError(o); !missing.empty()) return failed(missing);
    std::string error;
    const auto store = kx::store::Store::open(o.db, &error);
    if (!store) return failed(error);
    const PageHead head{o.db, queryWords(o), o.period, o.includeSim};
    const kx::Language language = o.language;
    switch (o.query) {
    case Query::Yield: {
        const auto a = yieldQuery(*store, o.by, o.period, o.includeSim, &error);
        if (!a) return failed(error);
        return answer(o, yieldText(*a, o.by, o.includeSim, language), yieldJson(*a, o.by, o.period, o.includeSim),
                      o.htmlFile.empty() ? "" : yieldPage(head, *a, o.by, language));
    }
    case Query::History: {
        const auto a = historyQuery(*store, o.subject, &error);
        if (!a) return failed(error);
        return answer(o, historyText(o.subject, *a, language), historyJson(o.subject, *a),
                      o.htmlFile.empty() ? "" : historyPage(head, o.subject, *a, language));
    }
    case Query::Pareto: {
        const auto a = paretoQuery(*store, o.period, o.includeSim, &error);
        if (!a) return failed(error);
        return answer(o, paretoText(*a, o.includeSim, language), paretoJson(*a, o.period, o.includeSim),
                      o.htmlFile.empty() ? "" : paretoPage(head, *a, language));
    }
    case Query::Trend: {
        const auto a = trendQuery(*store, o.subject, o.byFixture, o.period, o.includeSim, &error);
        if (!a) return failed(error);
        return answer(o, trendText(o.subject, *a, o.byFixture, o.includeSim, language),
                      trendJson(o.subject, *a, o.byFixture, o.period, o.includeSim),
                      o.htmlFile.empty() ? "" : trendPage(head, o.subject, *a, o.byFixture, language));
    }
    case Query::Export: {
        const auto runs = exportQuery(*store, o.period, &error);
        if (!runs) return failed(error);
        kx::writeText(stdout, exportCsv(*runs, platformByteOrderMark()));
        return 0;
    }
    case Query::Ingest: {
        const kx::store::IngestResult result = kx::store::ingestReports(*store, o.inputs);
        kx::writeText(stdout, kx::store::ingestSummary(result));
        return kx::store::ingestExitCode(result);
    }
    }
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // In UTF-8 on every system, so that a serial or a file name in Chinese
    // arrives whole.
    return runProgram(kx::utf8Arguments(argc, argv));
}
