#include "common/CardLock.h"

#include "common/SystemError.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "common/WideText.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx {
namespace {

std::string cardName(int cardNo) { return "kx4160-card-" + std::to_string(cardNo); }

#ifndef _WIN32
std::string errnoText() { return systemErrorText(static_cast<unsigned long>(errno)); }

// /run/lock is the system's folder for such locks, writable by everybody
// (sticky); the temporary folder where a system has none.
std::string lockFolder()
{
    struct stat st {};
    if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/run/lock", W_OK) == 0) return "/run/lock";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// The user's own runtime folder, which only they can enter; empty where the
// session has none.
std::string runtimeFolder()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) return {};
    struct stat st {};
    if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return {};
    return dir;
}

// Opens the lock file without following a link planted at its name. One
// that exists is opened as it is (another user's may be read-only to us:
// a lock needs no more); one that does not is made readable and writable
// by all, so that every user's programs can lock it.
int openLockFile(const std::string& path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            ::fchmod(fd, 0666);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::string readHolder(int fd)
{
    char text[200] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string holder(text, n > 0 ? static_cast<size_t>(n) : 0);
    // What another user's program wrote is shown, never acted on: printable
    // ASCII of one line only.
    std::string shown;
    for (char c : holder) {
        if (c == '\n') break;
        if (c >= 0x20 && c < 0x7f) shown += c;
    }
    return shown;
}

// Asks the holder to come to the front: a byte into its FIFO, without
// waiting (no reader, or a full FIFO, is no answer at all).
void askToRaise(const std::string& name)
{
    const std::string folder = runtimeFolder();
    if (folder.empty()) return;
    const std::string path = folder + "/" + name + ".raise";
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::getuid()) {
        const char byte = 'r';
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    ::close(fd);
}
#endif

} // namespace

namespace {

// A lock's mutex (Windows) or file (elsewhere), by the lock's own name.
std::string lockNameOf(const std::string& name)
{
#ifdef _WIN32
    return "Global\\" + name;
#else
    return lockFolder() + "/" + name + ".lock";
#endif
}

std::string stationName(const std::string& backend, int cardNo)
{
    return "kx4160-station-" + backend + "-" + std::to_string(cardNo);
}

} // namespace

std::string CardLock::lockName(int cardNo) { return lockNameOf(cardName(cardNo)); }

std::string CardLock::stationLockName(const std::string& backend, int cardNo)
{
    return lockNameOf(stationName(backend, cardNo));
}

CardLock::Outcome CardLock::take(int cardNo, const std::string& program, std::unique_ptr<CardLock>* lock,
                                 std::string* holder, std::string* error)
{
    return takeNamed(cardName(cardNo), cardNo, program, lock, holder, error);
}

CardLock::Outcome CardLock::takeStation(const std::string& backend, int cardNo, const std::string& program,
                                        std::unique_ptr<CardLock>* lock, std::string* holder, std::string* error)
{
    return takeNamed(stationName(backend, cardNo), cardNo, program, lock, holder, error);
}

CardLock::Outcome CardLock::takeNamed(const std::string& lockId, int cardNo, const std::string& program,
                                      std::unique_ptr<CardLock>* lock, std::string* holder, std::string* error)
{
    std::unique_ptr<CardLock> l(new CardLock);
    l->cardNo_ = cardNo;
    const std::string name = lockNameOf(lockId);
#ifdef _WIN32
    const std::wstring wide = widen(name);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (!mutex) {
        if (error) *error = name + ": " + systemErrorText(GetLastError());
        return Outcome::Failed;
    }
    const DWORD got = WaitForSingleObject(mutex, 0);
    if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
        CloseHandle(mutex);
        if (holder) *holder = "";
        const std::wstring eventName = widen("Local\\" + lockId + ".raise");
        if (HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str())) {
            // The holder may take the foreground it is asked to come to.
            AllowSetForegroundWindow(ASFW_ANY);
            SetEvent(e);
            CloseHandle(e);
        }
        return Outcome::Busy;
    }
    l->mutex_ = mutex;
    const std::wstring eventName = widen("Local\\" + lockId + ".raise");
    l->raiseEvent_ = CreateEventW(nullptr, FALSE, FALSE, eventName.c_str());
    (void)program;
#else
    l->fd_ = openLockFile(name);
    if (l->fd_ < 0) {
        if (error) *error = name + ": " + errnoText();
        return Outcome::Failed;
    }
    if (::flock(l->fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            if (error) *error = name + ": " + errnoText();
            return Outcome::Failed;
        }
        if (holder) *holder = readHolder(l->fd_);
        askToRaise(lockId);
        return Outcome::Busy;
    }
    // Who holds it, for the next program that asks (where we may write it).
    const std::string text = program + ", process " + std::to_string(::getpid()) + "\n";
    if (::ftruncate(l->fd_, 0) == 0) [[maybe_unused]] const ssize_t n = ::pwrite(l->fd_, text.data(), text.size(), 0);

    const std::string folder = runtimeFolder();
    if (!folder.empty()) {
        l->raisePath_ = folder + "/" + lockId + ".raise";
        ::unlink(l->raisePath_.c_str()); // a leftover of a holder that ended
        if (::mkfifo(l->raisePath_.c_str(), 0600) == 0) {
            l->raiseFd_ = ::open(l->raisePath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            l->raiseWriteFd_ = ::open(l->raisePath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        } else {
            l->raisePath_.clear();
        }
    }
#endif
    *lock = std::move(l);
    return Outcome::Held;
}

void CardLock::takeRaiseRequests() const
{
#ifndef _WIN32
    char bytes[64];
    while (raiseFd_ >= 0 && ::read(raiseFd_, bytes, sizeof bytes) > 0) {
    }
#endif
}

CardLock::~CardLock()
{
#ifdef _WIN32
    if (raiseEvent_) CloseHandle(raiseEvent_);
    if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
#else
    if (raiseFd_ >= 0) ::close(raiseFd_);
    if (raiseWriteFd_ >= 0) ::close(raiseWriteFd_);
    if (!raisePath_.empty()) ::unlink(raisePath_.c_str());
    if (fd_ >= 0) {
        // The holder's name goes with the lock; the file stays for the next.
        if (::ftruncate(fd_, 0) != 0) {
        }
        ::close(fd_);
    }
#endif
}

} // namespace kx
