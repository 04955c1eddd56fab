// File patterns of the file lists ("*.mid;*.kar"): "*" any run of characters, "?" one
// character, alternatives separated by ";", letter case ignored (ASCII letters).
#pragma once

#include <string_view>

namespace melodrix::files {

// True when `name` (a file name without folder) matches one of the `patterns`.
bool matchesFilePattern(std::string_view name, std::string_view patterns);

}  // namespace melodrix::files
