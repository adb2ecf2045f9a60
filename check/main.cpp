// kx4160-check: runs the card checks the same way every time and gives a verdict.
#include <cstdio>
#include <string>
#include <vector>

#include "check/CardCheck.h"
#include "check/CheckOptions.h"
#include "check/Report.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char* argv[])
{
    using namespace kx::check;
#ifdef _WIN32
    // The driver's messages are Chinese, in UTF-8: a console in the system's
    // code page would show them garbled.
    SetConsoleOutputCP(CP_UTF8);
#endif
    int exitCode = 0;
    const auto options = parseCheckOptions(std::vector<std::string>(argv + 1, argv + argc), &exitCode);
    if (!options) return exitCode;

    // A maker's library or function that is missing, or a trace that can no
    // longer be written, stops the check at the driver call that found it.
    DriverAlarm alarm;
    kx::BackendOptions backendOptions = options->backend;
    backendOptions.libraryFailed = [&alarm](const std::string& text) { alarm.raise(text); };
    backendOptions.traceFailed = [&alarm](const std::string& text) { alarm.raise(text); };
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
