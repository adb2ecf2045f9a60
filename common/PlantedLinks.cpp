/*
 * Follows a path's symbolic links one hop at a time and words a refusal at the first link that
 * another user could have aimed. plantedLinkError reads each link, judges its owner and the folder
 * it lies in, then moves on to its target until it meets something that is no link. For a caller
 * running as root, userCanRead adds a test by the permission bits of the folder led into.
 */
#include "common/PlantedLinks.h"

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace kx {
#ifndef _WIN32
namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether `uid` may list and enter `folder`, by the folder's owner, group
// and mode, as the system would judge that user.
bool userCanRead(uid_t uid, const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return true; // not there: nothing of anyone's is written
    if (uid == 0) return true;
    constexpr mode_t kReadEnter = S_IRUSR | S_IXUSR;
    // The owner's bits decide alone: an owner meeting mode 0077 is refused, though everyone else
    // may enter.
    if (st.st_uid == uid) return (st.st_mode & kReadEnter) == kReadEnter;
    bool inGroup = false;
    if (const passwd* user = ::getpwuid(uid)) {
        std::vector<gid_t> groups(64);
        int count = static_cast<int>(groups.size());
        // With more than 64 groups the call fails and leaves the needed number in count, which
        // sizes the second try.
        if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
            groups.resize(static_cast<size_t>(count));
            ::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count);
        }
        for (int i = 0; i < count && i < static_cast<int>(groups.size()); ++i)
            inGroup = inGroup || groups[static_cast<size_t>(i)] == st.st_gid;
    }
    // Group bits replace the others' bits: a group member meeting mode 0705 is refused.
    const mode_t need = inGroup ? (S_IRGRP | S_IXGRP) : (S_IROTH | S_IXOTH);
    return (st.st_mode & need) == need;
}

} // namespace
#endif

Sentence plantedLinkError([[maybe_unused]] const std::string& path)
{
#ifndef _WIN32
    const uid_t caller = ::geteuid();
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
        // A link may report size 0, as many in /proc do; there is then room for 4096 bytes.
        std::string target(static_cast<size_t>(link.st_size > 0 ? link.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n < 0) return {};
        target.resize(static_cast<size_t>(n));
        // A relative target counts from the link's own folder: ../b read at /tmp/a/out becomes
        // /tmp/a/../b.
        if (!target.empty() && target.front() != '/') target = folderOf(at) + "/" + target;
        const uid_t owner = link.st_uid;
        // Links of the caller or root pass unjudged but are still followed, since a later hop may
        // be another user's.
        if (owner != caller && owner != 0) {
            struct stat folder {};
            const std::string user = std::to_string(owner);
            const bool first = at == path;
            if (::stat(folderOf(at).c_str(), &folder) == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)))
                return first ? Sentence(KX_TEXT("is a symbolic link of user {user} in a folder others may write to"),
                                        {{"user", user}})
                             : Sentence(KX_TEXT("leads through {link}, a symbolic link of user {user} in a folder "
                                                "others may write to"),
                                        {{"link", at}, {"user", user}});
            if (caller == 0 && !userCanRead(owner, folderOf(target)))
                return first ? Sentence(KX_TEXT("is a symbolic link of user {user}, into a folder that user cannot "
                                                "read"),
                                        {{"user", user}})
                             : Sentence(KX_TEXT("leads through {link}, a symbolic link of user {user}, into a folder "
                                                "that user cannot read"),
                                        {{"link", at}, {"user", user}});
        }
        at = target;
    }
#endif
    return {};
}

} // namespace kx
