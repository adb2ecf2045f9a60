// kx4160-check: runs the card checks the same way every time and gives a verdict.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "check/cli/CheckOptions.h"
#include "check/cli/OutputPaths.h"
#include "check/base/Uuid.h"
#include "check/cli/RunFiling.h"
#include "check/cli/RunStore.h"
#include "check/run/CardChecker.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"
#include "common/ConsoleOutput.h"
#include "common/StopSignals.h"
#include "common/SystemError.h"
#include "common/Utf8Path.h"

namespace {

using namespace kx::check;

// A line for the person at the bench, in the run's language.
void tell(const CheckOptions& o, const kx::Sentence& why)
{
    kx::writeText(stderr, "kx4160-check: " + why.in(o.backend.language) + "\n");
}

// Files the run; what could not be written is told on standard error. The
// run is left with the verdict the log got, for standard output to tell.
bool writeReports(const CheckOptions& o, CheckReport& run, RunStore* store)
{
    return fileRun(o, run, store, [&o](const kx::Sentence& why) { tell(o, why); }, &run);
}

// The run's text on standard output, after its files: a station that reads
// it from a pipe or a file learns of a full disk or a reader gone away by
// exit 2, never by a silent pass.
bool printReport(const CheckOptions& o, const CheckReport& run)
{
    const std::string text = o.json ? jsonReport(run) : reportHeadText(run, o.backend.language) + textReport(run, o.backend.language, o.verbose);
    errno = 0;
    if (kx::writeText(stdout, text)) return true;
    const int code = errno;
    tell(o, code ? kx::Sentence(KX_TEXT("standard output cannot be written: {system}; the files written are kept"),
                                {{"system", kx::systemErrorText(static_cast<unsigned long>(code))}})
                 : kx::Sentence(KX_TEXT("standard output cannot be written; the files written are kept")));
    return false;
}

int runProgram(const std::vector<std::string>& args)
{
    int exitCode = 0;
    const auto options = parseCheckOptions(args, &exitCode);
    if (!options) return exitCode;
    if (const kx::Sentence refused = outputPathsError(*options); !refused.empty()) {
        tell(*options, refused);
        return 2;
    }
    std::unique_ptr<RunStore> store;
    if (!options->db.empty()) {
        kx::Sentence refused;
        store = openRunStore(*options, &refused);
        if (!store) {
            tell(*options, refused);
            return 2;
        }
    }

    // A maker's library or function that is missing, or a trace that can no
    // longer be written, stops the check at the driver call that found it.
    DriverAlarm alarm;
    // Ctrl+C, SIGTERM or SIGHUP stop the run at its next driver call; the
    // card is left as a normal end leaves it and the run is an ERROR.
    alarm.watchForStop([] {
        const char* request = kx::stopSignalName();
        return request ? std::string(request) : std::string();
    });
    kx::BackendOptions backendOptions = options->backend;
    backendOptions.libraryFailed = [&alarm](const kx::Sentence& text) { alarm.raise(text); };
    backendOptions.traceFailed = [&alarm](const kx::Sentence& text) { alarm.raise(text); };
    // The user's sentence for it, in the language of --language and with
    // where the file belongs, as the windows tell it.
    backendOptions.notify = [](const std::string& text) { kx::writeText(stderr, "kx4160-check: " + text + "\n"); };
    ReportHead head;
    head.program = options->backend.program + " " + options->backend.version;
    head.backend = kx::backendName(options->backend.kind);
    head.host = hostName();
    head.dateTime = isoDateTime(std::time(nullptr));
    RunStamp stamp;
    stamp.uuid = newUuid();

    // No card run: the station still gets its reports, saying why there is no verdict.
    auto noRun = [&](const kx::Sentence& why) {
        tell(*options, why);
        CheckReport none;
        none.head.cardNo = options->settings.cardNo;
        none.describe(head, options->identity, options->limits);
        none.stamp = stamp;
        none.stamp.endDateTime = isoDateTime(std::time(nullptr));
        none.error = why;
        writeReports(*options, none, store.get());
        // Standard output says it too: a station reading --json there gets
        // the ERROR and its reason, as for a card not found.
        printReport(*options, none);
        return 2;
    };
    kx::Sentence error;
    const auto backend = kx::Backend::create(backendOptions, &error);
    if (!backend) return noRun(error);
    // Another program of ours driving the same card would write its registers too.
    if (!backend->claimCard(options->settings.cardNo, &error)) return noRun(error);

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
    report.stamp = stamp;
    report.stamp.endDateTime = isoDateTime(std::time(nullptr));
    report.stamp.libraries = loadedLibraries(*backend);
    // A verdict that did not reach the station's files or its store is not a pass.
    const bool filed = writeReports(*options, report, store.get());
    const bool printed = printReport(*options, report);
    return filed && printed ? report.exitCode() : 2;
}

} // namespace

int main(int argc, char* argv[])
{
    kx::catchStopSignals();
#ifndef _WIN32
    // A reader that went away is a write error to tell, not an end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // In UTF-8 on every system, so that an operator's name or a file name in
    // Chinese arrives whole.
    const int code = runProgram(kx::utf8Arguments(argc, argv));
    kx::stopSignalHandled();
    return code;
}
