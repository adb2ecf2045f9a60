#pragma once
// The words of the axes that figures of values and of series share, in each
// of the program's languages.
#include "common/Text.h"

namespace kx::check {

inline constexpr Text kBitAxis = KX_TEXT("bit");
inline constexpr Text kCodes = KX_TEXT("codes");
inline constexpr Text kVolts = KX_TEXT("volts");
inline constexpr Text kCodeAxis = KX_TEXT("code written to the D/A");
inline constexpr Text kErrorAxis = KX_TEXT("error, codes");

} // namespace kx::check
