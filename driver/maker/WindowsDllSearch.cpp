/*
 * Gives the walk in diagnoseLoadFailure its view of the disk and of the loaded modules through
 * three functions. They capture nothing and ask Windows for the folders anew at each search, so
 * the result holds no state and can be copied freely.
 */
#include "driver/maker/WindowsDllSearch.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/WideText.h"

namespace kx::maker {
namespace {

std::wstring folderOf(std::wstring path)
{
    // The slash is kept, so a file name can be appended directly.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The folders the safe search order takes a DLL and its dependencies from:
// the program's own, then the system folder (which a 32-bit program on
// 64-bit Windows sees as SysWOW64).
std::wstring programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A full buffer means the path was cut, so the size doubles, from 260 to 520 and on, until
        // it fits.
        if (n < path.size()) return folderOf(path.substr(0, n));
        path.resize(path.size() * 2);
    }
}

std::wstring systemFolder()
{
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    // When the buffer is too small the return value is the size needed, so MAX_PATH or more counts
    // as failure.
    return n > 0 && n < MAX_PATH ? std::wstring(path, n) + L"\\" : std::wstring();
}

bool isFile(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

DllSearch windowsDllSearch()
{
    DllSearch s;
    s.resolvedBySystem = [](const std::string& name) {
        const std::string start = name.substr(0, 7);
        if (_stricmp(start.c_str(), "api-ms-") == 0 || _stricmp(start.c_str(), "ext-ms-") == 0) return true;
        // This does not raise the module's reference count, so there is nothing to release.
        return GetModuleHandleW(widen(name).c_str()) != nullptr;
    };
    s.locate = [](const std::string& name) {
        for (const std::wstring& folder : {programFolder(), systemFolder()})
            if (!folder.empty() && isFile(folder + widen(name))) return narrow(folder + widen(name));
        return std::string();
    };
    s.read = [](const std::string& path) -> std::optional<std::string> {
        std::ifstream in(std::filesystem::path(widen(path)), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return s;
}


} // namespace kx::maker
#endif
