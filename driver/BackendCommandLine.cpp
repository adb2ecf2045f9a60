#include "driver/BackendCommandLine.h"

namespace kx {
namespace {

constexpr BackendOption kOptions[] = {
    // TRANSLATORS: sim and maker are the option's values and stay as they are.
    {"card", "sim|maker", KX_TEXT("sim or maker")},
    {"trace", "FILE", KX_TEXT("a file name, not an empty one")},
    {"maker-lib-dir", "DIR", KX_TEXT("a folder")},
    // TRANSLATORS: zh_CN and en are the option's values and stay as they are.
    {"language", "zh_CN|en", KX_TEXT("zh_CN or en")},
};

} // namespace

std::span<const BackendOption> backendOptions() { return kOptions; }

const BackendOption* backendOption(std::string_view name)
{
    for (const BackendOption& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

Sentence backendOptionRefusal(const BackendOption& option)
{
    return Sentence(KX_TEXT("--{option} takes {value}"), {{"option", option.name}, {"value", option.takes}});
}

bool applyBackendOption(std::string_view name, std::string_view value, BackendOptions& options, Sentence* error)
{
    const BackendOption* option = backendOption(name);
    const auto refuse = [&](const Sentence& text) {
        if (error) *error = text;
        return false;
    };
    if (!option) return refuse(Sentence(KX_TEXT("unknown option --{option}"), {{"option", std::string(name)}}));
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
