#include "driver/maker/DynamicLibrary.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#endif

namespace kx::maker {

#ifdef _WIN32

namespace {

std::wstring widen(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8 = "Windows error " + std::to_string(code);
    if (text) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (n > 1) {
            std::string message(static_cast<size_t>(n - 1), '\0');
            WideCharToMultiByte(CP_UTF8, 0, text, -1, message.data(), n, nullptr, nullptr);
            while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
                message.pop_back();
            utf8 += ": " + message;
        }
        LocalFree(text);
    }
    return utf8;
}

std::string narrow(const std::wstring& wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n > 1 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring folderOf(std::wstring path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The folders the safe search order takes a DLL and its dependencies from:
// the program's own, then the system folder (on 64-bit Windows Windows
// shows a 32-bit program SysWOW64 there).
std::wstring programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) return folderOf(path.substr(0, n));
        path.resize(path.size() * 2);
    }
}

std::wstring systemFolder()
{
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(path, n) + L"\\" : std::wstring();
}

bool isFile(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

DllSearch windowsSearch()
{
    DllSearch s;
    s.resolvedBySystem = [](const std::string& name) {
        const std::string start = name.substr(0, 7);
        if (_stricmp(start.c_str(), "api-ms-") == 0 || _stricmp(start.c_str(), "ext-ms-") == 0) return true;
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

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool DynamicLibrary::load(const std::string& file, LoadFailure* failure)
{
    // The safe search order: never the current directory, never PATH.
    HMODULE module = LoadLibraryExW(widen(file).c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) {
        const DWORD code = GetLastError();
        if (failure) {
            *failure = diagnoseLoadFailure(file, windowsSearch());
            failure->system = systemMessage(code);
        }
        return false;
    }
    handle_ = module;
    return true;
}

AnyFunction DynamicLibrary::function(const char* name) const
{
    if (!handle_) return nullptr;
    // Through void(*)(), the one function type any other may be cast from.
    return reinterpret_cast<AnyFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
}

#else

DynamicLibrary::~DynamicLibrary()
{
    if (handle_) dlclose(handle_);
}

bool DynamicLibrary::load(const std::string& file, LoadFailure* failure)
{
    // A bare name would have dlopen search the library path and a relative
    // one the current directory: only an absolute path is accepted.
    if (file.empty() || file.front() != '/') {
        if (failure) {
            *failure = LoadFailure{};
            failure->cause = LoadFailure::Cause::NotFound;
            failure->system = "not an absolute path: " + file;
        }
        return false;
    }
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        if (failure) {
            // dlerror names the dependency or the wrong width itself.
            struct stat st {};
            *failure = LoadFailure{};
            const bool there = stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            failure->cause = there ? LoadFailure::Cause::Unknown : LoadFailure::Cause::NotFound;
            if (there) failure->found = file;
            failure->system = why ? why : "dlopen failed";
        }
        return false;
    }
    return true;
}

AnyFunction DynamicLibrary::function(const char* name) const
{
    if (!handle_) return nullptr;
    return reinterpret_cast<AnyFunction>(dlsym(handle_, name));
}

#endif

} // namespace kx::maker
