/*
 * Tests file names against a list of patterns and turns stored name bytes into text to show. The
 * list is split at each ";" and its pieces are tried from the left until one fits. Comparison goes
 * byte by byte, so "?" takes one byte, not one multi-byte letter.
 */
#include "player/files/file_pattern.h"

#include <cstddef>

#include "player/settings/cp1251.h"

namespace melodrix::files {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Glob match with one backtracking point for the last "*": linear enough for file names.
bool matchesOne(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // The last star takes one byte more and the rest is tried again: "*abd" on "abcabd"
            // fails at "c" and fits from index 3.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

bool matchesFilePattern(std::string_view name, std::string_view patterns) {
    while (!patterns.empty()) {
        const std::size_t end = patterns.find(';');
        const std::string_view one = patterns.substr(0, end);
        // An empty piece is skipped, otherwise a stray ";" would match an empty name.
        if (!one.empty() && matchesOne(name, one)) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        patterns.remove_prefix(end + 1);
    }
    return false;
}

std::string shownFileName(std::string_view bytes) {
    return settings::isValidUtf8(bytes) ? std::string(bytes) : settings::cp1251ToUtf8(bytes);
}

}  // namespace melodrix::files
