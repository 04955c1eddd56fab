// The words of an LRC song as the lyric row and event tables that the display tick walks, the
// same tables as a karaoke file's: one row a line, one event a character at the time of its part
// (the row's first character starts the row), so pages, fills and letter fill behave alike.
// Times are milliseconds: the tick is then given the heard position in ms.
//   - a blank line clears what was sung: a page event at its time shows the page that starts
//     with the next line;
//   - a line after 5 s or more without words (since the end of the line before, or the start
//     of the song) gets the countdown, its five steps 5, 3.5, 2.5, 1.5 and 0.5 s before it.
#pragma once

#include <span>

#include "player/lyrics/karaoke_text.h"
#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/songs/lrc_reader.h"

namespace melodrix::playback {

struct LrcTables {
    lyrics::LyricRowTable rows;  // cumulative counts include the row break, as in a karaoke file
    lyrics::LyricEventTable events;
    lyrics::LyricText longest;  // the first longest row: what the layout fits the font to
};

// Quiet before a line that earns it the countdown.
inline constexpr std::int64_t kLrcCountdownGapMs = 5000;

// At most `maxCharacters` characters of words are taken (a karaoke file's limit: one event each);
// the line that reaches it is cut there and later lines are left out.
LrcTables buildLrcTables(std::span<const songs::LrcLine> lines,
                         std::size_t maxCharacters = lyrics::kMaxKaraokeCharacters);

}  // namespace melodrix::playback
