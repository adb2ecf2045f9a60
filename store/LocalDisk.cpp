/*
 * Asks the system about the nearest part of a path that exists, since a store not yet made cannot
 * be asked about itself. Windows judges by the path's form and its root's drive type; elsewhere
 * statfs gives a type number that networkFileSystemNamed looks up. An empty answer means a local
 * disk or a question the system could not answer.
 */
#include "store/LocalDisk.h"

#include <filesystem>
#include <system_error>

#include "common/Utf8Path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/vfs.h>
#endif

namespace kx::store {

namespace {

// The nearest existing folder or file on the way to `path`.
std::filesystem::path existingPart(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(utf8Path(path), ec);
    if (ec) p = utf8Path(path);
    // With only "/data" there, "/data/new/kx.db" climbs twice and gives "/data". A root is its own
    // parent, which ends the climb where even the root is missing.
    while (!p.empty() && !std::filesystem::exists(p, ec)) {
        const auto parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    return p;
}

} // namespace

#ifdef _WIN32

std::string networkFileSystemOf(const std::string& path)
{
    const std::filesystem::path p = existingPart(path);
    const std::wstring text = p.wstring();
    if (text.rfind(L"\\\\", 0) == 0 && text.rfind(L"\\\\?\\", 0) != 0 && text.rfind(L"\\\\.\\", 0) != 0)
        return "a network share (\\\\server\\share)";
    const std::wstring root = p.root_path().wstring();
    if (!root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_REMOTE) return "a network drive";
    return {};
}

#else

std::string networkFileSystemNamed(unsigned long fsType)
{
    // The kernel's magic numbers (linux/magic.h, and the file systems' own).
    struct Remote {
        unsigned long magic;
        const char* name;
    };
    static constexpr Remote kRemote[] = {
        {0x6969, "NFS"},         {0x517b, "SMB"},         {0xff534d42, "SMB/CIFS"}, {0xfe534d42, "SMB2"},
        {0x01021997, "9p"},      {0x65735546, "FUSE"},    {0x5346414f, "AFS"},      {0x73757245, "Coda"},
        {0x00c36400, "Ceph"},    {0x564c, "NCP"},         {0x0bd00bd0, "Lustre"},   {0x01161970, "GFS2"},
        {0x7461636f, "OCFS2"},
    };
    // A signed 32-bit f_type widened to 64 bits arrives as 0xffffffffff534d42; the mask brings it
    // back to 0xff534d42 of the table.
    const unsigned long type = fsType & 0xffffffffUL;
    for (const Remote& r : kRemote)
        if (type == r.magic) return r.name;
    return {};
}

std::string networkFileSystemOf(const std::string& path)
{
    struct statfs fs{};
    if (statfs(existingPart(path).c_str(), &fs) != 0) return {};
    return networkFileSystemNamed(static_cast<unsigned long>(fs.f_type));
}

#endif

} // namespace kx::store
