/*
 * Walks the name once byte by byte, then judges it whole; the first rule broken is the one
 * reported.
 */
#include "player/files/play_list_name.h"

namespace melodrix::files {

NameProblem checkPlayListName(std::string_view name) {
    if (name.empty()) {
        return NameProblem::None;
    }
    bool onlyDotsOrSpaces = true;
    for (const char c : name) {
        // Where char is signed, UTF-8 letters are negative and would pass for control characters
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') {
            return NameProblem::Separator;
        }
        if (byte < 32 || byte == 127) {
            return NameProblem::ControlCharacter;
        }
        onlyDotsOrSpaces = onlyDotsOrSpaces && (c == '.' || c == ' ');
    }
    // Comes before the ".." search, so "..." ends here and "a..b" gives Traversal.
    if (onlyDotsOrSpaces) {
        return NameProblem::OnlyDotsOrSpaces;
    }
    if (name.find("..") != std::string_view::npos) {
        return NameProblem::Traversal;
    }
    return NameProblem::None;
}

}  // namespace melodrix::files
