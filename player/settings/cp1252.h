// Windows-1252, the Western code page some karaoke files carry their words in.
#pragma once

#include <cstdint>

namespace melodrix::settings {

// The Unicode character of a cp1252 byte. The unassigned 0x81, 0x8D, 0x8F, 0x90 and 0x9D map
// to the control characters of the same number, as Windows itself reads them.
char32_t cp1252ToUnicode(std::uint8_t byte);

}  // namespace melodrix::settings
