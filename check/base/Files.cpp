#include "check/base/Files.h"

#include <cstdio>
#include <filesystem>

#include "common/FileIdentity.h"
#include "common/PlantedLinks.h"
#include "common/SystemError.h"
#include "common/Utf8Path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx::check {
namespace {

// What the temporary files of a report are called after it.
constexpr const char* kTemporaryMark = ".kx4160-tmp-";

// `why` names the file by {path} and what is there by {kind}.
bool refused(Sentence* error, const std::string& path, FileKind kind, Text why)
{
    *error = Sentence(why, {{"path", path}, {"kind", fileKindText(kind)}});
    return false;
}

#ifdef _WIN32

// `what` names the file by {path}, and the system's words by {system}.
bool fail(Sentence* error, Text what, const std::string& path, DWORD code = GetLastError())
{
    *error = Sentence(what, {{"path", path}, {"system", systemErrorText(code)}});
    return false;
}

// A name beside `path` that no other process uses.
std::wstring temporaryBeside(const std::string& path)
{
    static unsigned counter = 0;
    return utf8Path(path).wstring() + utf8Path(kTemporaryMark).wstring() + std::to_wstring(GetCurrentProcessId()) +
           L"-" + std::to_wstring(++counter);
}

// A file still open is kept from deletion by the share mode it was made
// with: only what a killed run left goes.
void removeLeftovers(const std::string& path)
{
    const std::wstring prefix = utf8Path(path).wstring() + utf8Path(kTemporaryMark).wstring();
    const std::wstring folder = utf8Path(path).parent_path().wstring();
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do
        DeleteFileW((folder.empty() ? std::wstring(found.cFileName) : folder + L"\\" + found.cFileName).c_str());
    while (FindNextFileW(search, &found));
    FindClose(search);
}

bool writeAll(HANDLE h, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD done = 0;
        if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) || done == 0) return false;
        bytes.remove_prefix(done);
    }
    return true;
}

// Makes a new file of our own holding `contents`, flushed to the disk.
bool writeNewFile(const std::wstring& name, std::string_view contents, const std::string& path, Sentence* error)
{
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error, KX_TEXT("{path}: cannot create a temporary file beside it: {system}"), path);
    const bool ok = writeAll(h, contents) && FlushFileBuffers(h);
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(name.c_str());
        return fail(error, KX_TEXT("{path}: cannot write: {system}"), path, code);
    }
    return true;
}

#else

// `what` names the file by {path}, and the system's words by {system}.
bool fail(Sentence* error, Text what, const std::string& path, int code = errno)
{
    *error = Sentence(what, {{"path", path}, {"system", systemErrorText(static_cast<unsigned long>(code))}});
    return false;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A rename or a new name is durable once the folder is.
void syncFolderOf(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary file in use is locked by its writer until it is renamed: one
// whose lock is free was left by a run that was killed.
void removeLeftovers(const std::string& path)
{
    const std::string folder = folderOf(path);
    const size_t slash = path.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryMark;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string leftover = folder + "/" + name;
        const int fd = ::open(leftover.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(leftover.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlink(leftover.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Makes a new file of our own beside `path` holding `contents`, on the disk,
// with the permissions a newly created file gets; returns it open and locked
// (see removeLeftovers), with its name.
bool writeNewFile(const std::string& path, std::string_view contents, std::string* name, int* held,
                  Sentence* error)
{
    std::string tmpl;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        tmpl = path + kTemporaryMark + "XXXXXX";
        fd = ::mkstemp(tmpl.data());
        if (fd < 0) return fail(error, KX_TEXT("{path}: cannot create a temporary file beside it: {system}"), path);
        // Another run's clean-up may have taken it before our lock: then anew.
        struct stat st {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return fail(error, KX_TEXT("{path}: cannot hold a temporary file beside it: {system}"), path);
    // A report replaced keeps the old one's permissions, and its owner and
    // group where the caller may give them (root; a group of the caller's);
    // a new one gets what a new file gets.
    mode_t mode = 0666;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 0777;
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The caller's own file then: nobody else's is made by us.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    const bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    if (!ok) {
        const int code = errno;
        ::unlink(tmpl.c_str());
        ::close(fd);
        return fail(error, KX_TEXT("{path}: cannot write: {system}"), path, code);
    }
    *name = tmpl;
    *held = fd;
    return true;
}

#endif

// A file can be made beside `path`: one is made and removed again.
bool canMakeBeside(const std::string& path, Sentence* error)
{
#ifdef _WIN32
    const std::wstring probe = temporaryBeside(path);
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error, KX_TEXT("{path}: cannot create a file beside it: {system}"), path);
    CloseHandle(h);
#else
    std::string probe = path + kTemporaryMark + "XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return fail(error, KX_TEXT("{path}: cannot create a file beside it: {system}"), path);
    ::unlink(probe.c_str());
    ::close(fd);
#endif
    return true;
}

} // namespace

bool canReplace(const std::string& path, Sentence* error)
{
    return canMakeBeside(linkTarget(path), error);
}

bool canAppend(const std::string& path, Sentence* error)
{
    if (fileKind(path) != FileKind::Regular) return canMakeBeside(linkTarget(path), error);
#ifdef _WIN32
    const HANDLE h = CreateFileW(utf8Path(path).c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error, KX_TEXT("{path}: cannot be opened for appending: {system}"), path);
    CloseHandle(h);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(error, KX_TEXT("{path}: cannot be opened for appending: {system}"), path);
    ::close(fd);
#endif
    return true;
}

bool readWholeFile(const std::string& path, std::string* bytes, Sentence* error, size_t maxBytes)
{
    // Looked at before it is opened: a FIFO would wait for a writer, and a
    // device like /dev/zero never ends.
    if (const FileKind kind = fileKind(path); kind != FileKind::Regular && kind != FileKind::Missing)
        return refused(error, path, kind, KX_TEXT("{path}: is {kind}, not a file to read"));
    std::FILE* f = openUtf8(path, "rb");
    if (!f) {
        *error = Sentence(KX_TEXT("{path}: cannot be opened"), {{"path", path}});
        return false;
    }
    bytes->clear();
    char buf[4096];
    size_t n = 0;
    while (bytes->size() <= maxBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        *error = Sentence(KX_TEXT("{path}: cannot be read"), {{"path", path}});
        return false;
    }
    if (bytes->size() > maxBytes) {
        *error = Sentence(KX_TEXT("{path}: is larger than {bytes} bytes"), {{"path", path}, {"bytes", std::to_string(maxBytes)}});
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view contents, Sentence* error)
{
    if (const FileKind kind = fileKind(path); kind != FileKind::Regular && kind != FileKind::Missing)
        return refused(error, path, kind, KX_TEXT("{path}: is {kind}, not a file to write a report to"));
    if (const Sentence planted = plantedLinkError(path); !planted.empty()) {
        *error = Sentence(KX_TEXT("{path}: {planted}: refused, not written through"), {{"path", path}, {"planted", planted}});
        return false;
    }
    const std::string target = linkTarget(path);
    removeLeftovers(target);
#ifdef _WIN32
    const std::wstring tmp = temporaryBeside(target);
    if (!writeNewFile(tmp, contents, path, error)) return false;
    if (!MoveFileExW(tmp.c_str(), utf8Path(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(tmp.c_str());
        return fail(error, KX_TEXT("{path}: cannot be replaced: {system}"), path, code);
    }
    return true;
#else
    std::string tmp;
    int held = -1;
    if (!writeNewFile(target, contents, &tmp, &held, error)) return false;
    const bool renamed = ::rename(tmp.c_str(), target.c_str()) == 0;
    const int code = errno;
    if (!renamed) ::unlink(tmp.c_str());
    ::close(held);
    if (!renamed) return fail(error, KX_TEXT("{path}: cannot be replaced: {system}"), path, code);
    syncFolderOf(target);
    return true;
#endif
}

std::string absoluteFileName(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(utf8Path(path), ec);
    if (ec) return path;
    const std::u8string name = p.lexically_normal().u8string();
    return std::string(name.begin(), name.end());
}

} // namespace kx::check
