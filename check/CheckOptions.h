#pragma once
// kx4160-check's command line.
#include <optional>
#include <string>
#include <vector>

#include "check/CardCheck.h"
#include "driver/Backend.h"

namespace kx::check {

struct CheckOptions {
    BackendOptions backend;
    CheckSettings settings;
    bool json = false;
    bool verbose = false;
};

// Parses argv[1..]. On --help/--version or an error it prints what is due and
// returns nullopt with *exitCode set (0, or 2 for a usage error).
std::optional<CheckOptions> parseCheckOptions(const std::vector<std::string>& args, int* exitCode);

std::string checkUsage();

} // namespace kx::check
