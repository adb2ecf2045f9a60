#pragma once
// File names in the Qt-free layer are UTF-8 strings. On Windows they are
// opened through the wide (UTF-16) file API, so that a name outside the
// ANSI code page (a folder named in Chinese on an English Windows, say)
// still opens; elsewhere the bytes are the name.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kx {

// The path a UTF-8 name means, for std::fstream and std::filesystem.
std::filesystem::path utf8Path(const std::string& name);

// std::fopen for a UTF-8 name: _wfopen on Windows.
std::FILE* openUtf8(const std::string& name, const char* mode);

// The command line's arguments after the program's name, in UTF-8. On
// Windows argv is in the ANSI code page, which cannot hold every file name:
// there they are taken from the wide command line instead.
std::vector<std::string> utf8Arguments(int argc, char* argv[]);

} // namespace kx
