// kx4160-check: runs the card checks the same way every time and gives a verdict.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "check/base/Files.h"
#include "check/cli/CheckOptions.h"
#include "check/cli/OutputPaths.h"
#include "check/run/CardChecker.h"
#include "check/writers/HtmlReport.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"
#include "check/writers/ResultsLog.h"
#include "common/ConsoleOutput.h"
#include "common/Utf8Path.h"

namespace {

using namespace kx::check;

// Writes the reports a station asked for; false, with the reason on
// standard error, when one could not be written. The log's line comes last
// and carries the run's final verdict: ERROR when a report is missing.
bool writeReports(const CheckOptions& o, const CheckReport& run)
{
    bool ok = true;
    std::string error;
    const auto failed = [&ok, &error] {
        kx::writeText(stderr, "kx4160-check: " + error + "\n");
        ok = false;
    };
    if (!o.jsonFile.empty() && !writeFileAtomically(o.jsonFile, jsonFileReport(run), &error)) failed();
    if (!o.junitFile.empty() && !writeFileAtomically(o.junitFile, junitReport(run), &error)) failed();
    if (!o.htmlFile.empty() && !writeFileAtomically(o.htmlFile, htmlReport(run, o.backend.language), &error)) failed();
    if (!o.logFile.empty()) {
        CheckReport logged = run;
        if (!ok && logged.error.empty()) logged.error = "a report could not be written";
        if (!appendResultsLog(o.logFile, logged, &error)) failed();
    }
    return ok;
}

int runProgram(const std::vector<std::string>& args)
{
    int exitCode = 0;
    const auto options = parseCheckOptions(args, &exitCode);
    if (!options) return exitCode;
    if (const std::string refused = outputPathsError(*options); !refused.empty()) {
        kx::writeText(stderr, "kx4160-check: " + refused + "\n");
        return 2;
    }

    // A maker's library or function that is missing, or a trace that can no
    // longer be written, stops the check at the driver call that found it.
    DriverAlarm alarm;
    kx::BackendOptions backendOptions = options->backend;
    backendOptions.libraryFailed = [&alarm](const std::string& text) { alarm.raise(text); };
    backendOptions.traceFailed = [&alarm](const std::string& text) { alarm.raise(text); };
    // The user's sentence for it, in the language of --language and with
    // where the file belongs, as the windows tell it.
    backendOptions.notify = [](const std::string& text) { kx::writeText(stderr, "kx4160-check: " + text + "\n"); };
    ReportHead head;
    head.program = options->backend.program + " " + options->backend.version;
    head.backend = kx::backendName(options->backend.kind);
    head.host = hostName();
    head.dateTime = isoDateTime(std::time(nullptr));

    std::string error;
    const auto backend = kx::Backend::create(backendOptions, &error);
    if (!backend) {
        kx::writeText(stderr, "kx4160-check: " + error + "\n");
        // The station still gets its reports, saying why there is no verdict.
        CheckReport none;
        none.head.cardNo = options->settings.cardNo;
        none.describe(head, options->identity, options->limits);
        none.error = error;
        writeReports(*options, none);
        return 2;
    }

    kx::SteadyClock clock;
    SteadyPacer pacer(clock);
    std::string lastProgress;
    Progress progress;
    if (options->verbose)
        progress = [&lastProgress](const std::string& step, double done, double total) {
            char line[96];
            std::snprintf(line, sizeof line, "  %s %.0f/%.0f", step.c_str(), done, total);
            if (line == lastProgress) return;
            lastProgress = line;
            kx::writeText(stderr, std::string(line) + "\n");
        };
    CheckReport report = runCheck(backend->driver(), pacer, options->settings, progress, &alarm);
    report.describe(head, options->identity, options->limits);
    const std::string text =
        options->json ? jsonReport(report) : reportHeadText(report) + textReport(report, options->verbose);
    kx::writeText(stdout, text);
    // A verdict that did not reach the station's files is not a pass.
    if (!writeReports(*options, report)) return 2;
    return report.exitCode();
}

} // namespace

int main(int argc, char* argv[])
{
    // In UTF-8 on every system, so that an operator's name or a file name in
    // Chinese arrives whole.
    return runProgram(kx::utf8Arguments(argc, argv));
}
