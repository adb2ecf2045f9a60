#pragma once
// kx4160-check's own options and its --help, in each of the program's
// languages, laid out for an 80-column console.
#include <span>
#include <string>

#include "common/Language.h"

namespace kx::check {

struct CheckOption {
    const char* name;      // without the leading "--"; nullptr: a heading of the help
    const char* valueName; // nullptr: a flag, or a backend option, whose value name is the backend's
    const char* english;
    const char* chinese;
};

// The check's options and the backend's, in the order of the help, with
// headings between them; the simulated card's follow from their own table.
std::span<const CheckOption> checkOptions();

inline constexpr size_t kUsageWidth = 80;

std::string checkUsage(Language language);

} // namespace kx::check
