// kx4160-check-html-page: the check on the simulated card as kx4160-check
// runs it, on a hand-advanced clock and with a fixed host and time, writing
// only its HTML page:
//   kx4160-check-html-page OUT_FILE [kx4160-check's options]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "check/cli/CheckOptions.h"
#include "check/run/CardChecker.h"
#include "check/steps/Pacer.h"
#include "check/writers/HtmlReport.h"
#include "check/writers/MachineReport.h"
#include "driver/sim/SimDriver.h"

int main(int argc, char* argv[])
{
    using namespace kx::check;
    if (argc < 2) {
        std::fprintf(stderr, "usage: kx4160-check-html-page OUT_FILE [kx4160-check's options]\n");
        return 2;
    }
    int exitCode = 0;
    const auto options = parseCheckOptions(std::vector<std::string>(argv + 2, argv + argc), &exitCode);
    if (!options) return 2;
    kx::ManualClock clock;
    kx::sim::SimBackend card(options->backend.sim, clock);
    ManualPacer pacer(clock);
    CheckReport report = runCheck(card.driver(), pacer, options->settings);
    ReportHead head;
    head.program = options->backend.program + " " + options->backend.version;
    head.backend = "sim";
    head.host = "bench-pc";
    head.dateTime = "2026-01-02T03:04:05+08:00";
    report.describe(head, options->identity, options->limits);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << htmlReport(report, options->backend.language);
    out.close();
    if (!out) {
        std::fprintf(stderr, "kx4160-check-html-page: cannot write %s\n", argv[1]);
        return 2;
    }
    return report.exitCode();
}
