// The guard on play-list names typed by the user: a name is one folder name below the play-list
// root, so anything that could reach another folder is refused. Showing the refusal is the UI's.
#pragma once

#include <string_view>

namespace melodrix::files {

enum class NameProblem {
    None,
    Separator,         // "/" or "\" would name a folder further down or elsewhere
    Traversal,         // ".." anywhere in the name
    ControlCharacter,  // bytes below 32 and 127
    OnlyDotsOrSpaces,  // ".", "...", "  ", " . ": no usable folder name
};

// Checks `name` (UTF-8, already trimmed by the caller). An empty name is no problem here: the
// caller replaces it by the default list.
NameProblem checkPlayListName(std::string_view name);

}  // namespace melodrix::files
