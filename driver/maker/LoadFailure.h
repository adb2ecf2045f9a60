#pragma once
// Why a maker's library did not load, told apart from the file's own bytes
// and those of the DLLs it needs: Windows says "module not found" (126)
// alike for the file and for any DLL it depends on, and "bad image" (193)
// without saying which file is of the other width.
#include <functional>
#include <optional>
#include <string>

namespace kx::maker {

struct LoadFailure {
    enum class Cause {
        NotFound,          // the file is in none of the places searched
        DependencyMissing, // the file is there; `dependency`, which `neededBy` imports, is nowhere
        NotThirtyTwoBit,   // `dependency` (the file itself, or one it needs) is not a 32-bit DLL
        Unknown,           // the file is there, and its imports are too
    };
    Cause cause = Cause::Unknown;
    std::string found;      // the file's full path, when it is there
    std::string dependency; // the DLL the cause names
    std::string neededBy;   // the DLL that imports `dependency`
    std::string system;     // the system's own words for it
};

// What the walk asks of the system.
struct DllSearch {
    // Loaded already, or an API set name that Windows resolves itself.
    std::function<bool(const std::string& name)> resolvedBySystem;
    // The full path the loader would take the DLL from; "" when nowhere.
    std::function<std::string(const std::string& name)> locate;
    // The file's bytes; nullopt when it cannot be read.
    std::function<std::optional<std::string>(const std::string& path)> read;
};

// Walks from the file through the DLLs it imports, a few levels deep, to the
// first that is missing or of another width. `system` is left to the caller.
LoadFailure diagnoseLoadFailure(const std::string& file, const DllSearch& search);

} // namespace kx::maker
