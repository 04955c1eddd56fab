// The lyric tables of one disc song from its three work files, in the order the song start
// runs the readers: rows from the lyric file, then markers of the MIDI file, then the code file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/lyrics/midi_track_walk.h"
#include "player/settings/translation_table.h"

namespace melodrix::lyrics {

struct DiscSongLyrics {
    LyricRowTable rows;
    LyricEventTable events;              // empty when the code file is empty: no timeline
    LyricText longest;                   // longest lyric row, for the layout
    std::optional<std::size_t> markers;  // what the marker reader returned; empty if it did not run
    bool codeUsed = false;               // the code stream built the events
};

// Rows always come from `lyric`. Only with a non-empty `code` are the MIDI markers read, and the
// code stream parsed when they gave fewer than 2 events. With an empty `code` the song has no
// timeline (never the previous song's).
DiscSongLyrics buildDiscSongLyrics(Bytes midi, Bytes code, Bytes lyric,
                                   const settings::TranslationTable& table);

// The same from midiFile.mid, codeFile.cod and lyricFile.lyr; missing files read as empty.
DiscSongLyrics loadDiscSongLyrics(const std::filesystem::path& midiFile,
                                  const std::filesystem::path& codeFile,
                                  const std::filesystem::path& lyricFile,
                                  const settings::TranslationTable& table);

}  // namespace melodrix::lyrics
