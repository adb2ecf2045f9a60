#include "check/Files.h"

#include <cstdio>

#include "common/Utf8Path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx::check {
namespace {

#ifdef _WIN32

std::wstring widen(const std::string& s)
{
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// The system's text for an error code, in UTF-8 whatever the code page.
std::string systemError(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD len =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (len > 0) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(len), out.data(), n, nullptr, nullptr);
    }
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out.empty() ? "Windows error " + std::to_string(code) : out;
}

bool fail(std::string* error, const std::string& path, const std::string& what, DWORD code = GetLastError())
{
    *error = path + ": " + what + ": " + systemError(code);
    return false;
}

// A name beside `path` that no other process uses.
std::wstring temporaryBeside(const std::string& path)
{
    static unsigned counter = 0;
    return widen(path) + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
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
bool writeNewFile(const std::wstring& name, std::string_view contents, const std::string& path, std::string* error)
{
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error, path, "cannot create a temporary file beside it");
    const bool ok = writeAll(h, contents) && FlushFileBuffers(h);
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(name.c_str());
        return fail(error, path, "cannot write", code);
    }
    return true;
}

#else

bool fail(std::string* error, const std::string& path, const std::string& what, int code = errno)
{
    *error = path + ": " + what + ": " + std::strerror(code);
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

// Makes a new file of our own beside `path` holding `contents`, on the disk,
// with the permissions a newly created file gets; returns its name.
bool writeNewFile(const std::string& path, std::string_view contents, std::string* name, std::string* error)
{
    std::string tmpl = path + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail(error, path, "cannot create a temporary file beside it");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    const int code = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return fail(error, path, "cannot write", code);
    }
    *name = tmpl;
    return true;
}

#endif

} // namespace

bool readWholeFile(const std::string& path, std::string* bytes, std::string* error)
{
    std::FILE* f = openUtf8(path, "rb");
    if (!f) {
        *error = path + ": cannot be opened";
        return false;
    }
    bytes->clear();
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) *error = path + ": cannot be read";
    return ok;
}

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string* error)
{
#ifdef _WIN32
    const std::wstring tmp = temporaryBeside(path);
    if (!writeNewFile(tmp, contents, path, error)) return false;
    if (!MoveFileExW(tmp.c_str(), widen(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(tmp.c_str());
        return fail(error, path, "cannot be replaced", code);
    }
    return true;
#else
    std::string tmp;
    if (!writeNewFile(path, contents, &tmp, error)) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(tmp.c_str());
        return fail(error, path, "cannot be replaced", code);
    }
    syncFolderOf(path);
    return true;
#endif
}

bool appendLine(const std::string& path, std::string_view header, std::string_view line, std::string* error)
{
#ifdef _WIN32
    const std::wstring wpath = widen(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only the right to append: every write then goes to the end of the
        // file, whoever else appends to it.
        const HANDLE h =
            CreateFileW(wpath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD done = 0;
            const bool ok = WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &done, nullptr) &&
                            done == line.size() && FlushFileBuffers(h);
            const DWORD code = GetLastError();
            CloseHandle(h);
            return ok || fail(error, path, "cannot append", code);
        }
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return fail(error, path, "cannot be opened for appending");
        const std::wstring tmp = temporaryBeside(path);
        if (!writeNewFile(tmp, header, path, error)) return false;
        // Without MOVEFILE_REPLACE_EXISTING the move fails if another bench
        // made the file meanwhile; then its header stands and ours goes.
        if (!MoveFileExW(tmp.c_str(), wpath.c_str(), MOVEFILE_WRITE_THROUGH)) {
            const DWORD code = GetLastError();
            DeleteFileW(tmp.c_str());
            if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS)
                return fail(error, path, "cannot be created", code);
        }
    }
    *error = path + ": cannot be opened for appending";
    return false;
#else
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            // One write: O_APPEND puts it at the end as one piece, however
            // many processes append at the same time.
            const ssize_t n = ::write(fd, line.data(), line.size());
            const int code = errno;
            const bool ok = n == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
            const int syncCode = errno;
            ::close(fd);
            if (n >= 0 && n != static_cast<ssize_t>(line.size()))
                return fail(error, path, "wrote only part of a line", ENOSPC);
            return ok || fail(error, path, "cannot append", n < 0 ? code : syncCode);
        }
        if (errno != ENOENT) return fail(error, path, "cannot be opened for appending");
        std::string tmp;
        if (!writeNewFile(path, header, &tmp, error)) return false;
        // link() gives the file its name only if the name is free: the
        // header is in place before any line can be appended.
        if (::link(tmp.c_str(), path.c_str()) == 0) {
            syncFolderOf(path);
        } else if (errno != EEXIST) {
            // A file system without hard links: create the name itself
            // exclusively, and only its creator writes the header.
            const int code = errno;
            const int fd2 = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
            if (fd2 < 0 && errno != EEXIST) {
                ::unlink(tmp.c_str());
                return fail(error, path, "cannot be created", code);
            }
            if (fd2 >= 0) {
                const bool ok = writeAll(fd2, header) && ::fsync(fd2) == 0;
                ::close(fd2);
                if (!ok) {
                    ::unlink(tmp.c_str());
                    return fail(error, path, "cannot write its header");
                }
            }
        }
        ::unlink(tmp.c_str());
    }
    *error = path + ": cannot be opened for appending";
    return false;
#endif
}

} // namespace kx::check
