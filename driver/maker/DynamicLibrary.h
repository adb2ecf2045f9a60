#pragma once
// A shared library loaded at run time, unloaded with this object. Loading
// never searches the current directory: on Windows only the program's own
// folder and the system folders, elsewhere only the absolute path given.
#include <string>

#include "driver/maker/LoadFailure.h"

namespace kx::maker {

// A function found in a library, to be cast to its real type.
using AnyFunction = void (*)();

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Windows: a file name, found in the program's folder or the system
    // folders. Elsewhere: an absolute path. false, *failure set, on failure.
    bool load(const std::string& file, LoadFailure* failure);
    bool loaded() const { return handle_ != nullptr; }

    // The export of that undecorated name, or nullptr.
    AnyFunction function(const char* name) const;

    // The file loaded, in UTF-8: on Windows the module's own path as the
    // system found it, elsewhere the path given; empty before a load.
    std::string path() const;

private:
    void* handle_ = nullptr;
    std::string path_;
};

} // namespace kx::maker
