// The user's settings: the 512-byte record 1 of Param.prm, every field at its stored offset.
// Reserved bytes and the full text widths are carried so a save writes back what a load read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace melodrix::settings {

inline constexpr std::size_t kSettingsRecordSize = 512;
inline constexpr std::int16_t kTrue = -1;  // stored booleans: -1 true, 0 false
inline constexpr std::int16_t kFalse = 0;

struct SettingsRecord {
    std::int32_t lastDiscRow = 0;                 // offset 0
    std::array<std::uint8_t, 12> reserved4{};     // offset 4
    std::array<std::uint8_t, 98> reserved16{};    // offset 16
    std::int16_t pictureTop = 0;                  // 114, pixels
    std::int16_t pictureLeft = 0;                 // 116, pixels
    std::int16_t letterFill = kFalse;             // 118
    std::int16_t pictureSizeIndex = 1;            // 120: 0 "1x1", 1 "2x2", 2 "3x3"
    std::int16_t pictureFileIndex = 0;            // 122
    std::int16_t rowCountIndex = 2;               // 124: rows on screen = index + 2
    std::int32_t videoClipIndex = 0;              // 126
    std::int32_t activeTextColor = 0;             // 130, 0x00BBGGRR
    std::int32_t verseTextColor = 0;              // 134
    std::int32_t gridMarkBackColor = 0;           // 138
    std::int32_t gridMarkForeColor = 0;           // 142
    std::string dataFolder;                       // 146, 110 bytes cp1251 as stored (padded)
    std::string fontName;                         // 256, 128 bytes cp1251 as stored (padded)
    std::int16_t fontBold = kFalse;               // 384
    std::int16_t fontItalic = kFalse;             // 386
    std::int16_t textRaised = kFalse;             // 388
    std::array<std::uint8_t, 122> reserved390{};  // 390

    static constexpr std::size_t kDataFolderWidth = 110;
    static constexpr std::size_t kFontNameWidth = 128;

    // Reads a record; a shorter buffer reads as if zero-padded.
    static SettingsRecord fromBytes(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSettingsRecordSize> toBytes() const;

    // The text fields with trailing spaces removed (cp1251).
    std::string dataFolderTrimmed() const;
    std::string fontNameTrimmed() const;
};

}  // namespace melodrix::settings
