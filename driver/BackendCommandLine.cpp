/*
 * Looks up the backend's command-line options in one table and applies them to BackendOptions. The
 * table supplies the names and the refusal texts, while applyBackendOption holds the checks for
 * each value.
 */
#include "driver/BackendCommandLine.h"

namespace kx {
namespace {

// Each name here needs its branch in applyBackendOption: a row without one would be accepted there
// and change nothing.
constexpr BackendOption kOptions[] = {
    {"card", "sim|maker", "sim or maker"},
    {"trace", "FILE", "a file name, not an empty one"},
    {"maker-lib-dir", "DIR", "a folder"},
    {"language", "zh_CN|en", "zh_CN or en"},
};

} // namespace

std::span<const BackendOption> backendOptions() { return kOptions; }

const BackendOption* backendOption(std::string_view name)
{
    for (const BackendOption& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

std::string backendOptionRefusal(const BackendOption& option)
{
    // For the "card" row this gives "--card takes sim or maker".
    return std::string("--") + option.name + " takes " + option.takes;
}

bool applyBackendOption(std::string_view name, std::string_view value, BackendOptions& options, std::string* error)
{
    const BackendOption* option = backendOption(name);
    const auto refuse = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    if (!option) return refuse("unknown option --" + std::string(name));
    // A value is checked before it is stored, so a refusal leaves options as they were. The folder
    // is taken as given, even when empty.
    if (name == "card") {
        const std::optional<BackendKind> kind = backendNamed(value);
        if (!kind) return refuse(backendOptionRefusal(*option));
        options.kind = *kind;
    } else if (name == "trace") {
        // No silent run without the trace that was asked for.
        if (value.empty()) return refuse(backendOptionRefusal(*option));
        options.traceFile = value;
    } else if (name == "maker-lib-dir") {
        options.makerLibDir = value;
    } else if (name == "language") {
        const std::optional<Language> language = languageNamed(value);
        if (!language) return refuse(backendOptionRefusal(*option));
        options.language = *language;
    }
    return true;
}

} // namespace kx
