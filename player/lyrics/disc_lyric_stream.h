// The two text streams of a disc song: the lyric file (stored bytes through the disc column of
// the translation table) becomes the lyric row table, the code file becomes the event table.
#pragma once

#include <string>

#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/lyrics/midi_track_walk.h"
#include "player/settings/translation_table.h"

namespace melodrix::lyrics {

// Rebuilds `rows` from the bytes of lyricFile.lyr. CR (with a following LF or CR) ends a row,
// LF is dropped, a space swallows one space after it; the last byte is only look-ahead (a
// one-byte file has it read). Returns the longest row (the first of the greatest length), for
// the layout to fit the font.
LyricText buildDiscLyricRows(Bytes lyric, const settings::TranslationTable& table,
                             LyricRowTable& rows);

// Rebuilds `events` from the bytes of codeFile.cod: one delta time (in half sixteenths) per
// letter, each giving a syllable event one sixteenth before its running time. Empty bytes leave
// `events` untouched. A two-byte entry cut off by the end of the data is dropped.
void parseCodeStream(Bytes code, const LyricRowTable& rows, LyricEventTable& events);

}  // namespace melodrix::lyrics
