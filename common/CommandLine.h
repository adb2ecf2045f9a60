#pragma once
// The grammar the programs' command lines share: "--name value" or
// "--name=value" for an option that takes a value, "--name" alone for a
// flag. What breaks it is refused in the same words in every program: a
// stray argument, an unknown option, a flag given a value and an option of
// one value given twice (the run would silently use only one of them).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Sentence.h"

namespace kx {

struct CommandLineOption {
    std::string_view name; // without the leading "--"
    bool takesValue = false;
    bool repeatable = false; // each use adds a value (a table of cards, say)
};

struct OptionUse {
    std::string name;                 // without the leading "--"
    std::optional<std::string> value; // none for a flag, or when the command line ends before it
};

enum class CommandLineRefusal { None, Stray, Unknown, FlagGivenAValue, GivenTwice };

class CommandLineReader {
public:
    CommandLineReader(std::span<const std::string> args, std::vector<CommandLineOption> options);

    // The next option given, in command-line order: nullopt at the end, or
    // when an argument is refused (refusal() and error() then say why).
    std::optional<OptionUse> next();

    CommandLineRefusal refusal() const { return refusal_; }
    const Sentence& error() const { return error_; }

private:
    std::optional<OptionUse> refuse(CommandLineRefusal refusal, Sentence text);

    std::span<const std::string> args_;
    std::vector<CommandLineOption> options_;
    std::vector<std::string> given_; // options of one value met so far
    size_t at_ = 0;
    CommandLineRefusal refusal_ = CommandLineRefusal::None;
    Sentence error_;
};

} // namespace kx
