#include "common/FileIdentity.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/Utf8Path.h"

#ifdef _WIN32
#include <windows.h>
#include <cwctype>
#else
#include <sys/stat.h>
#endif

namespace kx {
namespace {

// Where a file not made yet will be: its folder resolved (links, "." and
// "..", as the system will resolve them when it is made) and its own name.
// A link to a file not made yet leads where that file will be.
std::filesystem::path absoluteResolved(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(utf8Path(path), ec);
    for (int hop = 0; hop < 40 && fs::is_symlink(p, ec); ++hop) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
    if (ec) folder = p.parent_path().lexically_normal();
    return folder / p.filename();
}

#ifdef _WIN32

// Volume serial and file index: the file itself, whatever name it goes by.
bool fileId(const std::string& path, unsigned long long* volume, unsigned long long* index)
{
    // Access 0 asks for the file's data about itself, not its contents, and full sharing keeps
    // other programs undisturbed. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened too.
    const HANDLE h = CreateFileW(utf8Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    *volume = info.dwVolumeSerialNumber;
    *index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return ok;
}

#endif

} // namespace

bool isWindowsDeviceName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Windows reads the device's name up to the first dot, and drops the
    // blanks before the dot and a name's trailing dots and blanks.
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char* name : {"CON", "CONIN$", "CONOUT$", "PRN", "AUX", "NUL"})
        if (stem == name) return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
    const std::string number = stem.substr(3);
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

FileKind fileKind(const std::string& path)
{
#ifdef _WIN32
    if (isWindowsDeviceName(path)) return FileKind::Special;
    const DWORD attributes = GetFileAttributesW(utf8Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        // Anything else (no access, say) the open that follows tells.
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? FileKind::Missing : FileKind::Regular;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Folder;
    // NUL, CON, COM1 and the named pipes answer as files but are no disk's.
    const HANDLE h = CreateFileW(utf8Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FileKind::Regular; // the open that follows tells why
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    return type == FILE_TYPE_DISK ? FileKind::Regular : FileKind::Special;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        struct stat link {};
        return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? FileKind::BrokenLink : FileKind::Missing;
    }
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    return FileKind::Special;
#endif
}

Text fileKindText(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing: return KX_TEXT("not there");
    case FileKind::Regular: return KX_TEXT("a file");
    case FileKind::Folder: return KX_TEXT("a folder");
    case FileKind::Special: return KX_TEXT("a device, FIFO or socket");
    case FileKind::BrokenLink: return KX_TEXT("a symbolic link to nothing");
    }
    return KX_TEXT("not there");
}

bool sameFile(const std::string& a, const std::string& b)
{
#ifdef _WIN32
    unsigned long long volumeA = 0, indexA = 0, volumeB = 0, indexB = 0;
    const bool hasA = fileId(a, &volumeA, &indexA);
    const bool hasB = fileId(b, &volumeB, &indexB);
    if (hasA && hasB) return volumeA == volumeB && indexA == indexB;
    if (hasA != hasB) return false;
    // Names on Windows are the same in either case, and a name's trailing
    // dots and blanks are dropped when the file is made ("r.json." is r.json).
    std::wstring pa = absoluteResolved(a).wstring();
    std::wstring pb = absoluteResolved(b).wstring();
    for (auto* p : {&pa, &pb}) {
        while (!p->empty() && (p->back() == L'.' || p->back() == L' ')) p->pop_back();
        for (wchar_t& c : *p) c = static_cast<wchar_t>(std::towlower(c));
    }
    return pa == pb;
#else
    struct stat sa {};
    struct stat sb {};
    const bool hasA = ::stat(a.c_str(), &sa) == 0;
    const bool hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB) return false;
    return absoluteResolved(a) == absoluteResolved(b);
#endif
}

std::string linkTarget(const std::string& path)
{
#ifdef _WIN32
    return path;
#else
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    // Given nullptr, realpath() allocates the result, which is freed here once copied. It fails
    // for a link to nothing, and the caller then gets the link's own path back.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
#endif
}

} // namespace kx
