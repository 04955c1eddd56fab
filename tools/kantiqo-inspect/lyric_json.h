// The JSON shape of lyric tables shared by the commands that print them: rows 1..n with their
// cumulative counts, events 1..count (empty cells as null), the longest row; texts as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "player/lyrics/disc_song_lyrics.h"
#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "tools/kantiqo-inspect/json_value.h"

namespace melodrix::inspect {

// A cp1251 text as a JSON string (UTF-8).
JsonValue cp1251Text(const std::string& cp1251);
// A lyric text as a JSON string (UTF-8).
JsonValue lyricText(std::u32string_view text);

// {"rows":[{"text","count"}…],"events":[{"kind","time","row","fill"}…],"longest":…}
JsonObject lyricTablesJson(const lyrics::LyricRowTable& rows, const lyrics::LyricEventTable& events,
                           std::u32string_view longest);

// A disc song's tables as above, with "markers" (null when the marker reader did not run) and
// "code_used".
JsonObject discSongLyricsJson(const lyrics::DiscSongLyrics& song);

}  // namespace melodrix::inspect
