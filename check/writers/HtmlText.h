#pragma once
// The words of the axes that figures of values and of series share, in each
// of the program's languages.
#include "common/Text.h"

namespace kx::check {

inline constexpr Text kBitAxis = {"bit", "位"};
inline constexpr Text kCodes = {"codes", "码值"};
inline constexpr Text kVolts = {"volts", "伏"};
inline constexpr Text kCodeAxis = {"code written to the D/A", "写入 D/A 的码值"};
inline constexpr Text kErrorAxis = {"error, codes", "误差，码值"};

} // namespace kx::check
