#include "common/ConsoleOutput.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "common/WideText.h"
#endif

namespace kx {

#ifdef _WIN32
namespace {

// The console behind the stream, or nullptr for a pipe, a file or nothing
// (a windowed program started without a console has no stream at all).
HANDLE consoleOf(std::FILE* stream)
{
    const int fd = _fileno(stream);
    if (fd < 0) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

// false when the console refused the text from the start: it then goes out as
// bytes instead. A console that stops taking it halfway has gone away.
bool writeConsole(HANDLE console, const std::wstring& wide)
{
    // In pieces: old consoles refuse one write of much more than 32 KiB.
    constexpr size_t kPiece = 8192;
    for (size_t at = 0; at < wide.size();) {
        size_t n = std::min(kPiece, wide.size() - at);
        // A surrogate pair is never split between two writes.
        if (at + n < wide.size() && IS_HIGH_SURROGATE(wide[at + n - 1]) && n > 1) --n;
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(n), &written, nullptr) || written == 0)
            return at > 0;
        at += written;
    }
    return true;
}

} // namespace

bool writeText(std::FILE* stream, std::string_view utf8)
{
    if (HANDLE console = consoleOf(stream)) {
        std::fflush(stream); // what the stream holds comes first
        if (writeConsole(console, widen(utf8))) return true;
    }
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    return std::fflush(stream) == 0 && written;
}
#else
bool writeText(std::FILE* stream, std::string_view utf8)
{
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    return std::fflush(stream) == 0 && written;
}
#endif

} // namespace kx
