#pragma once
// What the programs print for the user, in UTF-8 throughout. On Windows a
// console is written in UTF-16 with WriteConsoleW, so that Chinese reads
// right whatever the console's code page, and that code page is never
// changed; a pipe or a file gets the UTF-8 bytes. Elsewhere the bytes go out
// as they are.
#include <cstdio>
#include <string_view>

namespace kx {

// Writes the UTF-8 text to stream (stdout or stderr), after what the stream
// already holds. False when it did not go out whole (a full disk, a reader
// that went away: the caller's errno then says which).
bool writeText(std::FILE* stream, std::string_view utf8);

} // namespace kx
