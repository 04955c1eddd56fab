/*
 * Converts text between code page 1251 and Unicode, using one table for the upper punctuation and
 * special letters and plain arithmetic for ASCII and the letters А to я. The two single-character
 * functions hold the whole mapping; the string functions apply it character by character. Going to
 * cp1251 does not fail on a character without a code but puts the replacement in its place.
 */
#include "player/settings/cp1251.h"

#include <array>

namespace melodrix::settings {
namespace {

// 0x80..0xBF; 0xC0..0xFF are the contiguous Cyrillic А..я (U+0410..U+044F).
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

}  // namespace

char32_t cp1251ToUnicode(std::uint8_t byte) {
    if (byte < 0x80) return byte;
    // 0xC0 gives U+0410 and 0xFF gives U+0410 + 0x3F = U+044F.
    if (byte >= 0xC0) return char32_t{0x0410} + (byte - 0xC0);
    return kHigh[byte - 0x80];
}

std::optional<std::uint8_t> unicodeToCp1251(char32_t ch) {
    if (ch < 0x80) return static_cast<std::uint8_t>(ch);
    if (ch >= 0x0410 && ch <= 0x044F) return static_cast<std::uint8_t>(0xC0 + (ch - 0x0410));
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        // The position in the table gives the byte: Ё, U+0401, is at index 40, so it becomes 0x80
        // + 40 = 0xA8.
        if (kHigh[i] == ch) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

std::string cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Two bytes suit Cyrillic; a three-byte character such as € may make the string grow.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) appendUtf8(out, cp1251ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string toCp1251(std::u32string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (char32_t ch : text) {
        out.push_back(static_cast<char>(unicodeToCp1251(ch).value_or(replacement)));
    }
    return out;
}

std::string utf8ToCp1251(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto ch = readUtf8(utf8, i);
        // A failed read steps over one byte here, so the loop moves on and the bad byte yields one
        // replacement.
        if (!ch) ++i;
        const auto byte = ch ? unicodeToCp1251(*ch) : std::nullopt;
        out.push_back(byte ? static_cast<char>(*byte) : replacement);
    }
    return out;
}

}  // namespace melodrix::settings
