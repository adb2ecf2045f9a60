/*
 * Turns a system error code into the system's message in quotation marks, through FormatMessageW
 * on Windows and strerror elsewhere.
 */
#include "common/SystemError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace kx {

std::string quotedSystemWords(std::string_view words) { return "\u201C" + std::string(words) + "\u201D"; }

std::string systemErrorText(unsigned long code)
{
#ifdef _WIN32
    wchar_t* text = nullptr;
    const DWORD len =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (len > 0) {
        // The first call only measures; with the length passed in, no terminating null is counted.
        const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(len), out.data(), n, nullptr, nullptr);
    }
    if (text) LocalFree(text);
    // System messages usually end in a full stop and a line break, which would land inside the
    // quotes.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return quotedSystemWords(out.empty() ? "Windows error " + std::to_string(code) : out);
#else
    return quotedSystemWords(std::strerror(static_cast<int>(code)));
#endif
}

// Call this right after the failure, before another call overwrites the error.
std::string lastSystemErrorText()
{
#ifdef _WIN32
    return systemErrorText(GetLastError());
#else
    return systemErrorText(static_cast<unsigned long>(errno));
#endif
}

} // namespace kx
