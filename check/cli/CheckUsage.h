#pragma once
// kx4160-check's --help, in each of the program's languages, laid out for an
// 80-column console: the steps, then the options of the option table.
#include <string>

#include "common/Language.h"

namespace kx::check {

inline constexpr size_t kUsageWidth = 80;

std::string checkUsage(Language language);

} // namespace kx::check
