// kx4160-check: runs the card checks the same way every time and gives a verdict.
#include <cstdio>
#include <string>
#include <vector>

#include "check/CardCheck.h"
#include "check/CheckOptions.h"
#include "check/Report.h"
#include "common/Utf8Path.h"

int main(int argc, char* argv[])
{
    using namespace kx::check;
    int exitCode = 0;
    const auto options = parseCheckOptions(kx::utf8Arguments(argc, argv), &exitCode);
    if (!options) return exitCode;

    // A maker's library or function that is missing, or a trace that can no
    // longer be written, stops the check at the driver call that found it.
    DriverAlarm alarm;
    kx::BackendOptions backendOptions = options->backend;
    backendOptions.libraryFailed = [&alarm](const std::string& text) { alarm.raise(text); };
    backendOptions.traceFailed = [&alarm](const std::string& text) { alarm.raise(text); };
    // The user's sentence for it, in the language of --language and with
    // where the file belongs, as the windows tell it.
    backendOptions.notify = [](const std::string& text) { std::fprintf(stderr, "kx4160-check: %s\n", text.c_str()); };
    std::string error;
    const auto backend = kx::Backend::create(backendOptions, &error);
    if (!backend) {
        std::fprintf(stderr, "kx4160-check: %s\n", error.c_str());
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
            std::fprintf(stderr, "%s\n", line);
        };
    const CheckReport report = runCheck(backend->driver(), pacer, options->settings, progress, &alarm);
    const std::string text = options->json ? jsonReport(report) : textReport(report, options->verbose);
    std::fputs(text.c_str(), stdout);
    return report.exitCode();
}
