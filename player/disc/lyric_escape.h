// The escape byte of a disc lyric part: a lone 0xF0 is dropped and two in a row stand for one
// literal 0xF0. The extraction and the lyric text panel both read lyric parts through here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace melodrix::disc {

inline constexpr std::uint8_t kLyricEscape = 0xF0;

// Removes the escape bytes: a run of n bytes 0xF0 leaves n div 2 of them.
class LyricUnescaper {
public:
    // Feeds one stored byte; returns true and sets `out` when a byte is to be kept.
    bool feed(std::uint8_t b, std::uint8_t& out) {
        bool keep = true;
        if (b != kLyricEscape) {
            out = b;
            m_pair = 0;
        } else if (m_previous == kLyricEscape && m_pair != kLyricEscape) {
            out = kLyricEscape;
            m_pair = kLyricEscape;
        } else {
            keep = false;
            m_pair = 0;
        }
        m_previous = b;
        return keep;
    }

private:
    std::uint8_t m_previous = 0;
    std::uint8_t m_pair = 0;
};

std::vector<std::uint8_t> unescapeLyric(std::span<const std::uint8_t> stored);

// The inverse, for building disc images: every 0xF0 is written twice.
std::vector<std::uint8_t> escapeLyric(std::span<const std::uint8_t> text);

}  // namespace melodrix::disc
