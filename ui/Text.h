#pragma once
// The Qt-free routines give their texts as std::string (UTF-8); the windows
// show them as QString.
#include <QString>
#include <string>

namespace kx {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace kx
