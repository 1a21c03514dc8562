// Owner and group first, since a change of owner clears the set-user-ID
// and set-group-ID bits; then the permission bits; then the ACL, whose mask
// the permission bits' group part stands for. A rebuild of a batch's
// outputs replaces files that have no ACL with files made as they are, so
// each step is taken only where the new file differs.
//
// Another user's file (one the saver may write but not give away) keeps its
// owner only by being written in place: a new file would belong to the
// saver, even with the old group set on its own. Where the owner already is
// the saver and only the group differs, the group alone is set, which works
// for any group the saver is a member of.
#include "console/files/file_attributes.h"

#include "console/files/file_acl.h"

#include <unistd.h>

namespace console::file_system {

namespace {

constexpr mode_t permissionBits = 07777;

}  // namespace

bool takeOverAttributes(int oldFile, const struct stat& old, int newFile, bool folderGivesAcl) {
    struct stat made {};
    if (::fstat(newFile, &made) != 0) {
        return false;
    }
    bool changed = false;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        const uid_t owner = made.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
        if (::fchown(newFile, owner, old.st_gid) != 0) {
            return false;
        }
        changed = true;
    }
    if (changed || (made.st_mode & permissionBits) != (old.st_mode & permissionBits)) {
        if (::fchmod(newFile, old.st_mode & permissionBits) != 0) {
            return false;
        }
        changed = true;
    }
    if (folderGivesAcl || hasAcl(oldFile)) {
        if (copyAcl(oldFile, newFile) == AclCopy::failed) {
            return false;
        }
        changed = true;
    }
    if (!changed) {
        return true;  // made as the old file is
    }
    // The system may have dropped a bit it does not let this user set (a
    // set-group-ID bit for a group the user is not in).
    if (::fstat(newFile, &made) != 0) {
        return false;
    }
    return made.st_uid == old.st_uid && made.st_gid == old.st_gid &&
           (made.st_mode & permissionBits) == (old.st_mode & permissionBits);
}

}  // namespace console::file_system
