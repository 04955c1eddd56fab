/*
 * Converts whole lyric parts between their stored and plain forms; unescaping an escaped text
 * gives it back unchanged.
 */
#include "player/disc/lyric_escape.h"

namespace melodrix::disc {

std::vector<std::uint8_t> unescapeLyric(std::span<const std::uint8_t> stored) {
    std::vector<std::uint8_t> out;
    out.reserve(stored.size());
    // One unescaper runs through the whole part, because a pair is recognised from the byte before
    // it.
    LyricUnescaper unescaper;
    std::uint8_t kept = 0;
    for (const auto b : stored)
        if (unescaper.feed(b, kept)) out.push_back(kept);
    return out;
}

std::vector<std::uint8_t> escapeLyric(std::span<const std::uint8_t> text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() + text.size() / 8);
    for (const auto b : text) {
        out.push_back(b);
        if (b == kLyricEscape) out.push_back(b);
    }
    return out;
}

}  // namespace melodrix::disc
