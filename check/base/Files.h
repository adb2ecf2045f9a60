#pragma once
// The files a test station reads while benches write them: reports that
// appear whole or not at all, and the files the check reads.
// Paths are UTF-8 on every system. Errors are "PATH: what went wrong".
#include <cstddef>
#include <string>
#include <string_view>

#include "common/Sentence.h"

namespace kx::check {

// Reads a regular file of at most `maxBytes`; a device, a FIFO or a folder
// is refused without being read from.
bool readWholeFile(const std::string& path, std::string* bytes, Sentence* error, size_t maxBytes);

// Writes `contents` to a temporary file in the same folder, makes it durable
// and renames it over `path`: a reader sees the old file or the new one,
// never a part. A symbolic link is written through: the file it leads to is
// replaced, the link stays. Anything but a file or nothing at `path` (a
// device, a FIFO, a folder, a link to nothing) is refused and left as it is.
// The temporary file is named `path`.kx4160-tmp-*; one a killed run left is
// removed by the next write beside it. A report replaced keeps the old
// file's permissions (and owner and group, where the caller may set them);
// a link planted by another user (see plantedLinkError) is refused.
bool writeFileAtomically(const std::string& path, std::string_view contents, Sentence* error);

// Whether writeFileAtomically can replace `path` (through a link, the file
// it leads to): a temporary file can be made in its folder, as the user
// running the check. Made and removed again; false with the reason.
bool canReplace(const std::string& path, Sentence* error);

// Whether a file at `path` can be appended to: opened for writing where it
// is (neither made nor changed), else a file can be made in its folder.
bool canAppend(const std::string& path, Sentence* error);

// The file's name from the root (the working folder put before a relative
// one, "." and ".." taken out), in UTF-8; the file need not exist.
std::string absoluteFileName(const std::string& path);

} // namespace kx::check
