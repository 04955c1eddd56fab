// Texts that come from guests' phones: what a name may hold, how titles are searched, and how
// any text is written into JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace melodrix::guests {

inline constexpr std::size_t kMaxSingerName = 40;  // characters

// Valid UTF-8 without control characters (C0, DEL, C1) or line and paragraph separators.
bool validText(std::string_view text);
// A name to sing under: valid text of 1 to 40 characters, not only spaces.
bool validSingerName(std::string_view name);
// Leading and trailing spaces removed.
std::string_view trimSpaces(std::string_view text);

// The form titles and queries are compared in: Latin and Cyrillic letters in lower case,
// "ё" as "е"; other bytes as they are.
std::string foldForSearch(std::string_view text);

// `text` as a JSON string, quotes included. Besides what JSON requires, "<", ">" and "&" are
// escaped, so no answer can be read as markup, and invalid UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view text);

}  // namespace melodrix::guests
