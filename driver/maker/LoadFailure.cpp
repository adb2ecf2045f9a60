/*
 * Finds out why a DLL would not load by following its imports depth first, stopping at the first
 * one that is nowhere or is not built for i386. Files are found and read through the DllSearch
 * passed in, so the walk itself calls nothing of Windows. When it finds neither, the cause stays
 * at its default, Unknown.
 */
#include "driver/maker/LoadFailure.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "driver/maker/PeImage.h"

namespace kx::maker {
namespace {

// A DLL that needs a missing one lies at most this many imports below the file.
constexpr int kDepth = 4;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

class Walk {
public:
    explicit Walk(const DllSearch& search) : search_(search) {}

    // true once the cause is found (in *out).
    bool visit(const std::string& name, const std::string& path, int depth, LoadFailure* out)
    {
        // A name is entered once, whatever its case, so DLLs that import each other end the
        // recursion. The file is depth 0, so depth 4 is still read and depth 5 is not.
        if (!seen_.insert(lower(name)).second || depth > kDepth) return false;
        const std::optional<std::string> bytes = search_.read(path);
        const std::optional<PeImage> image = bytes ? readPeImage(*bytes) : std::nullopt;
        if (!image) return false;
        if (image->machine != kMachineI386) {
            out->cause = LoadFailure::Cause::NotThirtyTwoBit;
            out->dependency = name;
            return true;
        }
        for (const std::string& dll : image->imports) {
            if (search_.resolvedBySystem(dll)) continue;
            const std::string where = search_.locate(dll);
            if (where.empty()) {
                out->cause = LoadFailure::Cause::DependencyMissing;
                out->dependency = dll;
                out->neededBy = name;
                return true;
            }
            if (visit(dll, where, depth + 1, out)) {
                // Only the direct importer fills this in; callers further up find it set. It stays
                // empty when the file itself has the wrong width.
                if (out->neededBy.empty()) out->neededBy = name;
                return true;
            }
        }
        return false;
    }

private:
    const DllSearch& search_;
    std::set<std::string> seen_;
};

} // namespace

LoadFailure diagnoseLoadFailure(const std::string& file, const DllSearch& search)
{
    LoadFailure failure;
    failure.found = search.locate(file);
    if (failure.found.empty()) {
        failure.cause = LoadFailure::Cause::NotFound;
        return failure;
    }
    Walk(search).visit(file, failure.found, 0, &failure);
    return failure;
}

} // namespace kx::maker
