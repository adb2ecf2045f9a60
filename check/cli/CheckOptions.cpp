#include "check/cli/CheckOptions.h"

#include <cstdio>
#include <string_view>

#include "check/cli/CheckOptionTable.h"
#include "check/cli/CheckUsage.h"
#include "common/CommandLine.h"
#include "common/ConsoleOutput.h"
#include "driver/BackendCommandLine.h"
#include "driver/sim/SimOptions.h"

namespace kx::check {
namespace {

// A usage error: printed, or given to *told where the caller tells it in its
// own words.
std::optional<CheckOptions> usageError(int* exitCode, std::string* told, const std::string& text)
{
    if (told) *told = text;
    else writeText(stderr, "kx4160-check: " + text + "\nTry --help.\n");
    *exitCode = 2;
    return std::nullopt;
}

std::vector<CommandLineOption> commandLine()
{
    std::vector<CommandLineOption> all;
    for (const CheckOption& o : checkOptions())
        if (o.name) all.push_back({o.name, o.valueName != nullptr || backendOption(o.name) != nullptr});
    for (const sim::SimOption& o : sim::simOptions()) all.push_back({o.name, o.valueName != nullptr, o.repeatable});
    return all;
}

// --help is in the language of a --language wherever it stands.
Language helpLanguage(const std::vector<std::string>& args)
{
    CommandLineReader reader(args, commandLine());
    while (const std::optional<OptionUse> use = reader.next()) {
        if (use->name != "language" || !use->value) continue;
        if (const std::optional<Language> language = languageNamed(*use->value)) return *language;
    }
    return BackendOptions().language;
}

} // namespace

std::optional<CheckOptions> parseCheckOptions(const std::vector<std::string>& args, int* exitCode, std::string* told)
{
    CheckOptions o;
    o.backend.program = "kx4160-check";
    o.backend.version = KX_VERSION;
    CommandLineReader reader(args, commandLine());
    while (const std::optional<OptionUse> use = reader.next()) {
        const std::string& name = use->name;
        auto value = [&](std::string* out) {
            if (!use->value) return false;
            *out = *use->value;
            return true;
        };
        // A number within the option's range, or its refusal.
        auto number = [&](double* target) -> bool {
            const std::optional<double> n = use->value ? optionValueInRange(*checkOption(name), *use->value) : std::nullopt;
            if (n) *target = *n;
            return n.has_value();
        };
        auto refusal = [&] { return usageError(exitCode, told, optionRefusal(*checkOption(name))); };
        std::string v;
        if (name == "help") {
            writeText(stdout, checkUsage(helpLanguage(args)));
            *exitCode = 0;
            return std::nullopt;
        } else if (name == "version") {
            writeText(stdout, "kx4160-check " KX_VERSION "\n");
            *exitCode = 0;
            return std::nullopt;
        } else if (const BackendOption* backend = backendOption(name)) {
            if (!value(&v)) return usageError(exitCode, told, backendOptionRefusal(*backend));
            std::string error;
            if (!applyBackendOption(name, v, o.backend, &error)) return usageError(exitCode, told, error);
        } else if (name == "card-no") {
            double card = 0;
            if (!number(&card)) return refusal();
            o.settings.cardNo = static_cast<int16_t>(card);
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
            if (!number(&o.settings.counterClockHz)) return refusal();
        } else if (name == "duration") {
            if (!number(&o.settings.durationSeconds)) return refusal();
        } else if (name == "limits") {
            if (!value(&v) || v.empty()) return refusal();
            std::string error;
            std::optional<LimitSet> read = readLimitsFile(v, checkLimitsSchema(), &error);
            if (!read) return usageError(exitCode, told, "limits file " + error);
            o.limits = std::move(*read);
        } else if (name == "serial" || name == "operator" || name == "fixture") {
            if (!value(&v)) return refusal();
            if (const std::string why = printableTextError(v, kIdentityMaxLength); !why.empty())
                return usageError(exitCode, told, "--" + name + " takes printable text of at most " +
                                                std::to_string(kIdentityMaxLength) + " characters: the text " + why);
            (name == "serial" ? o.identity.serial : name == "operator" ? o.identity.operatorName : o.identity.fixture) = v;
        } else if (name == "json-file" || name == "junit" || name == "log" || name == "html") {
            std::string& file = name == "json-file" ? o.jsonFile
                                : name == "junit"   ? o.junitFile
                                : name == "html"    ? o.htmlFile
                                                    : o.logFile;
            if (!value(&file) || file.empty()) return refusal();
        } else if (name == "db") {
            if (!value(&o.db) || o.db.empty()) return refusal();
        } else if (name.rfind("sim-", 0) == 0) {
            if (sim::simOption(name)->valueName && !value(&v)) return usageError(exitCode, told, "--" + name + " takes a value");
            std::string error;
            if (!sim::applySimOption(name, v, o.backend.sim, &error)) return usageError(exitCode, told, error);
        }
    }
    if (reader.refusal() != CommandLineRefusal::None) return usageError(exitCode, told, reader.error());
    o.settings.limits = toCheckLimits(o.limits);
    // The simulated card stands on the check's bench unless told otherwise.
    if (!o.backend.sim.wiringGiven) o.backend.sim.wiring = sim::kBenchWiring;
    return o;
}

} // namespace kx::check
