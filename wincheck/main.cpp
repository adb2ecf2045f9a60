// kx4160-wincheck: drives the card through the maker's libraries the way the
// program does, checks what comes back, and exits non-zero on any mismatch.
// Qt-free, so that it runs wherever the hardware layer builds: under Wine
// with the stand-in DLLs beside it, or on a bench PC with the real ones.
// The card itself is checked as kx4160-check checks it; on top of that come
// what only the maker's libraries can get wrong: an absent card, and
// StopIntr twice in a row.
//
//   kx4160-wincheck [--maker-lib-dir DIR] [--trace FILE] [--marker FILE]
//   kx4160-wincheck --list-exports
//
// --marker FILE is written only when every check passed, so that a caller
// can tell a run that passed from one that never ran. --list-exports prints
// "LIBRARY FUNCTION ARGUMENTS" for every function of the three libraries,
// called or not, for checking the DLLs' export tables against.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "check/CardCheck.h"
#include "check/Pacer.h"
#include "check/Report.h"
#include "common/ConsoleOutput.h"
#include "common/Utf8Path.h"
#include "driver/Backend.h"
#include "driver/BackendCommandLine.h"
#include "driver/CardOps.h"
#include "driver/maker/Exports.h"

namespace {

int g_failures = 0;

void check(bool ok, const std::string& what)
{
    kx::writeText(stdout, std::string(ok ? "ok   " : "FAIL ") + what + "\n");
    if (!ok) ++g_failures;
}

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--list-exports") == 0) {
        const auto list = [](const auto& table) {
            for (const kx::maker::Export& e : table)
                kx::writeText(stdout, std::string(e.library) + " " + e.function + " " + std::to_string(e.arguments) + "\n");
        };
        list(kx::maker::kCalledExports);
        list(kx::maker::kUnusedExports);
        return 0;
    }

    kx::BackendOptions options;
    options.kind = kx::BackendKind::Maker;
    std::string marker;
    const std::vector<std::string> args = kx::utf8Arguments(argc, argv);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool known = a == "--maker-lib-dir" || a == "--trace" || a == "--marker";
        bool taken = known && i + 1 < args.size();
        if (taken && a == "--marker")
            marker = args[i + 1];
        else if (taken)
            taken = kx::applyBackendOption(a.substr(2), args[i + 1], options, nullptr);
        if (taken) {
            ++i;
        } else {
            kx::writeText(stderr, "usage: kx4160-wincheck [--maker-lib-dir DIR] [--trace FILE] [--marker FILE] | --list-exports\n");
            return 2;
        }
    }
    // A missing library or function is a failed check, shown as the program would show it.
    options.notify = [](const std::string& text) { check(false, "driver: " + text); };

    std::string error;
    const auto backend = kx::Backend::create(options, &error);
    if (!backend) {
        kx::writeText(stderr, "kx4160-wincheck: " + error + "\n");
        return 2;
    }
    kx::CardDriver card = backend->driver();

    // Card 1 as kx4160-check sees it: lookup, digital loopback, D/A to A/D,
    // counter to A/D and a short acquisition.
    kx::SteadyClock clock;
    kx::check::SteadyPacer pacer(clock);
    kx::check::CheckSettings settings;
    settings.durationSeconds = 1.0;
    const kx::check::CheckReport report = kx::check::runCheck(card, pacer, settings);
    kx::writeText(stdout, kx::check::textReport(report));
    check(report.passed(), "card 1 passes kx4160-check's steps");

    // A card number nobody assigned: not found, and the base is left alone.
    int16_t other = 0x1234;
    int16_t spare = 0;
    check(card.slotScan.GetIOBaseByCardNo(2, &other, &spare) == 0 && other == 0x1234,
          "GetIOBaseByCardNo finds no card 2 and leaves base unchanged");

    // The acquisition window's Exit stops the driver twice in a row: allowed,
    // and no block arrives after it.
    kx::card::initial(card.acq);
    kx::card::startIntr(card.acq);
    sleepFor(0.5);
    card.acq.StopIntr();
    card.acq.StopIntr();
    const int16_t waiting = card.acq.QueryBuf();
    sleepFor(0.5);
    const int16_t later = card.acq.QueryBuf();
    check(later <= waiting, "StopIntr twice: " + std::to_string(waiting) + " blocks waiting, " +
                                std::to_string(later) + " half a second later");

    if (g_failures) {
        kx::writeText(stdout, "kx4160-wincheck: " + std::to_string(g_failures) + " check(s) failed\n");
        return 1;
    }
    if (!marker.empty()) std::ofstream(kx::utf8Path(marker)) << "kx4160-wincheck passed\n";
    kx::writeText(stdout, "kx4160-wincheck: all checks passed\n");
    return 0;
}
