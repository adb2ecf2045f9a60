#include "check/CheckOptions.h"

#include <cstdio>
#include <string_view>

#include "common/FieldValue.h"
#include "common/Language.h"
#include "common/OptionValue.h"
#include "driver/sim/SimOptions.h"

namespace kx::check {
namespace {

std::optional<CheckOptions> usageError(int* exitCode, const std::string& text)
{
    std::fprintf(stderr, "kx4160-check: %s\nTry --help.\n", text.c_str());
    *exitCode = 2;
    return std::nullopt;
}

} // namespace

std::string checkUsage()
{
    std::string u =
        "Usage: kx4160-check [options]\n"
        "An automated pass/fail test of one KX4160 card. Steps, in order:\n"
        "  lookup       the card number is found; prints the base address\n"
        "  digital      walking ones and zeros, 00, FF, 55, AA through the digital port\n"
        "               wiring: a loopback plug from the digital output to the digital input\n"
        "  analog       codes 000, 400, 800, C00, FFF on each D/A, read back as a block mean\n"
        "               wiring: DA0 (J2 pin 28) to A/D channel 1, DA1 (J2 pin 29) to channel 2\n"
        "  counter      counter 2 divides its clock to 20 Hz; the frequency is measured on channel 4\n"
        "               wiring: counter 2 output to A/D channel 4\n"
        "  acquisition  the program's acquisition (10 buffers x 200 scans x 4 channels, 1000 scans/s)\n"
        "               for --duration seconds: block rate, no loss, channel order\n"
        "Exit code: 0 every step run passed, 1 a step failed, 2 a usage or driver error.\n"
        "\n"
        "Options:\n"
        "  --card sim|maker       backend: the simulated card or the maker's libraries (default " +
        std::string(backendName(kDefaultBackend)) + ")\n"
        "  --maker-lib-dir DIR    folder of the maker's libraries, where the platform needs one\n"
        "  --card-no N            card number to test (default 1)\n"
        "  --trace FILE           append one line per driver call to FILE\n"
        "  --json                 print the result as JSON\n"
        "  --language zh_CN|en    language of the driver's messages (default zh_CN, Simplified Chinese)\n"
        "  --skip-digital         no loopback plug on the digital port\n"
        "  --skip-analog          the D/A outputs are not wired to channels 1 and 2\n"
        "  --skip-counter         counter 2 is not wired to channel 4\n"
        "  --tolerance CODES      D/A -> A/D tolerance in codes (default 3)\n"
        "  --counter-clock HZ     the counters' input clock (default 1000000)\n"
        "  --counter-tolerance P  counter frequency tolerance in percent (default 2)\n"
        "  --duration S           seconds of the acquisition step (default 5)\n"
        "  --rate-tolerance N     blocks the acquisition may be off the scan clock (default 1)\n"
        "  --help, --version\n"
        "Options of the simulated card:\n";
    for (const sim::SimOption& o : sim::simOptions()) {
        std::string name = std::string("  --") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
        if (name.size() < 24) name.resize(24, ' ');
        u += name + " " + o.help + "\n";
    }
    return u;
}

std::optional<CheckOptions> parseCheckOptions(const std::vector<std::string>& args, int* exitCode)
{
    CheckOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) != 0) return usageError(exitCode, "unexpected argument " + name);
        name.erase(0, 2);
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.erase(eq);
        }
        auto value = [&](std::string* out) {
            if (inlineValue) { *out = *inlineValue; return true; }
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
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
            std::fputs(checkUsage().c_str(), stdout);
            *exitCode = 0;
            return std::nullopt;
        } else if (name == "version") {
            std::printf("kx4160-check %s\n", KX_VERSION);
            *exitCode = 0;
            return std::nullopt;
        } else if (name == "card") {
            if (!value(&v) || (v != "sim" && v != "maker")) return usageError(exitCode, "--card takes sim or maker");
            o.backend.kind = v == "sim" ? BackendKind::Sim : BackendKind::Maker;
        } else if (name == "maker-lib-dir") {
            if (!value(&o.backend.makerLibDir)) return usageError(exitCode, "--maker-lib-dir takes a folder");
        } else if (name == "card-no") {
            const auto card = value(&v) ? cardNumberValue(v) : std::nullopt;
            if (!card || v.find_first_of(".eE") != std::string::npos)
                return usageError(exitCode, "--card-no takes a whole number -32768..32767");
            o.settings.cardNo = *card;
        } else if (name == "trace") {
            if (!value(&o.backend.traceFile)) return usageError(exitCode, "--trace takes a file");
        } else if (name == "language") {
            const auto language = value(&v) ? languageNamed(v) : std::nullopt;
            if (!language) return usageError(exitCode, "--language takes zh_CN or en");
            o.backend.language = *language;
        } else if (name == "json") {
            o.json = true;
        } else if (name == "skip-digital") {
            o.settings.digital = false;
        } else if (name == "skip-analog") {
            o.settings.analog = false;
        } else if (name == "skip-counter") {
            o.settings.counter = false;
        } else if (name == "tolerance") {
            if (!numberOption(0, 4095, &o.settings.toleranceCodes)) return usageError(exitCode, "--tolerance takes 0..4095 codes");
        } else if (name == "counter-clock") {
            if (!numberOption(1000, 1e8, &o.settings.counterClockHz))
                return usageError(exitCode, "--counter-clock takes 1000..100000000 Hz");
        } else if (name == "counter-tolerance") {
            double percent = 0;
            if (!numberOption(0, 100, &percent)) return usageError(exitCode, "--counter-tolerance takes 0..100 percent");
            o.settings.counterTolerance = percent / 100;
        } else if (name == "duration") {
            if (!numberOption(0.5, 86400, &o.settings.durationSeconds))
                return usageError(exitCode, "--duration takes 0.5..86400 seconds");
        } else if (name == "rate-tolerance") {
            if (!numberOption(0, 1e6, &o.settings.rateToleranceBlocks))
                return usageError(exitCode, "--rate-tolerance takes a number of blocks");
        } else if (name.rfind("sim-", 0) == 0) {
            bool takesValue = false;
            bool known = false;
            for (const sim::SimOption& so : sim::simOptions()) {
                if (name == so.name) {
                    known = true;
                    takesValue = so.valueName != nullptr;
                }
            }
            if (!known) return usageError(exitCode, "unknown option --" + name);
            if (takesValue && !value(&v)) return usageError(exitCode, "--" + name + " takes a value");
            std::string error;
            if (!sim::applySimOption(name, takesValue ? v : std::string(), o.backend.sim, &error))
                return usageError(exitCode, error);
        } else {
            return usageError(exitCode, "unknown option --" + name);
        }
    }
    return o;
}

} // namespace kx::check
