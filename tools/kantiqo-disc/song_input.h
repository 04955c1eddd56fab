// The songs kantiqo-disc reads: our song sources (.song) and karaoke files (.kar, .mid) with
// their "@T" texts and optional side file (.info), each turned into one disc song.
#pragma once

#include <cstdint>
#include <filesystem>

#include "player/settings/translation_table.h"
#include "tools/kantiqo-disc/disc_builder.h"
#include "tools/kantiqo-disc/song_source.h"

namespace melodrix::discbuilder {

// Reads and parses a source file (UTF-8). Throws SourceError or FileError.
SongSource readSongSourceFile(const std::filesystem::path& path);

// One disc song from `path`. `number`, `timing` and `format` (0 or 1; a karaoke file keeps its
// own) serve when the song does not name its own. Karaoke text goes through `karaokeTable`.
DiscSong readDiscSong(const std::filesystem::path& path, std::int32_t number, Timing timing,
                      int format, const settings::TranslationTable& karaokeTable);

}  // namespace melodrix::discbuilder
