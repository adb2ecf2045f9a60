#pragma once
// The backend's command-line options (--card, --trace, --maker-lib-dir,
// --language), one table for every program that takes them, as
// sim/SimOptions is for the simulated card. Each program describes them in
// its own help, for what it does with them.
#include <span>
#include <string>
#include <string_view>

#include "driver/Backend.h"

namespace kx {

struct BackendOption {
    const char* name;      // without the leading "--"
    const char* valueName; // as a usage line shows the value
    Text takes;            // what the value must be, as a refusal says it
};

std::span<const BackendOption> backendOptions();

// The option of that name (without "--"), or nullptr.
const BackendOption* backendOption(std::string_view name);

// "--NAME takes ...": the refusal of the option's value, also when it is missing.
Sentence backendOptionRefusal(const BackendOption& option);

// Applies one option (name without "--") to options. False, with *error set
// to the option's refusal, when the value is not one the option takes.
bool applyBackendOption(std::string_view name, std::string_view value, BackendOptions& options, Sentence* error);

} // namespace kx
