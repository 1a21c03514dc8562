// The POSIX access control list of a file that a save replaces: the new
// file must grant exactly what the old one granted, no more and no less.
//
// Two builds of this pair exist: file_acl.cpp with libacl for hosts that
// have POSIX ACLs, and file_acl_none.cpp for those that have none (the web
// page's file system); CMake picks one.
#pragma once

namespace console::file_system {

enum class AclCopy {
    copied,       // the new file's ACL is now the old one's
    unsupported,  // the file system keeps no ACLs: the permission bits say all
    failed,       // the old ACL could not be given to the new file
};

// Gives the file open on to the ACL of the file open on from (also when that
// is only the ACL its permission bits make, so that an ACL the new file took
// from its folder's default goes).
AclCopy copyAcl(int from, int to);

// Has the file open on fd an ACL of its own, beyond its permission bits?
// True when the system cannot tell, so that the ACL is copied then.
bool hasAcl(int fd);

// Does the folder open on fd give the files made in it an ACL (a default
// ACL)? True when the system cannot tell (a folder that may be searched
// but not read).
bool folderGivesAcl(int fd);

}  // namespace console::file_system
