// Writing a file the user picked (the export): it may be a symbolic link, one of several hard
// links, or stand in a folder where no new file may be made. The file the user means is
// written in each case; wherever a temporary file and a rename can be used they are, so that
// a failure leaves the old file whole.
#pragma once

#include <string>
#include <vector>

#include "model/Stores.h"

struct CChosenFileResult {
    CSaveResult m_save;  // m_strPath is the path as chosen
    // The write was done in place and failed after it had begun to overwrite the old
    // content: the file is incomplete. False on success and whenever the old file is whole.
    bool m_bOldOverwritten = false;
    // Where the bytes went: the chosen path with its symbolic links followed.
    std::string m_strTarget;
    bool m_bInPlace = false;  // written into the existing file rather than renamed over it
};

// Writes `pieces` one after the other as the new content of `path`:
// - a symbolic link (or a chain of them) is followed: its target gets the content, the link
//   stays; a link to nothing makes its target;
// - a file with further hard links is written in place, so that every name shows the new
//   content;
// - otherwise the content goes to a temporary file beside the target, renamed over it (the
//   old file's permission bits kept, see WriteFileAtomically); when the folder takes no new
//   file or the rename is refused while the file itself is writable, it is written in place.
// An in-place write first reserves the room, so a full disk is found before a byte of the old
// content changes. Thread-safe.
CChosenFileResult WriteChosenFile(const std::string& path, const std::vector<std::string>& pieces,
                                  bool flushToDisk = true);

// `path` with every symbolic link of its last part followed (relative targets from the link's
// folder), up to 40 of them. 0, or the errno value (ELOOP for a cycle). A link to nothing
// gives the missing target.
int FollowLinks(const std::string& path, std::string& target);
