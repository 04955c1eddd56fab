// UTF-8 as the program meets it: strict reading of karaoke-file bytes (well-formed sequences
// only) and conversion between UTF-8 strings and code-point strings at the boundaries.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace melodrix::settings {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Reads one well-formed UTF-8 sequence at `pos` and moves `pos` past it. Nothing (and `pos`
// unchanged) for a stray continuation byte, a cut sequence, an overlong form, an encoded
// surrogate or a value above U+10FFFF. Noncharacters such as U+FDD0 are well-formed.
std::optional<char32_t> readUtf8(std::string_view bytes, std::size_t& pos);

// The number of bytes a sequence starting with `lead` has (1..4), 0 for a byte that cannot
// start one.
int utf8SequenceLength(unsigned char lead);

// True when every byte belongs to a well-formed sequence.
bool isValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t ch);

// Code points → UTF-8.
std::string toUtf8(std::u32string_view text);

// UTF-8 → code points; every byte that does not belong to a well-formed sequence becomes
// U+FFFD.
std::u32string fromUtf8(std::string_view utf8);

}  // namespace melodrix::settings
