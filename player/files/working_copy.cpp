/*
 * Derives the working copy's name from the source path alone and compares paths, touching the disk
 * only in isSameFile.
 */
#include "player/files/working_copy.h"

#include <algorithm>

#include "player/files/file_copy.h"

namespace melodrix::files {

namespace {

// Bytes outside a to z pass unchanged, so UTF-8 letters in a path stay intact whatever the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string toUpper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

}  // namespace

std::string workingCopyExtension(std::string_view sourcePath) {
    // The min keeps short paths in range: "ab" gives "AB". Exactly four characters are taken, so
    // "a.flac" gives "FLAC" without its dot.
    std::string extension =
        toUpper(sourcePath.substr(sourcePath.size() - std::min<std::size_t>(4, sourcePath.size())));
    return extension == ".KAR" ? std::string(".MID") : extension;
}

std::string workingCopyPath(std::string_view userDataFolder, std::string_view sourcePath) {
    return std::string(userDataFolder) + "midiFile" + workingCopyExtension(sourcePath);
}

bool hasLyricTimeline(std::string_view workingCopyPath) {
    return workingCopyExtension(workingCopyPath) == ".MID";
}

// The cheap text comparison comes first, and isSameFile is asked only when the texts differ.
bool isWorkingCopy(std::string_view workingCopyPath, std::string_view sourcePath) {
    return toUpper(workingCopyPath) == toUpper(sourcePath) ||
           isSameFile(std::filesystem::path(std::string(workingCopyPath)),
                      std::filesystem::path(std::string(sourcePath)));
}

}  // namespace melodrix::files
