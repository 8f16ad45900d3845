// The kernel's own rule for a link in a shared folder (fs.protected_symlinks), kept by the game
// itself, as a machine may have turned it off. Used by the snapshot folder and the journal.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

namespace runes {

// In a sticky folder that everyone may write, follow only a link that is ours or the folder
// owner's, as anyone else could have put it there to point us anywhere.
inline bool may_follow_link(struct stat const& folder, struct stat const& link) {
    bool const open_to_all = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !open_to_all || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

}  // namespace runes
