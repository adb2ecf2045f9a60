/*
 * Walks the arguments once, one option per call of next(), checked against the options table.
 * Refusals go through refuse(), which moves the position to the end, so every later call returns
 * nullopt too and the first reason stays. Values are handed on as text, unchecked.
 */
#include "common/CommandLine.h"

#include <algorithm>
#include <utility>

namespace kx {

CommandLineReader::CommandLineReader(std::span<const std::string> args, std::vector<CommandLineOption> options)
    : args_(args), options_(std::move(options))
{
}

std::optional<OptionUse> CommandLineReader::refuse(CommandLineRefusal refusal, Sentence text)
{
    refusal_ = refusal;
    error_ = std::move(text);
    at_ = args_.size(); // nothing after a refusal
    return std::nullopt;
}

std::optional<OptionUse> CommandLineReader::next()
{
    if (at_ >= args_.size()) return std::nullopt;
    const std::string& arg = args_[at_++];
    if (arg.rfind("--", 0) != 0) return refuse(CommandLineRefusal::Stray, Sentence(KX_TEXT("unexpected argument {argument}"), {{"argument", arg}}));
    OptionUse use;
    const size_t eq = arg.find('=');
    // The first '=' splits: "--card=1=2" has it at index 6, so the name is the 4 characters "card"
    // and the value is "1=2".
    use.name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    if (eq != std::string::npos) use.value = arg.substr(eq + 1);

    const auto option = std::find_if(options_.begin(), options_.end(),
                                     [&](const CommandLineOption& o) { return o.name == use.name; });
    if (option == options_.end() || use.name.empty())
        return refuse(CommandLineRefusal::Unknown, Sentence(KX_TEXT("unknown option --{option}"), {{"option", use.name}}));
    if (!option->takesValue) {
        if (use.value) return refuse(CommandLineRefusal::FlagGivenAValue, Sentence(KX_TEXT("--{option} takes no value"), {{"option", use.name}}));
        return use;
    }
    if (!option->repeatable) {
        if (std::find(given_.begin(), given_.end(), use.name) != given_.end())
            return refuse(CommandLineRefusal::GivenTwice,
                          Sentence(KX_TEXT("--{option} is given twice; it takes one value"), {{"option", use.name}}));
        given_.push_back(use.name);
    }
    // The next argument is taken whatever it looks like, even "--other". An empty value from
    // "--name=" counts as given, so nothing more is consumed.
    if (!use.value && at_ < args_.size()) use.value = args_[at_++];
    return use;
}

} // namespace kx
