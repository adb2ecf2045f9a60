#pragma once
// UTF-8, the text of the Qt-free layer, to and from UTF-16, the text of the
// Windows API. Windows only.
#ifdef _WIN32
#include <string>
#include <string_view>

namespace kx {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

} // namespace kx
#endif
