// Hosts without POSIX ACLs: the permission bits are all there is to keep.
#include "console/files/file_acl.h"

namespace console::file_system {

AclCopy copyAcl(int, int) {
    return AclCopy::unsupported;
}

}  // namespace console::file_system
