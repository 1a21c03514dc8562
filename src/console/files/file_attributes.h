// What a file that a save replaces had, given to the file that replaces it:
// owner, group, permission bits and ACL. A save that cannot give all of it
// writes the old file in place instead, which keeps everything.
#pragma once

#include <sys/stat.h>

namespace console::file_system {

// Gives the new file (open on newFile) the owner, group, permission bits
// and ACL of the old one (open on oldFile, described by old), setting only
// what the new file does not have already: no ACL is written when neither
// the old file has one nor the folder gave the new file one
// (folderGivesAcl). False when any of them could not be kept exactly.
bool takeOverAttributes(int oldFile, const struct stat& old, int newFile, bool folderGivesAcl);

}  // namespace console::file_system
