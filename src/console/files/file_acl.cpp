// Copying a file's ACL with libacl. A file without extended entries still
// answers with the three entries of its permission bits; setting those on
// the new file removes whatever ACL it took from its folder.
//
// libacl is opened at the first save that meets an ACL, not at the start:
// most runs never meet one, and a picture tool's run is over in about the
// time that mapping one more library takes. Where it cannot be opened the
// copy fails, and the save writes the old file in place, which keeps its
// ACL as it is.
#include "console/files/file_acl.h"

#include <dlfcn.h>
#include <sys/acl.h>
#include <sys/xattr.h>

#include <cerrno>

namespace console::file_system {

namespace {

struct AclCalls {
    acl_t (*getFd)(int) = nullptr;
    int (*setFd)(int, acl_t) = nullptr;
    int (*release)(void*) = nullptr;
};

// The library's calls; none when it cannot be had. The library stays once
// opened, so a second look costs only the lookups.
AclCalls aclCalls() {
    void* library = ::dlopen("libacl.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return {};
    }
    AclCalls calls;
    calls.getFd = reinterpret_cast<acl_t (*)(int)>(::dlsym(library, "acl_get_fd"));
    calls.setFd = reinterpret_cast<int (*)(int, acl_t)>(::dlsym(library, "acl_set_fd"));
    calls.release = reinterpret_cast<int (*)(void*)>(::dlsym(library, "acl_free"));
    if (calls.getFd == nullptr || calls.setFd == nullptr || calls.release == nullptr) {
        return {};
    }
    return calls;
}

}  // namespace

AclCopy copyAcl(int from, int to) {
    const AclCalls acls = aclCalls();
    if (acls.getFd == nullptr) {
        return AclCopy::failed;
    }
    acl_t acl = acls.getFd(from);
    if (acl == nullptr) {
        return errno == ENOTSUP || errno == ENOSYS ? AclCopy::unsupported : AclCopy::failed;
    }
    const int result = acls.setFd(to, acl);
    acls.release(acl);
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
