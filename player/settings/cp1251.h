// The one codec between the program's stored text (code page 1251, one byte a character) and
// Unicode. Every conversion of disc, karaoke and settings text goes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "player/settings/utf8.h"

namespace melodrix::settings {

// The Unicode character of a cp1251 byte. The undefined 0x98 maps to U+0098.
char32_t cp1251ToUnicode(std::uint8_t byte);

// The cp1251 byte of a Unicode character, or nothing when the code page has none.
std::optional<std::uint8_t> unicodeToCp1251(char32_t ch);

// cp1251 bytes → UTF-8. A byte 0 becomes U+0000.
std::string cp1251ToUtf8(std::string_view bytes);

// Code points → cp1251 bytes; characters without a cp1251 code become `replacement`.
std::string toCp1251(std::u32string_view text, char replacement = '?');

// UTF-8 → cp1251 bytes. Characters without a cp1251 code (and broken UTF-8) become `replacement`.
std::string utf8ToCp1251(std::string_view utf8, char replacement = '?');

}  // namespace melodrix::settings
