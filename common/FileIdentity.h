#pragma once
// What a path names, and whether two paths name one file: what the programs
// look at before they write a file, so that a device, a FIFO or a folder is
// never opened for writing and one file never serves two purposes.
#include "common/Text.h"
#include <string>

namespace kx {

enum class FileKind {
    Missing,    // nothing there yet
    Regular,    // a file (through any symbolic links)
    Folder,
    Special,    // a device, a FIFO or a socket
    BrokenLink, // a symbolic link to nothing
};

// Follows symbolic links. On Windows a device name (see isWindowsDeviceName)
// is Special in every folder, whether or not the device is there.
FileKind fileKind(const std::string& path);

// The last part of `path` (after its last / or \\) is a name Windows keeps for
// a device in every folder: CON, CONIN$, CONOUT$, PRN, AUX, NUL, COM1..COM9,
// LPT1..LPT9 (and COM and LPT with a superscript 1, 2 or 3), in any case,
// with or without an extension, blanks before the extension and trailing dots aside
// ("nul.json", "Com1 .csv", "CON."). UTF-8.
bool isWindowsDeviceName(const std::string& path);

// "a folder", "a device, FIFO or socket", ...: what a refused path is.
Text fileKindText(FileKind kind);

// The same file: the same device and inode (volume and file index on
// Windows) when both exist, the same absolute path with symbolic links
// resolved when neither does yet.
bool sameFile(const std::string& a, const std::string& b);

// The file a symbolic link leads to; `path` itself when it is none (or on
// Windows, where a file replaced under the link's name replaces the link).
std::string linkTarget(const std::string& path);

} // namespace kx
