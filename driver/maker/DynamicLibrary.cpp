#include "driver/maker/DynamicLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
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

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool DynamicLibrary::load(const std::string& file, std::string* error)
{
    // The safe search order: never the current directory, never PATH.
    HMODULE module = LoadLibraryExW(widen(file).c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) {
        if (error) *error = systemMessage(GetLastError());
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

bool DynamicLibrary::load(const std::string& file, std::string* error)
{
    // A bare name would have dlopen search the library path and a relative
    // one the current directory: only an absolute path is accepted.
    if (file.empty() || file.front() != '/') {
        if (error) *error = "not an absolute path: " + file;
        return false;
    }
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        if (error) *error = why ? why : "dlopen failed";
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
