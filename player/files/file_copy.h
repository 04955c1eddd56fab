// Copying a song file into the user's folders (the working copy, a play-list folder): a copy
// either lands whole or leaves nothing behind.
#pragma once

#include <filesystem>

namespace melodrix::files {

// Copies `source` to `target`, replacing a file there in one step. On failure (unreadable
// source, full disk, no such folder) the old target stays as it was, what was written is
// removed, and melodrix::FileError names the file that could not be copied and why.
void copyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

// True when both paths name one existing file (links and letter-for-letter equal paths alike).
bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace melodrix::files
