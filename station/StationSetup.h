#pragma once
// What a station runs with, set by its engineer: the configuration file of
// --config, and the check's backend options on the command line (--card,
// --card-no, --maker-lib-dir, --trace, --language, the --sim-... options),
// which win over the file's. Every step is required; nothing in the window
// changes the limits, the steps or the backend.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check/cli/CheckOptions.h"
#include "station/SerialPattern.h"

namespace kx::station {

struct StationSetup {
    check::CheckOptions check; // the backend, the limits, the fixture, the store; every step required
    std::string reportsFolder;
    SerialPattern serialPattern;
    int retestLimit = 3;
    std::string configFile;
    std::string configSha256;
};

// The check's arguments the configuration's keys stand for, before the
// command line's (argv[1..] less --config), each option the command line
// gives dropped from the file's; sim_faults is dropped whole when the
// command line gives any --sim-... option.
std::vector<std::string> checkArguments(const std::map<std::string, std::string, std::less<>>& config,
                                        const std::vector<std::string>& commandLine);

// Parses argv[1..]. nullopt with *exitCode 0 after --help or --version
// (printed), or 2 with *error the reason.
std::optional<StationSetup> stationSetup(const std::vector<std::string>& args, int* exitCode, std::string* error);

} // namespace kx::station
