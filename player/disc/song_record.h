// The 256-byte description of one disc song, as NewList.lst stores it and as every play-list
// entry of NewpList.lst embeds it. Texts are held trimmed, in cp1251.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace melodrix::disc {

inline constexpr std::size_t kSongRecordSize = 256;

struct SongRecord {
    std::int32_t number = 0;       // offset 0: the disc's catalogue number
    std::string title;             // offset 4, 76 bytes
    std::string wordsBy;           // offset 80, 74 bytes
    std::string musicBy;           // offset 154, 74 bytes
    std::int32_t spare = 0;        // offset 228: never read; 0 in play-list copies
    std::int32_t midiStart = 0;    // offset 232: 1-based byte position in the disc image
    std::int32_t codeStart = 0;    // offset 236
    std::int32_t lyricStart = 0;   // offset 240
    std::int32_t midiLength = 0;   // offset 244, bytes
    std::int32_t codeLength = 0;   // offset 248, bytes (0: the song has no code part)
    std::int32_t lyricLength = 0;  // offset 252, bytes

    static constexpr std::size_t kTitleWidth = 76;
    static constexpr std::size_t kWordsByWidth = 74;
    static constexpr std::size_t kMusicByWidth = 74;

    // Reads a record; texts come back with leading and trailing spaces removed. A shorter
    // buffer reads as if zero-padded.
    static SongRecord fromBytes(std::span<const std::uint8_t> bytes);
    // Texts are cut or space-padded to their widths.
    std::array<std::uint8_t, kSongRecordSize> toBytes() const;

    bool operator==(const SongRecord&) const = default;
};

}  // namespace melodrix::disc
