#include "common/LineFile.h"

#include "common/FileIdentity.h"
#include "common/PlantedLinks.h"
#include "common/StopSignals.h"
#include "common/SystemError.h"
#include "common/Utf8Path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace kx {
namespace {

#ifdef _WIN32
using Code = DWORD;
Code lastCode() { return GetLastError(); }
#else
using Code = int;
Code lastCode() { return errno; }
#endif

// `what` names the file by {path}, and the system's words by {system}.
bool fail(Sentence* error, Text what, const std::string& path, Code code = lastCode())
{
    if (error)
        *error = Sentence(what, {{"path", path}, {"system", systemErrorText(static_cast<unsigned long>(code))}});
    return false;
}

bool refuse(Sentence* error, const std::string& path, FileKind kind)
{
    if (error)
        *error = Sentence(KX_TEXT("{path}: is {kind}, not a file to write"), {{"path", path}, {"kind", fileKindText(kind)}});
    return false;
}

bool waitStopped(Sentence* error, const std::string& path, bool* busy, const char* request)
{
    if (busy) *busy = true;
    if (error)
        *error = Sentence(KX_TEXT("{path}: the wait for its lock was ended by {signal}"),
                          {{"path", path}, {"signal", request}});
    return false;
}

// How often a waiting lock is tried again.
constexpr int kPollMs = 5;

#ifdef _WIN32
// Windows locks are mandatory over the bytes they cover: the lock stands on
// one byte far past any end a file of ours reaches, so readers are never
// kept out.
constexpr DWORD kLockOffsetHigh = 0x40000000;
#endif

} // namespace

bool LineFile::isOpen() const
{
#ifdef _WIN32
    return handle_ != INVALID_HANDLE_VALUE;
#else
    return fd_ >= 0;
#endif
}

bool LineFile::open(const std::string& path, Mode mode, Sentence* error)
{
    close();
    // Looked at first: opening a FIFO or a tape device may wait or act.
    const FileKind kind = fileKind(path);
    if (kind != FileKind::Missing && kind != FileKind::Regular) return refuse(error, path, kind);
    if (const Sentence planted = plantedLinkError(path); !planted.empty()) {
        if (error)
            *error = Sentence(KX_TEXT("{path}: {planted}: refused, not written through"),
                              {{"path", path}, {"planted", planted}});
        return false;
    }
#ifdef _WIN32
    const HANDLE h = CreateFileW(utf8Path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error, KX_TEXT("{path}: cannot be opened for appending: {system}"), path);
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return refuse(error, path, FileKind::Special);
    }
    if (mode == Mode::Replace && !SetEndOfFile(h)) { // a new handle stands at the start
        const DWORD code = GetLastError();
        CloseHandle(h);
        return fail(error, KX_TEXT("{path}: cannot be emptied: {system}"), path, code);
    }
    handle_ = h;
#else
    // O_NONBLOCK: a FIFO put in place since the look above does not hang us.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return fail(error, KX_TEXT("{path}: cannot be opened for appending: {system}"), path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(error, path, S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Special);
    }
    if (mode == Mode::Replace && ::ftruncate(fd, 0) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(error, KX_TEXT("{path}: cannot be emptied: {system}"), path, code);
    }
    fd_ = fd;
#endif
    path_ = path;
    return true;
}

void LineFile::close()
{
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
#else
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
#endif
}

bool LineFile::lock(bool wait, bool* busy, Sentence* error)
{
    if (busy) *busy = false;
    // A request to end the program that comes while we wait ends the wait;
    // one that came before (the run it ended is being logged) does not.
    const bool stopBefore = stopSignalName() != nullptr;
#ifdef _WIN32
    for (int waited = 0;; waited += kPollMs) {
        if (const char* stop = stopSignalName(); waited > 0 && stop && !stopBefore)
            return waitStopped(error, path_, busy, stop);
        OVERLAPPED at{};
        at.OffsetHigh = kLockOffsetHigh;
        if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
        const DWORD code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING)
            return fail(error, KX_TEXT("{path}: cannot be locked: {system}"), path_, code);
        if (!wait || waited >= kLockPatienceSeconds * 1000) break;
        Sleep(kPollMs);
    }
#else
    for (int waited = 0;; waited += kPollMs) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return fail(error, KX_TEXT("{path}: cannot be locked: {system}"), path_);
        if (!wait || waited >= kLockPatienceSeconds * 1000) break;
        if (const char* stop = stopSignalName(); stop && !stopBefore) return waitStopped(error, path_, busy, stop);
        const timespec pause{0, kPollMs * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
#endif
    if (busy) *busy = true;
    if (error)
        *error = wait ? Sentence(KX_TEXT("{path}: is locked by another program for more than {seconds} s"),
                                 {{"path", path_}, {"seconds", std::to_string(kLockPatienceSeconds)}})
                      : Sentence(KX_TEXT("{path}: is in use by another program"), {{"path", path_}});
    return false;
}

bool LineFile::size(int64_t* bytes, Sentence* error)
{
#ifdef _WIN32
    LARGE_INTEGER n{};
    if (!GetFileSizeEx(handle_, &n)) return fail(error, KX_TEXT("{path}: cannot tell its size: {system}"), path_);
    *bytes = n.QuadPart;
#else
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail(error, KX_TEXT("{path}: cannot tell its size: {system}"), path_);
    *bytes = st.st_size;
#endif
    return true;
}

bool LineFile::readStart(size_t count, std::string* bytes, Sentence* error)
{
    bytes->assign(count, '\0');
    size_t got = 0;
    while (got < count) {
#ifdef _WIN32
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(got);
        DWORD n = 0;
        if (!ReadFile(handle_, bytes->data() + got, static_cast<DWORD>(count - got), &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return fail(error, KX_TEXT("{path}: cannot be read: {system}"), path_);
        }
#else
        const ssize_t n = ::pread(fd_, bytes->data() + got, count - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(error, KX_TEXT("{path}: cannot be read: {system}"), path_);
#endif
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes->resize(got);
    return true;
}

bool LineFile::append(std::string_view lines, Sentence* error)
{
    int64_t start = 0;
    if (!size(&start, error)) return false;
    std::string bytes;
    if (start > 0) {
        // A line a killed program or a full disk left without its end.
        char last = '\n';
#ifdef _WIN32
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(start - 1);
        at.OffsetHigh = static_cast<DWORD>((start - 1) >> 32);
        DWORD n = 0;
        if (!ReadFile(handle_, &last, 1, &n, &at) || n != 1) return fail(error, KX_TEXT("{path}: cannot be read: {system}"), path_);
#else
        if (::pread(fd_, &last, 1, static_cast<off_t>(start - 1)) != 1) return fail(error, KX_TEXT("{path}: cannot be read: {system}"), path_);
#endif
        if (last != '\n') bytes += '\n';
    }
    bytes += lines;

#ifdef _WIN32
    LARGE_INTEGER end{};
    end.QuadPart = start;
    DWORD done = 0;
    const bool wrote = SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) &&
                       WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    const DWORD code = wrote ? ERROR_DISK_FULL : GetLastError();
    if (!wrote || done != bytes.size()) {
        if (SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN)) SetEndOfFile(handle_);
        return fail(error, done > 0 ? KX_TEXT("{path}: wrote only part of a line, which is cut off again: {system}") : KX_TEXT("{path}: cannot append: {system}"), path_,
                    code);
    }
#else
    ssize_t done = 0;
    do
        done = ::write(fd_, bytes.data(), bytes.size());
    while (done < 0 && errno == EINTR);
    if (done != static_cast<ssize_t>(bytes.size())) {
        // The disk took part of it: a full disk says so only at the next write.
        const int code = done < 0 ? errno : ENOSPC;
        if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(start)) != 0)
            return fail(error, KX_TEXT("{path}: wrote only part of a line and cannot cut it off again: {system}"), path_);
        return fail(error, done > 0 ? KX_TEXT("{path}: wrote only part of a line, which is cut off again: {system}") : KX_TEXT("{path}: cannot append: {system}"), path_,
                    code);
    }
#endif
    int64_t now = 0;
    if (!size(&now, error)) return false;
    if (now != start + static_cast<int64_t>(bytes.size())) {
        if (error)
            *error = Sentence(KX_TEXT("{path}: did not grow by the line written: another program writes it without the lock"),
                              {{"path", path_}});
        return false;
    }
    return true;
}

bool LineFile::sync(Sentence* error)
{
#ifdef _WIN32
    return FlushFileBuffers(handle_) || fail(error, KX_TEXT("{path}: cannot be written to the disk: {system}"), path_);
#else
    return ::fsync(fd_) == 0 || fail(error, KX_TEXT("{path}: cannot be written to the disk: {system}"), path_);
#endif
}

bool LineFile::stillAtItsPath() const
{
    if (!isOpen()) return false;
#ifdef _WIN32
    // The file opens shared for deleting, so that it can be removed while
    // open: it is then only pending deletion, and its name leads nowhere.
    FILE_STANDARD_INFO info{};
    if (GetFileInformationByHandleEx(handle_, FileStandardInfo, &info, sizeof info) && info.DeletePending)
        return false;
    BY_HANDLE_FILE_INFORMATION open{};
    const HANDLE named = CreateFileW(utf8Path(path_).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION there{};
    const bool same = GetFileInformationByHandle(handle_, &open) && GetFileInformationByHandle(named, &there) &&
                      open.dwVolumeSerialNumber == there.dwVolumeSerialNumber &&
                      open.nFileIndexHigh == there.nFileIndexHigh && open.nFileIndexLow == there.nFileIndexLow;
    CloseHandle(named);
    return same;
#else
    struct stat open {}, there {};
    if (::fstat(fd_, &open) != 0 || open.st_nlink == 0) return false;
    return ::stat(path_.c_str(), &there) == 0 && there.st_dev == open.st_dev && there.st_ino == open.st_ino;
#endif
}

bool LineFile::cutBack(int64_t bytes, Sentence* error)
{
#ifdef _WIN32
    LARGE_INTEGER end{};
    end.QuadPart = bytes;
    if (!SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_))
        return fail(error, KX_TEXT("{path}: cannot be cut back: {system}"), path_);
#else
    if (::ftruncate(fd_, static_cast<off_t>(bytes)) != 0) return fail(error, KX_TEXT("{path}: cannot be cut back: {system}"), path_);
#endif
    // Readers see the file cut back now; the disk holds it once this sync
    // succeeds, or else what it held before the append.
    sync(nullptr);
    return true;
}

} // namespace kx
