// Copying a file's ACL with libacl. A file without extended entries still
// answers with the three entries of its permission bits; setting those on
// the new file removes whatever ACL it took from its folder.
#include "console/files/file_acl.h"

#include <sys/acl.h>
#include <sys/xattr.h>

#include <cerrno>

namespace console::file_system {

AclCopy copyAcl(int from, int to) {
    acl_t acl = acl_get_fd(from);
    if (acl == nullptr) {
        return errno == ENOTSUP || errno == ENOSYS ? AclCopy::unsupported : AclCopy::failed;
    }
    const int result = acl_set_fd(to, acl);
    acl_free(acl);
    return result == 0 ? AclCopy::copied : AclCopy::failed;
}

}  // namespace console::file_system

namespace console::file_system {

namespace {

// Is the attribute there? Where the file system keeps no ACLs there is
// none; any other failure cannot tell.
bool hasAttribute(int fd, const char* name) {
    if (::fgetxattr(fd, name, nullptr, 0) >= 0) {
        return true;
    }
    return errno != ENODATA && errno != ENOTSUP;
}

}  // namespace

bool hasAcl(int fd) {
    return hasAttribute(fd, "system.posix_acl_access");
}

bool folderGivesAcl(int fd) {
    return hasAttribute(fd, "system.posix_acl_default");
}

}  // namespace console::file_system
