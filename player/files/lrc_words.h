// The words of an LRC song (an audio file with an .lrc of the same base name beside it and no
// .cdg) as the files panel previews them and its text search reads them: one row per timed line.
// Which files pair is the song pairing's rule; this only finds the companion and reads it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "player/songs/lrc_reader.h"

namespace melodrix::files {

// Words of a song are a few KB; a larger .lrc is read only this far.
inline constexpr std::size_t kMaxLrcPreviewBytes = 16u << 20;

// The lines' words in time order, UTF-8, CR LF between rows (as the words preview of a karaoke
// file); a blank line (which clears the screen) makes one empty row between verses.
std::string lrcWordsText(const songs::LrcSong& song);

// The words of `audioFile`'s .lrc when it is an LRC song; nothing for any other file, and for
// one whose .lrc cannot be read. The folder's names are listed once and listed again only when
// the folder changed, so a search through thousands of songs lists it once. Safe to call from
// any thread.
std::optional<std::string> lrcSongWords(const std::filesystem::path& audioFile);

}  // namespace melodrix::files
