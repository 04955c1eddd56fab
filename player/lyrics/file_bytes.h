// Whole-file reads for the lyric readers, which treat a missing or unreadable file as empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace melodrix::lyrics {

// No MIDI song comes near this size (the media device refuses larger ones too); a larger file is
// damaged or no song, and loading it would only freeze the program.
inline constexpr std::uintmax_t kMaxSongFileBytes = 64ull * 1024 * 1024;

// Why the song file `path` is refused before it is loaded ("too large to be a song: ..."), or
// nothing when it is not too large (or does not exist: the reader says so itself).
std::optional<std::string> songFileTooLarge(const std::filesystem::path& path);

// The bytes of `path`; empty when it is missing, cannot be read, or is too large to be a song.
std::vector<std::uint8_t> readFileOrEmpty(const std::filesystem::path& path);

}  // namespace melodrix::lyrics
