// The karaoke-file lyric extractor: the words of the Text events of a .kar/.mid file's third
// track become a character timeline, the lyric row table and the lyric event table (one event
// per character). Laying out the screen with the longest row is left to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/lyrics/karaoke_text.h"
#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/lyrics/midi_track_walk.h"
#include "player/settings/translation_table.h"

namespace melodrix::lyrics {

struct TimedCharacter {
    char32_t code = 0;  // Unicode character; 10 is a row break
    double time = 0;    // time of its Text event, sixteenth notes
};

struct KaraokeLyrics {
    // Collected characters followed by the closing pair (code 0, time of the last character);
    // only the closing pair (0, 0) when nothing was collected.
    std::vector<TimedCharacter> timeline;
    LyricRowTable rows;      // cumulative counts include spaces and the row break
    LyricEventTable events;  // page event, then one event per timeline pair
    LyricText longest;       // the first longest row text
    KaraokeEncoding encoding = KaraokeEncoding::kCp1251;
};

// Reads a whole karaoke file (format 1; the third track chunk is walked). The words are read in
// the file's encoding (karaoke_text.h); cp1251 bytes go through the karaoke column of `table`.
// Never fails: broken input gives what was collected before the break. Only the first
// kMaxKaraokeCharacters characters of the words (within kMaxKaraokeTextBytes bytes of Text
// events) are read.
KaraokeLyrics extractKaraokeLyrics(Bytes file, const settings::TranslationTable& table);

}  // namespace melodrix::lyrics
