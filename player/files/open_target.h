// What a path handed to the player from outside the browser is (the command line, another
// start of the program, a drop on the window): a karaoke file it can play, a folder, or
// something it cannot open.
#pragma once

#include <filesystem>

namespace melodrix::files {

enum class OpenTarget {
    KaraokeFile,  // an existing file the browser lists: *.mid, *.kar, *.wav, *.mp3, not hidden
    Folder,
    Missing,
    OtherType,  // a file of another type, or a hidden one the browser does not list
};

// Follows links; letter case of the extension does not matter.
OpenTarget classifyOpenTarget(const std::filesystem::path& path);

}  // namespace melodrix::files
