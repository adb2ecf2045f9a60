/*
 * Turns the command line of kx4160-check into one CheckOptions value, or ends the run early with
 * an exit code. The arguments are read once, left to right, and each is stored in the backend,
 * settings, limits, identity or report part of the result; what depends on the whole line is
 * settled after the last one. The help text and the parser use the same table of simulated-card
 * options. An empty result means there is nothing to run, and *exitCode then holds 0 after --help
 * or --version and 2 after a usage error. On success *exitCode is left untouched.
 */
#include "check/CheckOptions.h"

#include <cstdio>
#include <string_view>

#include "common/ConsoleOutput.h"
#include "common/Language.h"
#include "common/OptionValue.h"
#include "driver/BackendCommandLine.h"
#include "driver/sim/SimOptions.h"

namespace kx::check {
namespace {

// Returns the empty optional itself, so that the parser can report a problem and leave in a single
// return statement. exitCode must not be null.
std::optional<CheckOptions> usageError(int* exitCode, const std::string& text)
{
    writeText(stderr, "kx4160-check: " + text + "\nTry --help.\n");
    *exitCode = 2;
    return std::nullopt;
}

} // namespace

// The text is put together on each call because the default backend and the simulated card's
// options come from code. The other defaults and ranges are typed into the literals, so a change
// to a constant such as kMinDurationSeconds has to be repeated here by hand.
std::string checkUsage()
{
    std::string u =
        "Usage: kx4160-check [options]\n"
        "An automated pass/fail test of one KX4160 card on the bench wiring below. Steps, in order:\n"
        "  lookup       the card number is found; prints the base address\n"
        "  digital      walking ones and zeros, 00, FF, 55, AA through the digital port\n"
        "               wiring: a loopback plug from the digital output to the digital input\n"
        "  da0, da1     each D/A walks its 12 bits from mid-scale, and its ends, read back as block means:\n"
        "               every level within da_level_error_codes, every bit's step as the measured noise allows\n"
        "               wiring: DA0 (J2 pin 28) to A/D channel 1, DA1 (J2 pin 29) to channel 2\n"
        "  isolation    while the D/As walk, channels 3 and 4 stay put, and while one D/A swings alone the\n"
        "               other's channel does; swapped, shorted or crosstalking channels are named\n"
        "  counter1     counter 1 divides its clock to a square wave: frequency, high and low halves, levels\n"
        "               wiring: counter 1 output (J1 pin 20) to A/D channel 3\n"
        "  counter2     the same for counter 2; wiring: counter 2 output (J1 pin 23) to A/D channel 4\n"
        "  noise        each channel's noise at a steady level, rms and peak-to-peak\n"
        "  acquisition  the program's acquisition (10 buffers x 200 scans x 4 channels, 1000 scans/s)\n"
        "               for --duration seconds: block rate from the arrival times, no loss, channel order\n"
        "A step whose wiring is not there is skipped (SKIP, with what to wire) and named in the verdict.\n"
        "Exit code: 0 every step run passed, 1 a step failed (or was skipped, with --require-all),\n"
        "2 a usage or driver error (a missing library stops the check at once), or a report or log\n"
        "line that could not be written.\n"
        "\n"
        "Options:\n"
        "  --card sim|maker       backend: the simulated card or the maker's libraries (default " +
        std::string(backendName(kDefaultBackend)) + ")\n"
        "  --maker-lib-dir DIR    folder of the maker's libraries, where the platform needs one\n"
        "  --card-no N            card number to test, a whole number (default 1)\n"
        "  --trace FILE           append one line per driver call to FILE\n"
        "  --json                 print the result as JSON\n"
        "  --language zh_CN|en    language of the driver's messages (default zh_CN, Simplified Chinese)\n"
        "  --verbose              progress, and the time of each part of the run\n"
        "  --require-all          a step not run fails the check (for a production line)\n"
        "  --skip-digital         no loopback plug on the digital port\n"
        "  --skip-analog          the D/A outputs are not wired to channels 1 and 2\n"
        "  --skip-counter         the counters are not wired to channels 3 and 4\n"
        "  --counter-clock HZ     the counters' input clock, 1000..10000000 (default 1000000)\n"
        "  --duration S           seconds of the acquisition step (default 3, at least 2)\n"
        "  --limits FILE          every tolerance from FILE (key = value lines; the documented default,\n"
        "                         kx4160-check-limits.conf, is installed with the program)\n"
        "Production bench (each report names the board, the bench and the limits):\n"
        "  --serial TEXT          the board's serial number\n"
        "  --operator TEXT        who runs the check\n"
        "  --fixture TEXT         the test fixture or bench\n"
        "                         (each printable text, at most 64 characters)\n"
        "  --json-file FILE       write the JSON report to FILE, whole or not at all\n"
        "  --junit FILE           write a JUnit XML report to FILE, whole or not at all\n"
        "  --log FILE             append one CSV line per run to FILE (made with a header if new)\n"
        "  --help, --version\n"
        "Options of the simulated card (its A/D inputs default to the bench wiring\n"
        "da0,da1,counter1,counter2):\n";
    for (const sim::SimOption& o : sim::simOptions()) {
        // A null valueName marks a flag, which is listed without a value.
        std::string name = std::string("  --") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
        // Pads to 24 characters, so that with the space added below the help starts after 25, in
        // line with the options typed above. A longer name is not cut; it only pushes its help to
        // the right.
        if (name.size() < 24) name.resize(24, ' ');
        u += name + " " + o.help + "\n";
    }
    return u;
}

// args must not include the program's own name, since reading starts at element 0 and a word
// without "--" is refused. Where an option handled here is repeated, the last one wins. --help and
// --version act where they stand: an error before them is reported instead, and what follows them
// is not read.
std::optional<CheckOptions> parseCheckOptions(const std::vector<std::string>& args, int* exitCode)
{
    CheckOptions o;
    o.backend.program = "kx4160-check";
    o.backend.version = KX_VERSION;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // A separate value never gets here, because its option has already stepped over it. In
        // "--json out.txt" the flag takes no value, so out.txt is refused as unexpected.
        if (name.rfind("--", 0) != 0) return usageError(exitCode, "unexpected argument " + name);
        name.erase(0, 2);
        // Splits at the first '=' only, so "--log=a=b.csv" gives the name log and the value
        // a=b.csv. The value is copied out before the name is cut.
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.erase(eq);
        }
        // Fetches the current option's value, from after the '=' or else from the next argument,
        // and moves i past the latter. Call it at most once per option, or a second argument is
        // swallowed. The next argument is taken even if it begins with a dash, which lets
        // "--card-no -5" work. An empty value after '=' counts as given, so callers that need text
        // test for that themselves.
        auto value = [&](std::string* out) {
            if (inlineValue) { *out = *inlineValue; return true; }
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        // Both bounds are allowed values. False covers a missing, unreadable or out-of-range
        // number alike, which is why callers give one message stating the range; *target changes
        // only on success.
        auto numberOption = [&](double lo, double hi, double* target) -> bool {
            std::string v;
            if (!value(&v)) return false;
            const auto n = optionNumber(v);
            if (!n || *n < lo || *n > hi) return false;
            *target = *n;
            return true;
        };
        std::string v;
        if (name == "help") {
            writeText(stdout, checkUsage());
            *exitCode = 0;
            return std::nullopt;
        } else if (name == "version") {
            writeText(stdout, "kx4160-check " KX_VERSION "\n");
            *exitCode = 0;
            return std::nullopt;
        } else if (const BackendOption* backend = backendOption(name)) {
            // The backend's options bring their own refusal text and are checked by
            // applyBackendOption, so no message is worded here.
            if (!value(&v)) return usageError(exitCode, backendOptionRefusal(*backend));
            std::string error;
            if (!applyBackendOption(name, v, o.backend, &error)) return usageError(exitCode, error);
        } else if (name == "card-no") {
            // Read as an int and range-checked before narrowing: 40000 is refused here, where a
            // direct cast to int16_t would give card -25536.
            const auto card = value(&v) ? optionInteger<int>(v) : std::nullopt;
            if (!card || *card < -32768 || *card > 32767)
                return usageError(exitCode, "--card-no takes one whole number -32768..32767");
            o.settings.cardNo = static_cast<int16_t>(*card);
        } else if (name == "json") {
            o.json = true;
        } else if (name == "verbose") {
            o.verbose = true;
        } else if (name == "require-all") {
            o.settings.requireAll = true;
        } else if (name == "skip-digital") {
            o.settings.digital = false;
        } else if (name == "skip-analog") {
            o.settings.analog = false;
        } else if (name == "skip-counter") {
            o.settings.counter = false;
        } else if (name == "counter-clock") {
            // Above 10 MHz even a divisor of 65535 gives more than 1000 scans/s can follow.
            if (!numberOption(1000, kMaxCounterClockHz, &o.settings.counterClockHz))
                return usageError(exitCode, "--counter-clock takes 1000..10000000 Hz");
        } else if (name == "duration") {
            // The message spells out the lower bound, so it must be changed together with
            // kMinDurationSeconds.
            if (!numberOption(kMinDurationSeconds, 86400, &o.settings.durationSeconds))
                return usageError(exitCode, "--duration takes 2..86400 seconds: the block rate's fit needs at least 2 s");
        } else if (name == "limits") {
            if (!value(&v) || v.empty()) return usageError(exitCode, "--limits takes a file name");
            std::string error;
            // The file is read during parsing, so a bad one ends the run as a usage error. A
            // second --limits replaces the whole set from the first; the two are not merged.
            std::optional<LimitSet> read = readLimitsFile(v, checkLimitsSchema(), &error);
            if (!read) return usageError(exitCode, "limits file " + error);
            o.limits = std::move(*read);
        } else if (name == "serial" || name == "operator" || name == "fixture") {
            if (!value(&v)) return usageError(exitCode, "--" + name + " takes a text");
            // An empty answer means the text is acceptable; otherwise it is the reason, which
            // completes the message. The text is stored only after this test.
            if (const std::string why = printableTextError(v, kIdentityMaxLength); !why.empty())
                return usageError(exitCode, "--" + name + " takes printable text of at most " +
                                                std::to_string(kIdentityMaxLength) + " characters: the text " + why);
            (name == "serial" ? o.identity.serial : name == "operator" ? o.identity.operatorName : o.identity.fixture) = v;
        } else if (name == "json-file" || name == "junit" || name == "log") {
            // The reference lets value() write straight into the chosen field. Only the name is
            // kept here; the file is not opened.
            std::string& file = name == "json-file" ? o.jsonFile : name == "junit" ? o.junitFile : o.logFile;
            if (!value(&file) || file.empty()) return usageError(exitCode, "--" + name + " takes a file name");
        } else if (name.rfind("sim-", 0) == 0) {
            // The table is searched before any value is fetched, because only it tells a flag from
            // an option with a value. Fetching one for a flag would swallow the argument after it.
            bool takesValue = false;
            bool known = false;
            for (const sim::SimOption& so : sim::simOptions()) {
                if (name == so.name) {
                    known = true;
                    takesValue = so.valueName != nullptr;
                }
            }
            if (!known) return usageError(exitCode, "unknown option --" + name);
            // For a flag the && stops before value() is called, so i stays where it is.
            if (takesValue && !value(&v)) return usageError(exitCode, "--" + name + " takes a value");
            std::string error;
            if (!sim::applySimOption(name, takesValue ? v : std::string(), o.backend.sim, &error))
                return usageError(exitCode, error);
        } else {
            return usageError(exitCode, "unknown option --" + name);
        }
    }
    // Done after the loop so that the last --limits counts, and so that the limits o started with
    // are converted too when none was given. The wiring default below waits for the same reason: a
    // later argument could still set it.
    o.settings.limits = toCheckLimits(o.limits);
    // The simulated card stands on the check's bench unless told otherwise.
    if (!o.backend.sim.wiringGiven) o.backend.sim.wiring = sim::kBenchWiring;
    return o;
}

} // namespace kx::check
