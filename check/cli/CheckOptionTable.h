#pragma once
// kx4160-check's own options, the one table of them: each option's name, its
// value's name, its help in each of the program's languages and, for a
// number, the range it takes and its default. The help and the refusals of a
// value are printed from it, so that what the help says is what is taken.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/Language.h"
#include "common/Sentence.h"

namespace kx::check {

// The numbers an option takes, and what the check uses without it.
struct OptionRange {
    double min;
    double max;
    double byDefault;
    bool whole = false; // a whole number only
};

struct CheckOption {
    const char* name;      // without the leading "--"; nullptr: a heading of the help
    const char* valueName; // nullptr: a flag, or a backend option, whose value name is the backend's
    // {min}, {max} and {default} stand for the range's numbers, {backend} for
    // the default backend's name.
    Text help;
    std::optional<OptionRange> range = {};
    // What a value the option does not take hears, after "--NAME takes ";
    // the same marks as in the help. Empty: the backend's, or no value.
    Text takes = {};
};

// The check's options and the backend's, in the order of the help, with
// headings between them; the simulated card's follow from their own table.
std::span<const CheckOption> checkOptions();

// The option of that name (without "--"), or nullptr.
const CheckOption* checkOption(std::string_view name);

// The option's help in the language, its marks replaced.
std::string optionHelp(const CheckOption& option, Language language);

// "--NAME takes ...": what a value the option does not take is told.
Sentence optionRefusal(const CheckOption& option);

// The value as a number the option takes: within its range, and whole where
// it must be; nullopt otherwise.
std::optional<double> optionValueInRange(const CheckOption& option, std::string_view value);

} // namespace kx::check
