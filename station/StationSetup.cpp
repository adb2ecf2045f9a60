/*
 * Builds the station's setup from the command line and the configuration file, and stops at the
 * first thing it refuses in either. stationSetup reads the command line, keeps --config for itself
 * and collects the rest, then reads the file and checks the keys that are the station's own.
 * checkArguments turns the other keys into options and puts the collected ones after them, so that
 * one parser, the check's, judges both. The exit code stays 2 until help, version or a complete
 * setup makes it 0.
 */
#include "station/StationSetup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/CommandLine.h"
#include "common/ConsoleOutput.h"
#include "common/Utf8Path.h"
#include "driver/BackendCommandLine.h"
#include "driver/sim/SimOptions.h"
#include "station/StationConfig.h"

namespace kx::station {
namespace {

// For the line's engineer, in English as kx4160-test's; the man page is made
// from it.
constexpr const char* kUsage =
    "Usage: kx4160-station --config FILE [options]\n"
    "The production line's station for KX4160 cards: the operator scans a serial, every step of\n"
    "kx4160-check runs on the card, and the verdict stays on the screen until the next serial.\n"
    "Each run is filed as kx4160-check files it: its reports in a folder, its row in the results store (db).\n"
    "\n"
    "Options:\n"
    "  --config FILE          the station's configuration, written by the line's engineer (needed)\n"
    "  --card sim|maker       backend: the simulated card or the maker's libraries (over the file's\n"
    "                         card)\n"
    "  --card-no N            the card to test (over the file's card_no; default 1)\n"
    "  --maker-lib-dir DIR    folder of the maker's libraries (over the file's maker_lib_dir)\n"
    "  --trace FILE           append one line per driver call to FILE\n"
    "  --language zh_CN|en    the window's language (over the file's language; default zh_CN)\n"
    "  --sim-...              the simulated card's options, as kx4160-check takes them; any of them\n"
    "                         drops the file's sim_faults\n"
    "  --help                 this help, then exit\n"
    "  --version              the program's version, then exit\n"
    "\n"
    "FILE holds key = value lines: serial_pattern and reports (needed), db, limits, fixture,\n"
    "retest_limit, language, card, card_no, maker_lib_dir, sim_faults.\n"
    "Exit status: 0 the window was closed; 2 the command line or the configuration was refused,\n"
    "a station already runs for the card, or the reports folder or the store could not be opened.\n";

#ifdef _WIN32
constexpr const char* kWhereAnExampleIs = "an example: kx4160-station-example.conf beside kx4160-station.exe";
#else
constexpr const char* kWhereAnExampleIs = "its keys and an example: man kx4160-station";
#endif

// The station's own options, and those of the check it passes on.
std::vector<CommandLineOption> stationCommandLine()
{
    // A simulated card's option takes a value where it has a value name; every backend option is
    // declared as taking one.
    std::vector<CommandLineOption> all{{"config", true}, {"card-no", true}, {"help"}, {"version"}};
    for (const BackendOption& o : backendOptions()) all.push_back({o.name, true});
    for (const sim::SimOption& o : sim::simOptions()) all.push_back({o.name, o.valueName != nullptr, o.repeatable});
    return all;
}

// The check's option a configuration key stands for.
struct KeyOption {
    const char* key;
    const char* option;
};
// reports, serial_pattern and retest_limit are not here because stationSetup reads them itself,
// nor is sim_faults, whose one value may become several options.
constexpr KeyOption kKeyOptions[] = {
    {"limits", "limits"}, {"fixture", "fixture"}, {"db", "db"},           {"language", "language"},
    {"card", "card"},     {"card_no", "card-no"}, {"maker_lib_dir", "maker-lib-dir"},
};

bool given(const std::vector<std::string>& commandLine, const std::string& option)
{
    // Matches both spellings, --card sim and --card=sim. The '=' in the second keeps --card-no=2
    // from counting as --card.
    return std::any_of(commandLine.begin(), commandLine.end(), [&option](const std::string& a) {
        return a == "--" + option || a.rfind("--" + option + "=", 0) == 0;
    });
}

// One item of sim_faults: a simulated card's option without its "sim-"
// ("no-loopback", "seed=3"), or else a fault of --sim-fault ("stuck0=04").
void addSimItem(std::string item, std::vector<std::string>& out)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!item.empty() && blank(item.front())) item.erase(item.begin());
    while (!item.empty() && blank(item.back())) item.pop_back();
    if (item.empty()) return;
    // seed=3 is looked up as sim-seed and, if that is an option, goes out as the single argument
    // --sim-seed=3. stuck0=04 is looked up as sim-stuck0 and, if that is none, goes out as two
    // arguments, --sim-fault and stuck0=04.
    const std::string name = "sim-" + item.substr(0, item.find('='));
    if (name != "sim-fault" && sim::simOption(name)) {
        out.push_back("--sim-" + item);
    } else {
        out.push_back("--sim-fault");
        out.push_back(item);
    }
}

} // namespace

std::vector<std::string> checkArguments(const std::map<std::string, std::string, std::less<>>& config,
                                        const std::vector<std::string>& commandLine)
{
    // Added whatever the file or the command line says.
    std::vector<std::string> args{"--require-all"};
    for (const KeyOption& k : kKeyOptions) {
        const auto found = config.find(k.key);
        // The file's value is left out rather than overridden later, so it never meets the command
        // line's in the check's parser.
        if (found == config.end() || given(commandLine, k.option)) continue;
        args.push_back(std::string("--") + k.option);
        args.push_back(found->second);
    }
    const bool commandLineSim = std::any_of(commandLine.begin(), commandLine.end(),
                                            [](const std::string& a) { return a.rfind("--sim-", 0) == 0; });
    if (const auto faults = config.find("sim_faults"); faults != config.end() && !commandLineSim) {
        const std::string& list = faults->second;
        // For "a,b" the items end at 1 and at 3, the list's end; `at` becomes 2, then 4, and the
        // loop stops. An empty list makes one pass with an empty item, which addSimItem ignores.
        for (size_t at = 0; at <= list.size();) {
            const size_t comma = std::min(list.find(',', at), list.size());
            addSimItem(list.substr(at, comma - at), args);
            at = comma + 1;
        }
    }
    args.insert(args.end(), commandLine.begin(), commandLine.end());
    return args;
}

std::optional<StationSetup> stationSetup(const std::vector<std::string>& args, int* exitCode, std::string* error)
{
    *exitCode = 2;
    std::string configFile;
    std::vector<std::string> passOn;
    CommandLineReader reader(args, stationCommandLine());
    while (const std::optional<OptionUse> use = reader.next()) {
        if (use->name == "help" || use->name == "version") {
            writeText(stdout, use->name == "help" ? std::string(kUsage) : "kx4160-station " KX_VERSION "\n");
            *exitCode = 0;
            return std::nullopt;
        }
        const std::vector<CommandLineOption> options = stationCommandLine();
        const bool takesValue = std::any_of(options.begin(), options.end(), [&use](const CommandLineOption& o) {
            return o.name == use->name && o.takesValue;
        });
        // Must come before --config's value is read below; an option declared without a value goes
        // on bare.
        if (takesValue && !use->value) {
            *error = "--" + use->name + " takes a value";
            return std::nullopt;
        }
        if (use->name == "config") {
            configFile = *use->value;
            continue;
        }
        // Goes on as two arguments even if typed as --card=sim; given() finds either form.
        passOn.push_back("--" + use->name);
        if (use->value) passOn.push_back(*use->value);
    }
    // The loop above ends at a refusal as it does at the last argument, so the two are told apart
    // only here.
    if (reader.refusal() != CommandLineRefusal::None) {
        *error = reader.error().english();
        return std::nullopt;
    }
    if (configFile.empty()) {
        *error = "--config FILE is needed: the station runs as its engineer configured it";
        return std::nullopt;
    }
    std::error_code missing;
    // A path that cannot be examined also gives false, but sets `missing`; that case goes on to
    // readStationConfig, which tries the file itself.
    if (!std::filesystem::exists(utf8Path(configFile), missing) && !missing) {
        *error = configFile + ": no such file. The line's engineer writes the station's configuration there (" +
                 kWhereAnExampleIs + ")";
        return std::nullopt;
    }
    std::optional<StationConfig> config = readStationConfig(configFile, error);
    if (!config) return std::nullopt;

    StationSetup setup;
    setup.configFile = configFile;
    setup.configSha256 = config->sha256;
    // value() gives an empty string for a key left out and for one left blank, so both are refused
    // below.
    setup.reportsFolder = config->value("reports");
    const std::string patternText = config->value("serial_pattern");
    if (setup.reportsFolder.empty()) {
        *error = configFile + ": reports = FOLDER is needed: where each run's reports go";
        return std::nullopt;
    }
    if (patternText.empty()) {
        *error = configFile + ": serial_pattern = REGEX is needed: what the line's serials look like";
        return std::nullopt;
    }
    std::string why;
    std::optional<SerialPattern> pattern = SerialPattern::compile(patternText, &why);
    if (!pattern) {
        *error = configFile + ": serial_pattern is not a regular expression: " + why;
        return std::nullopt;
    }
    setup.serialPattern = std::move(*pattern);
    // The 3 applies only where the key is left out; a blank retest_limit is refused.
    const std::string limit = config->value("retest_limit", "3");
    char* end = nullptr;
    // `end` must reach the string's end, so 3x is refused. A number too large for a long comes
    // back as LONG_MAX or LONG_MIN, which falls outside 1 to 99.
    const long n = std::strtol(limit.c_str(), &end, 10);
    if (limit.empty() || *end != '\0' || n < 1 || n > 99) {
        *error = configFile + ": retest_limit takes a whole number from 1 to 99, not '" + limit + "'";
        return std::nullopt;
    }
    setup.retestLimit = static_cast<int>(n);

    int checkExit = 0;
    std::string refused;
    // The file's options and the command line's are judged together, so a bad value from either is
    // refused here.
    std::optional<check::CheckOptions> options =
        check::parseCheckOptions(checkArguments(config->values, passOn), &checkExit, &refused);
    if (!options) {
        // In the check's words, which name its option: the key's, or the command line's.
        *error = configFile + ": " + refused;
        return std::nullopt;
    }
    // Set after the parse, so the station's own name and version replace whatever the parser left
    // there.
    options->backend.program = "kx4160-station";
    options->backend.version = KX_VERSION;
    setup.check = std::move(*options);
    *exitCode = 0;
    return setup;
}

} // namespace kx::station
