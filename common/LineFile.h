#pragma once
// A file that grows by whole lines: the results log, the trace, a recording.
// Each append is one write of whole lines at the end of the file; when the
// disk takes only part of it, the part is cut off again, so neither a reader
// nor the next run finds a torn line or a line glued onto another. Only
// regular files are opened: a device, a FIFO or a folder is refused without
// waiting on it, and so is a link another user planted (plantedLinkError). Paths are UTF-8; errors are
// sentences "PATH: what went wrong".
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Sentence.h"

namespace kx {

class LineFile {
public:
    static constexpr int kLockPatienceSeconds = 60;

    enum class Mode {
        Append, // made if missing, else its lines kept
        Replace // made if missing, else emptied
    };

    LineFile() = default;
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    ~LineFile() { close(); }

    bool open(const std::string& path, Mode mode, Sentence* error);
    bool isOpen() const;
    const std::string& path() const { return path_; }
    void close();

    // The exclusive advisory lock over the whole file, which other programs
    // of ours take before writing it. When another holder has it, waits for
    // it with `wait` (at most kLockPatienceSeconds: a holder that hangs is
    // no reason to hang too, nor is Ctrl+C or SIGTERM while it waits: see
    // StopSignals), else fails at once; *busy is then set.
    // Released by close() or by the process's end, however it ends.
    bool lock(bool wait, bool* busy, Sentence* error);

    // The file's length in bytes.
    bool size(int64_t* bytes, Sentence* error);
    // Up to `count` bytes from the file's start.
    bool readStart(size_t count, std::string* bytes, Sentence* error);

    // Appends `lines`, each ending in '\n', with one write; a file whose last
    // byte is not a line end gets one first. False when the write was short
    // or failed (what reached the disk is cut off) or when the file did not
    // grow by exactly the bytes written (another writer without the lock).
    bool append(std::string_view lines, Sentence* error);

    // On the disk, not only in the system's cache.
    bool sync(Sentence* error);

    // Whether the open file is still the one its path names: false once it,
    // or a folder on its path, was removed or renamed — writes then go on
    // succeeding into a file that nobody can find.
    bool stillAtItsPath() const;
    // Cuts the file back to `bytes`, what it held before an append that
    // must not stand (one whose sync failed), and tries to sync what is left.
    bool cutBack(int64_t bytes, Sentence* error);

private:
#ifdef _WIN32
    void* handle_ = reinterpret_cast<void*>(-1);
#else
    int fd_ = -1;
#endif
    std::string path_;
};

} // namespace kx
