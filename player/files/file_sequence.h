// What comes after a karaoke file that played to its end: the next file of the list, the first
// one again with endless play, or the end of the sequence.
#pragma once

#include <optional>

namespace melodrix::files {

// The index to play after entry `selected` of a list of `count` files; empty ends the
// sequence (auto play off, or the last file without endless play).
std::optional<int> nextFileIndex(int selected, int count, bool autoPlay, bool endlessPlay);

}  // namespace melodrix::files
