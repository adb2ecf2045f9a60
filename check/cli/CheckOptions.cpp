/*
 * Turns the argument list into CheckOptions, or into an exit code with a message. The arguments
 * are read twice: a first pass looks just for the language, so that help and refusals can be told
 * in it, and a second applies each option in turn and stops at the first refusal. Backend and
 * simulator options are handed to their own tables, and the check's own are judged by the option
 * table. What depends on several options, or on one not given, is settled after the loop.
 */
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

// Returns an empty optional so that a caller can print, set the code and leave in a single return
// statement.
std::optional<CheckOptions> usageRefused(int* exitCode, const Sentence& text, Language language)
{
    writeText(stderr, "kx4160-check: " + text.in(language) + "\n" + Sentence(KX_TEXT("Try --help.")).in(language) + "\n");
    *exitCode = 2;
    return std::nullopt;
}

// The options the reader accepts, gathered from the check's table and the simulated card's.
std::vector<CommandLineOption> commandLine()
{
    std::vector<CommandLineOption> all;
    // Headings are left out. A backend option has no value name in the check's table, so
    // backendOption is asked as well; without that it would be declared a flag and its value would
    // not be expected.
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
        // A value that names no language is passed over without a refusal, and the search goes on.
        // If none is found, the backend's default language is used.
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
    // A refusal is told in the language of a --language wherever it stands.
    const Language language = helpLanguage(args);
    const auto usageError = [language, told](int* code, const Sentence& text) {
        // Given, in English, to the caller that tells it with its own, or printed.
        if (told) {
            *told = text.english();
            *code = 2;
            return std::optional<CheckOptions>();
        }
        return usageRefused(code, text, language);
    };
    CommandLineReader reader(args, commandLine());
    while (const std::optional<OptionUse> use = reader.next()) {
        const std::string& name = use->name;
        // False when the option came without a value; out is then left as it was.
        auto value = [&](std::string* out) {
            if (!use->value) return false;
            *out = *use->value;
            return true;
        };
        // A number within the option's range, or its refusal.
        auto number = [&](double* target) -> bool {
            // The name must stand in the check's table with a range, since the row is
            // dereferenced. The target is written only when the number is accepted, so a refused
            // value never replaces a default.
            const std::optional<double> n = use->value ? optionValueInRange(*checkOption(name), *use->value) : std::nullopt;
            if (n) *target = *n;
            return n.has_value();
        };
        auto refusal = [&] { return usageError(exitCode, optionRefusal(*checkOption(name))); };
        std::string v;
        // Help and version act as soon as they are reached: a wrong value before them is refused
        // first, and what follows them is not applied.
        if (name == "help") {
            writeText(stdout, checkUsage(language));
            *exitCode = 0;
            return std::nullopt;
        } else if (name == "version") {
            writeText(stdout, "kx4160-check " KX_VERSION "\n");
            *exitCode = 0;
            return std::nullopt;
        } else if (const BackendOption* backend = backendOption(name)) {
            if (!value(&v)) return usageError(exitCode, backendOptionRefusal(*backend));
            Sentence error;
            if (!applyBackendOption(name, v, o.backend, &error)) return usageError(exitCode, error);
        } else if (name == "card-no") {
            // The shared number reader works in double. The row's range is that of int16_t and it
            // asks for a whole number, so the cast below neither overflows nor drops a fraction.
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
            Sentence error;
            // The file is read here, during parsing, so a bad one ends the run as a usage error.
            // The built-in limits stay in place until the whole file has been read.
            std::optional<LimitSet> read = readLimitsFile(v, checkLimitsSchema(), &error);
            if (!read) return usageError(exitCode, Sentence(KX_TEXT("limits file {reason}"), {{"reason", error}}));
            o.limits = std::move(*read);
        } else if (name == "serial" || name == "operator" || name == "fixture") {
            if (!value(&v)) return refusal();
            if (const Sentence why = printableTextError(v, kIdentityMaxLength); !why.empty())
                return usageError(exitCode, Sentence(KX_TEXT("--{option} takes printable text of at most {count} "
                                                             "characters: the text {why}"),
                                                     {{"option", name},
                                                      {"count", std::to_string(kIdentityMaxLength)},
                                                      {"why", why}}));
            (name == "serial" ? o.identity.serial : name == "operator" ? o.identity.operatorName : o.identity.fixture) = v;
        } else if (name == "json-file" || name == "junit" || name == "log" || name == "html") {
            // The reference lets one branch fill four fields. An empty name, as in --log=, is
            // refused because an empty field later means that the file was not asked for.
            std::string& file = name == "json-file" ? o.jsonFile
                                : name == "junit"   ? o.junitFile
                                : name == "html"    ? o.htmlFile
                                                    : o.logFile;
            if (!value(&file) || file.empty()) return refusal();
        } else if (name == "db") {
            if (!value(&o.db) || o.db.empty()) return refusal();
        } else if (name.rfind("sim-", 0) == 0) {
            // The simulator's table must know the name, since its row is dereferenced. A flag
            // passes on with v empty.
            if (sim::simOption(name)->valueName && !value(&v))
                return usageError(exitCode, Sentence(KX_TEXT("--{option} takes a value"), {{"option", name}}));
            Sentence error;
            if (!sim::applySimOption(name, v, o.backend.sim, &error)) return usageError(exitCode, error);
        }
    }
    // The loop also ends when the reader itself refuses an argument, so this has to be asked
    // before the options are taken as complete.
    if (reader.refusal() != CommandLineRefusal::None) return usageError(exitCode, reader.error());
    // Done once after the loop, so that the settings match the limits whether they are the
    // built-in ones or come from --limits.
    o.settings.limits = toCheckLimits(o.limits);
    // The simulated card stands on the check's bench unless told otherwise.
    if (!o.backend.sim.wiringGiven) o.backend.sim.wiring = sim::kBenchWiring;
    return o;
}

} // namespace kx::check
