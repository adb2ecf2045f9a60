// kx4160-check-outputs: the check on the simulated card as kx4160-check runs
// it, but on a hand-advanced clock and with a fixed host and time, so that
// every report comes out the same on every run (scripts/compare-outputs):
//   kx4160-check-outputs OUT_DIR [kx4160-check's options]
// writes into OUT_DIR the text report (report.txt), the --json report
// (report-stdout.json), the JSON file, JUnit and CSV log reports
// (report.json, report.xml, results.csv), the HTML page (report.html) in
// the language of --language, the trace (trace.txt) and the
// exit code (exit-code).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "check/cli/CheckOptions.h"
#include "check/run/CardChecker.h"
#include "check/steps/Pacer.h"
#include "check/writers/HtmlReport.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"
#include "check/writers/ResultsLog.h"
#include "driver/sim/SimDriver.h"
#include "driver/trace/Trace.h"
#include "driver/trace/TracingDriver.h"

namespace {

using namespace kx::check;

bool write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "kx4160-check-outputs: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kx4160-check-outputs OUT_DIR [kx4160-check's options]\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    int exitCode = 0;
    const auto options = parseCheckOptions(std::vector<std::string>(argv + 2, argv + argc), &exitCode);
    if (!options) return write(dir + "exit-code", std::to_string(exitCode) + "\n") ? 0 : 1;

    kx::ManualClock clock;
    kx::Sentence error;
    const auto trace = kx::TraceLog::openFile(dir + "trace.txt", clock, &error);
    if (!trace) {
        std::fprintf(stderr, "kx4160-check-outputs: %s\n", error.english().c_str());
        return 1;
    }
    trace->header(options->backend.program, options->backend.version, "sim");
    kx::sim::SimBackend card(options->backend.sim, clock);
    kx::TracingDriver traced(card.driver(), *trace);
    ManualPacer pacer(clock);
    CheckReport report = runCheck(traced.driver(), pacer, options->settings);

    ReportHead head;
    head.program = options->backend.program + " " + options->backend.version;
    head.backend = "sim";
    head.host = "bench-pc";
    head.dateTime = "2026-01-02T03:04:05+00:00";
    report.describe(head, options->identity, options->limits);
    bool ok = write(dir + "report.txt", reportHeadText(report, options->backend.language) + textReport(report, options->backend.language, options->verbose));
    ok = write(dir + "report-stdout.json", jsonReport(report)) && ok;
    ok = write(dir + "report.json", jsonFileReport(report)) && ok;
    ok = write(dir + "report.xml", junitReport(report, options->backend.language)) && ok;
    ok = write(dir + "results.csv", resultsLogHeader() + resultsLogLine(report)) && ok;
    ok = write(dir + "report.html", htmlReport(report, options->backend.language)) && ok;
    ok = write(dir + "exit-code", std::to_string(report.exitCode()) + "\n") && ok;
    return ok ? 0 : 1;
}
