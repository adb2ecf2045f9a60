#pragma once
// Symbolic links another user may have planted for a program of ours to
// write through: in a folder others may write to, a link of someone else
// makes our file land wherever that someone chose. The kernel's
// protected_symlinks guards sticky folders only, and not at all against
// root following a link into a folder its owner could not even read.
#include <string>

#include "common/Sentence.h"

namespace kx {

// Empty when the path may be written through; else why not, as a phrase
// ("is a symbolic link of user 1001 in a folder others may write to"). Each
// link on the way is looked at: one owned by neither the caller nor root, in
// a folder its group or others may write to, is refused; and, for a caller
// running as root, one whose owner could not read the folder it leads into.
// Nothing on Windows, where a link needs a privilege to make.
Sentence plantedLinkError(const std::string& path);

} // namespace kx
