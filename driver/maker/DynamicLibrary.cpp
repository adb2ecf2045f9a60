/*
 * Loads one shared library at run time and looks up functions in it, with a Windows and a dlopen
 * version of the same methods. A successful load sets handle_ and path_; a failed one describes
 * itself in the caller's LoadFailure, which may be null. The destructor unloads the library, so
 * function pointers taken from it must not be called after this object is gone.
 */
#include "driver/maker/DynamicLibrary.h"

#ifdef _WIN32
#include <windows.h>

#include "common/WideText.h"
#include "driver/maker/WindowsDllSearch.h"
#else
#include <dlfcn.h>
#include <sys/stat.h>
#endif

namespace kx::maker {

#ifdef _WIN32

namespace {

std::string systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The number goes in first, so a code for which the system has no text still gives a usable
    // message, such as "Windows error 126".
    std::string utf8 = "Windows error " + std::to_string(code);
    if (text) {
        std::string message = narrow(text);
        // System messages end in a line break, which would break up the sentence this text is
        // placed in.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        if (!message.empty()) utf8 += ": " + message;
        // FormatMessageW allocated this buffer itself, so it must be released with LocalFree.
        LocalFree(text);
    }
    return utf8;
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
        // Read at once, because the system calls made during the diagnosis can overwrite the
        // thread's last error.
        const DWORD code = GetLastError();
        if (failure) {
            *failure = diagnoseLoadFailure(file, windowsDllSearch());
            // Set after the diagnosis, whose result replaces the whole struct.
            failure->system = systemMessage(code);
        }
        return false;
    }
    handle_ = module;
    std::wstring found(MAX_PATH, L'\0');
    // A return value equal to the buffer size means the path was cut off, so the buffer doubles,
    // from 260 to 520 and so on, until the path fits with its terminator.
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, found.data(), static_cast<DWORD>(found.size()));
        if (n == 0) break;
        if (n < found.size()) {
            found.resize(n);
            path_ = narrow(found);
            break;
        }
        found.resize(found.size() * 2);
    }
    if (path_.empty()) path_ = file;
    return true;
}

std::string DynamicLibrary::path() const { return path_; }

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
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's names from resolving those of libraries loaded later.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        if (failure) {
            // dlerror names the dependency or the wrong width itself.
            struct stat st {};
            *failure = LoadFailure{};
            // Only a regular file counts as there, so a folder of that name is reported as
            // NotFound.
            const bool there = stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            failure->cause = there ? LoadFailure::Cause::Unknown : LoadFailure::Cause::NotFound;
            if (there) failure->found = file;
            failure->system = why ? why : "dlopen failed";
        }
        return false;
    }
    path_ = file;
    return true;
}

AnyFunction DynamicLibrary::function(const char* name) const
{
    if (!handle_) return nullptr;
    return reinterpret_cast<AnyFunction>(dlsym(handle_, name));
}

std::string DynamicLibrary::path() const { return path_; }

#endif

} // namespace kx::maker
