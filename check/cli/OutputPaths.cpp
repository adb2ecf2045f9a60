#include "check/cli/OutputPaths.h"

#include <vector>

#include "check/base/Files.h"
#include "common/FileIdentity.h"
#include "common/PlantedLinks.h"

namespace kx::check {
namespace {

enum class Use {
    Read,     // the limits, read (and so looked at) already
    Replaced, // a report: where a link leads nowhere, the link itself would be replaced
    Appended, // the log and the trace: made through a link that leads nowhere
};

struct NamedFile {
    const char* option;
    std::string path;
    Use use;
};

} // namespace

Sentence outputPathsError(const CheckOptions& o)
{
    const std::vector<NamedFile> files = {
        {"--limits", o.limits.file, Use::Read},          {"--json-file", o.jsonFile, Use::Replaced},
        {"--junit", o.junitFile, Use::Replaced},        {"--html", o.htmlFile, Use::Replaced},
        {"--log", o.logFile, Use::Appended},
        {"--trace", o.backend.traceFile, Use::Appended},
    };
    for (const NamedFile& f : files) {
        if (f.path.empty() || f.use == Use::Read) continue;
#ifdef _WIN32
        // Windows opens the device whatever the folder: the console, a port, nothing.
        if (isWindowsDeviceName(f.path))
            return Sentence(KX_TEXT("{option} {path}: is the name of a Windows device, not a file to write"),
                            {{"option", f.option}, {"path", f.path}});
#endif
        const FileKind kind = fileKind(f.path);
        const bool usable = kind == FileKind::Missing || kind == FileKind::Regular ||
                            (kind == FileKind::BrokenLink && f.use == Use::Appended);
        if (!usable)
            return Sentence(KX_TEXT("{option} {path}: is {kind}, not a file to write"),
                            {{"option", f.option}, {"path", f.path}, {"kind", fileKindText(kind)}});
        if (const Sentence planted = plantedLinkError(f.path); !planted.empty())
            return Sentence(KX_TEXT("{option} {path}: {planted}: refused, not written through"),
                            {{"option", f.option}, {"path", f.path}, {"planted", planted}});
    }
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t k = i + 1; k < files.size(); ++k)
            if (!files[i].path.empty() && !files[k].path.empty() && sameFile(files[i].path, files[k].path))
                return Sentence(KX_TEXT("{option} {path} and {other} {otherPath} name the same file: each needs a "
                                        "file of its own"),
                                {{"option", files[i].option},
                                 {"path", files[i].path},
                                 {"other", files[k].option},
                                 {"otherPath", files[k].path}});
    // Tried as the user running the check, so that a folder the user may
    // not write to (a program's folder, a station's share) is found now and
    // not after the card has been run.
    for (const NamedFile& f : files) {
        if (f.path.empty() || f.use == Use::Read) continue;
        Sentence error;
        if (!(f.use == Use::Replaced ? canReplace(f.path, &error) : canAppend(f.path, &error)))
            return Sentence(KX_TEXT("{option} {refusal}"), {{"option", f.option}, {"refusal", error}});
    }
    return {};
}

} // namespace kx::check
