// File patterns of the file lists ("*.mid;*.kar"): "*" any run of characters, "?" one
// character, alternatives separated by ";", letter case ignored (ASCII letters).
#pragma once

#include <string>
#include <string_view>

namespace melodrix::files {

// True when `name` (a file name without folder) matches one of the `patterns`.
bool matchesFilePattern(std::string_view name, std::string_view patterns);

// A file name stored as `bytes`, as UTF-8 to show: unchanged when it is valid UTF-8, else read
// as cp1251 (the names Windows archives leave behind).
std::string shownFileName(std::string_view bytes);

}  // namespace melodrix::files
