#pragma once
// The simulated card's command-line options, shared by every program that
// can run on it, so that they all speak the same words.
#include <span>
#include <string>
#include <string_view>

#include "common/Sentence.h"
#include "driver/sim/SimConfig.h"

namespace kx::sim {

struct SimOption {
    const char* name;      // without the leading "--"
    const char* valueName; // nullptr: a flag without a value
    Text help;               // read in a language by text()
    bool repeatable = false; // each use adds one (a card, a fault)
};

std::span<const SimOption> simOptions();

// The option of that name (without "--"), or nullptr.
const SimOption* simOption(std::string_view name);

// Applies one option (name without "--"; value empty for flags) to config.
// False, with *error set, when the value is not one the option takes.
bool applySimOption(std::string_view name, std::string_view value, SimConfig& config, Sentence* error);

} // namespace kx::sim
