/*
 * Carries UTF-8 names and arguments across to the platform's own form. On Windows utf8Path() gives
 * the wide path that openUtf8() opens, and utf8Arguments() splits the wide command line itself;
 * elsewhere the bytes pass through unchanged.
 */
#include "common/Utf8Path.h"

#include <string_view>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace kx {

std::filesystem::path utf8Path(const std::string& name)
{
#ifdef _WIN32
    // From char8_t, the path converts to the wide native form.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name); // the native form is bytes
#endif
}

std::FILE* openUtf8(const std::string& name, const char* mode)
{
#ifdef _WIN32
    // Widened character by character, which is enough for an ASCII mode such as "rb".
    const std::wstring wideMode(mode, mode + std::string_view(mode).size());
    return _wfopen(utf8Path(name).c_str(), wideMode.c_str());
#else
    return std::fopen(name.c_str(), mode);
#endif
}

std::vector<std::string> utf8Arguments(int argc, char* argv[])
{
#ifdef _WIN32
    int n = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
        std::vector<std::string> args;
        for (int i = 1; i < n; ++i) {
            // A length of -1 makes the count include the terminating null, hence bytes - 1 below:
            // "abc" gives 4 and a string of 3.
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string a(static_cast<size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
            if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, a.data(), bytes, nullptr, nullptr);
            args.push_back(std::move(a));
        }
        LocalFree(wide);
        return args;
    }
#endif
    // Also the fallback when the wide command line cannot be split; an argc of 0 gives an empty
    // list.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace kx
