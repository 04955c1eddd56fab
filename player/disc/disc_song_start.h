// Prepares a disc song for play: cuts its parts into the work files and builds its lyric rows
// and timeline from them. Laying out the screen and starting playback are left to the caller.
#pragma once

#include <filesystem>

#include "player/disc/disc_image.h"
#include "player/disc/song_extraction.h"
#include "player/disc/song_record.h"
#include "player/lyrics/disc_song_lyrics.h"
#include "player/settings/translation_table.h"

namespace melodrix::disc {

struct PreparedDiscSong {
    ExtractedSong work;
    // Rows from lyricFile.lyr; events from the MIDI markers, else the code stream. A song
    // without a code part has no timeline (never the previous song's); `lyrics.longest` is
    // what the layout fits the font to.
    lyrics::DiscSongLyrics lyrics;
};

// Throws FileError as extractSong does; the lyric readers themselves never fail.
PreparedDiscSong prepareDiscSong(const DiscImage& image, const SongRecord& song,
                                 const std::filesystem::path& folder,
                                 const settings::TranslationTable& table);

}  // namespace melodrix::disc
