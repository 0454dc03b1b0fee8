#pragma once
// File-system facts and rules that several modules need.

#include <filesystem>
#include <system_error>
#include <sys/types.h>

namespace Common {

// The process's file-creation mask, read without changing it (setting the mask
// to read it would change it for every thread meanwhile). 022 when it cannot
// be read.
mode_t processUmask();

// The modes of a folder that holds the user's own writing and of the files in
// it: the user's alone, whatever the file-creation mask.
inline constexpr mode_t privateFolderMode = 0700;
inline constexpr mode_t privateFileMode = 0600;

// Makes a private folder: its missing parents are created as usual, the
// folder itself 0700 whatever the mask. A folder that exists already is
// tightened (below). Answers the error when the folder cannot be made or
// something other than a folder stands at its path.
std::error_code makePrivateFolder(const std::filesystem::path& folder);

// Takes every permission of the group and of others from a folder that
// exists, from the files in it and from the folders in it with theirs, in
// that order; the user's own permissions are left as they are, never
// widened. Symbolic links inside are neither changed nor followed, and
// anything that is not a file or a folder is left alone. A mode that cannot
// be changed is passed over. Nothing happens when the folder is missing.
void tightenFolder(const std::filesystem::path& folder);

}  // namespace Common
