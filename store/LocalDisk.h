#pragma once
// Where a SQLite store may live: on the bench's own disk. Over a network
// file system SQLite's locks and its write-ahead log's shared memory are not
// to be trusted, so two benches could corrupt one file.
#include <string>

namespace kx::store {

// The network file system `path` (or, for a file not yet made, its folder)
// lies on, by name ("NFS", "SMB/CIFS", "9p", "FUSE", "a network drive");
// empty for a local disk or when the system cannot tell.
//
// Linux: statfs's f_type against the magic numbers of NFS, SMB, CIFS, SMB2,
// 9p, FUSE (sshfs and the like), AFS, Coda, Ceph, NCP, Lustre, GFS2 and
// OCFS2. Windows: GetDriveType of the path's root (DRIVE_REMOTE, a mapped
// drive), and any \\server\share path.
std::string networkFileSystemOf(const std::string& path);

#ifndef _WIN32
// The network file system a statfs f_type names; empty for any other.
std::string networkFileSystemNamed(unsigned long fsType);
#endif

} // namespace kx::store
