// The karaoke play lists as folders: every direct subfolder of the play-list root is one list,
// every file in it one song. Where a file is added, whether a file may be deleted, and the
// removal of an emptied list. Questions to the user and the list box are the panel's.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "player/files/play_list_name.h"

namespace melodrix::files {

inline constexpr char kPlayListsFolder[] = "PlayLists";
inline constexpr char kDefaultPlayList[] = "No Set Play List";

// The names of the direct subfolders of `folder` (hidden ones too: a list is any folder), in
// the order the system gives them; empty when the folder cannot be read.
std::vector<std::string> subfolderNames(const std::filesystem::path& folder);

struct PlayListTarget {
    NameProblem problem = NameProblem::None;  // the name was refused: folder and file are empty
    std::filesystem::path folder;             // the list's folder, made by the copy when missing
    std::filesystem::path file;               // folder / the song's file name
};

// Where "Add" puts `fileName` (UTF-8): into `chosenList` when a list is chosen (non-empty),
// else into the typed name (spaces trimmed), else into the default list. A name that would
// leave the play-list root is refused.
PlayListTarget playListTarget(const std::filesystem::path& root, std::string_view chosenList,
                              std::string_view typedName, std::string_view fileName);

// Copies `source` into `target.folder` (made when missing) as `target.file`, replacing a file
// there. Throws melodrix::FileError.
void copyIntoPlayList(const std::filesystem::path& source, const PlayListTarget& target);

// True when `file` lies in a folder strictly below `root`, comparing canonical paths (links
// and ".." resolved, whole components): only such files are ever deleted.
bool liesInPlayList(const std::filesystem::path& root, const std::filesystem::path& file);

// Removes `folder` when it lies strictly below `root` and holds nothing any more. False when it
// was not removed (outside the root, not empty, or the system refused).
bool removeEmptyPlayList(const std::filesystem::path& root, const std::filesystem::path& folder);

}  // namespace melodrix::files
