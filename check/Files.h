#pragma once
// The files a test station reads while benches write them: reports that
// appear whole or not at all, and a log that several benches append to.
// Paths are UTF-8 on every system. Errors are "PATH: what went wrong".
#include <string>
#include <string_view>

namespace kx::check {

bool readWholeFile(const std::string& path, std::string* bytes, std::string* error);

// Writes `contents` to a temporary file in the same folder, makes it durable
// and renames it over `path`: a reader sees the old file or the new one,
// never a part. The temporary file is removed on failure.
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string* error);

// Appends `line` with one write to the end of the file and makes it durable
// before returning. When the file does not exist yet it is made holding
// `header` first: the header is written to a file of this process's own and
// published under `path` only if no other process got there first, so the
// header is written once and always stands first.
bool appendLine(const std::string& path, std::string_view header, std::string_view line, std::string* error);

} // namespace kx::check
