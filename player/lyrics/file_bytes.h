// Whole-file reads for the lyric readers, which treat a missing or unreadable file as empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace melodrix::lyrics {

// The bytes of `path`; empty when it is missing or cannot be read.
std::vector<std::uint8_t> readFileOrEmpty(const std::filesystem::path& path);

}  // namespace melodrix::lyrics
