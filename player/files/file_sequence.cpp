/*
 * Picks the next list index from the position and the play switches.
 */
#include "player/files/file_sequence.h"

namespace melodrix::files {

std::optional<int> nextFileIndex(int selected, int count, bool autoPlay, bool endlessPlay) {
    if (!autoPlay) {
        return std::nullopt;
    }
    // Of 3 files, entry 2 is last.
    if (selected + 1 >= count) {
        return endlessPlay ? std::optional<int>(0) : std::nullopt;
    }
    return selected + 1;
}

}  // namespace melodrix::files
