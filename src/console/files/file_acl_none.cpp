// Hosts without POSIX ACLs: the permission bits are all there is to keep.
#include "console/files/file_acl.h"

namespace console::file_system {

AclCopy copyAcl(int, int) {
    return AclCopy::unsupported;
}

bool hasAcl(int) {
    return false;
}

bool folderGivesAcl(int) {
    return false;
}

}  // namespace console::file_system
