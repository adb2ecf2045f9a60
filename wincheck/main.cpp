// kx4160-wincheck: drives the card through the maker's libraries the way the
// program does, checks what comes back, and exits non-zero on any mismatch.
// Qt-free, so that it runs wherever the hardware layer builds: under Wine
// with the stand-in DLLs beside it, or on a bench PC with the real ones.
// The card itself is checked as kx4160-check checks it; on top of that come
// what only the maker's libraries can get wrong: an absent card, and
// StopIntr twice in a row.
//
// --marker FILE is written only when every check passed, so that a caller
// can tell a run that passed from one that never ran. --list-exports prints
// every function of the three libraries, called or not, for checking the
// DLLs' export tables against.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check/run/CardChecker.h"
#include "check/steps/Pacer.h"
#include "check/writers/Report.h"
#include "common/CommandLine.h"
#include "common/ConsoleOutput.h"
#include "common/Utf8Path.h"
#include "driver/Backend.h"
#include "driver/BackendCommandLine.h"
#include "driver/CardOps.h"
#include "driver/maker/Exports.h"

namespace {

constexpr kx::Text kUsage = KX_TEXT(
    "Usage: kx4160-wincheck [--maker-lib-dir DIR] [--trace FILE] [--marker FILE] [--language zh_CN|en]\n"
    "       kx4160-wincheck --list-exports\n"
    "Drives card 1 through the maker's libraries as kx4160-test does and checks\n"
    "what comes back: kx4160-check's steps, a card number nobody assigned, and\n"
    "StopIntr twice in a row.\n"
    "Exit code: 0 every check passed, 1 a check failed, 2 a wrong command line or\n"
    "a maker's library or function that is missing (the first one stops the run).\n"
    "\n"
    "  --maker-lib-dir DIR  folder of the maker's libraries as shared libraries;\n"
    "                       Windows loads the DLLs from the program's folder or\n"
    "                       the system folders instead\n"
    "  --trace FILE         append one line per driver call to FILE\n"
    "  --marker FILE        write FILE when every check passed\n"
    "  --language zh_CN|en  language of these lines and of the driver's messages\n"
    "                       (default zh_CN, Simplified Chinese)\n"
    "  --list-exports       print LIBRARY FUNCTION ARGUMENTS for every function of\n"
    "                       the three libraries, called or not\n"
    "  --help               this text\n"
    "  --version            the program's version\n");

int g_failures = 0;
kx::Language g_language = kx::BackendOptions().language;

// A line for the person at the bench, in the language of --language.
void tell(FILE* to, const kx::Sentence& line) { kx::writeText(to, "kx4160-wincheck: " + line.in(g_language) + "\n"); }

// "ok" and "FAIL" stay as they are for a script to find.
void check(bool ok, const kx::Sentence& what)
{
    kx::writeText(stdout, std::string(ok ? "ok   " : "FAIL ") + what.in(g_language) + "\n");
    if (!ok) ++g_failures;
}

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

struct WincheckOptions {
    kx::BackendOptions backend;
    std::string marker;
    bool help = false;
    bool version = false;
    bool listExports = false;
};

std::optional<WincheckOptions> usageError(const kx::Sentence& text)
{
    tell(stderr, text);
    kx::writeText(stderr, kx::Sentence(KX_TEXT("Try --help.")).in(g_language) + "\n");
    return std::nullopt;
}

// nullopt, with the refusal printed, on a wrong command line.
std::optional<WincheckOptions> parseOptions(const std::vector<std::string>& args)
{
    WincheckOptions o;
    o.backend.kind = kx::BackendKind::Maker;
    const std::vector<kx::CommandLineOption> options = {{"help"},          {"version"},      {"list-exports"},
                                                        {"maker-lib-dir", true}, {"trace", true}, {"marker", true},
                                                        {"language", true}};
    // A refusal is told in the language of a --language wherever it stands.
    kx::CommandLineReader languageReader(args, options);
    while (const std::optional<kx::OptionUse> use = languageReader.next())
        if (use->name == "language" && use->value)
            if (const std::optional<kx::Language> language = kx::languageNamed(*use->value)) g_language = *language;
    kx::CommandLineReader reader(args, options);
    while (const std::optional<kx::OptionUse> use = reader.next()) {
        kx::Sentence error;
        if (use->name == "help") {
            o.help = true;
        } else if (use->name == "version") {
            o.version = true;
        } else if (use->name == "list-exports") {
            o.listExports = true;
        } else if (use->name == "marker") {
            if (!use->value || use->value->empty()) return usageError(kx::Sentence(KX_TEXT("--marker takes a file name")));
            o.marker = *use->value;
        } else if (!use->value) {
            return usageError(kx::backendOptionRefusal(*kx::backendOption(use->name)));
        } else if (!kx::applyBackendOption(use->name, *use->value, o.backend, &error)) {
            return usageError(error);
        }
    }
    if (reader.refusal() != kx::CommandLineRefusal::None) return usageError(reader.error());
    return o;
}

// A maker's library or function found missing stops the run: what would
// pass after it says nothing of the card.
int stopped(const kx::check::DriverAlarm& alarm)
{
    tell(stderr, alarm.text());
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<WincheckOptions> parsed = parseOptions(kx::utf8Arguments(argc, argv));
    if (!parsed) return 2;
    if (parsed->help) {
        kx::writeText(stdout, kx::text(kUsage, g_language));
        return 0;
    }
    if (parsed->version) {
        kx::writeText(stdout, "kx4160-wincheck " KX_VERSION "\n");
        return 0;
    }
    if (parsed->listExports) {
        const auto list = [](const auto& table) {
            for (const kx::maker::Export& e : table)
                kx::writeText(stdout, std::string(e.library) + " " + e.function + " " + std::to_string(e.arguments) + "\n");
        };
        list(kx::maker::kCalledExports);
        list(kx::maker::kUnusedExports);
        return 0;
    }

    kx::BackendOptions options = parsed->backend;
    // The trace's header line names who drove the card.
    options.program = "kx4160-wincheck";
    options.version = KX_VERSION;
    kx::check::DriverAlarm alarm;
    options.libraryFailed = [&alarm](const kx::Sentence& text) { alarm.raise(text); };
    options.traceFailed = [&alarm](const kx::Sentence& text) { alarm.raise(text); };
    // The user's sentence for a missing library, as the program would show it.
    options.notify = [](const std::string& text) { kx::writeText(stderr, "kx4160-wincheck: " + text + "\n"); };
    g_language = options.language;

    kx::Sentence error;
    const auto backend = kx::Backend::create(options, &error);
    if (!backend) {
        tell(stderr, error);
        return 2;
    }
    kx::CardDriver card = backend->driver();

    // Card 1 as kx4160-check sees it: lookup, digital loopback, D/A to A/D,
    // counter to A/D and a short acquisition.
    kx::SteadyClock clock;
    kx::check::SteadyPacer pacer(clock);
    kx::check::CheckSettings settings;
    settings.durationSeconds = kx::check::kMinDurationSeconds; // the shortest the rate fit takes
    const kx::check::CheckReport report = kx::check::runCheck(card, pacer, settings, {}, &alarm);
    kx::writeText(stdout, kx::check::textReport(report, g_language));
    if (alarm.raised()) return 2; // the verdict names it
    check(report.passed(), kx::Sentence(KX_TEXT("card 1 passes kx4160-check's steps")));

    // A card number nobody assigned: not found, and the base is left alone.
    int16_t other = 0x1234;
    int16_t spare = 0;
    const auto found = card.slotScan.GetIOBaseByCardNo(2, &other, &spare);
    if (alarm.raised()) return stopped(alarm);
    check(found == 0 && other == 0x1234,
          kx::Sentence(KX_TEXT("GetIOBaseByCardNo finds no card 2 and leaves base unchanged")));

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
    if (alarm.raised()) return stopped(alarm);
    check(later <= waiting, kx::Sentence(KX_TEXT("StopIntr twice: {waiting} blocks waiting, {later} half a second later"),
                                         {{"waiting", std::to_string(waiting)}, {"later", std::to_string(later)}}));

    if (g_failures) {
        tell(stdout, kx::Sentence(KX_TEXT("{count} check(s) failed"), {{"count", std::to_string(g_failures)}}));
        return 1;
    }
    if (!parsed->marker.empty()) std::ofstream(kx::utf8Path(parsed->marker)) << "kx4160-wincheck passed\n";
    tell(stdout, kx::Sentence(KX_TEXT("all checks passed")));
    return 0;
}
