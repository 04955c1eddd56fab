// The disc-song marker reader: builds the lyric event table from the syllable markers (program
// 1, 2, 3 or 10 on channel 16) of every track of a disc song's MIDI file.
#pragma once

#include <cstddef>

#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/lyrics/midi_track_walk.h"

namespace melodrix::lyrics {

// Rebuilds `events`: the page event, then one event per marker in file order (tracks are not
// merged by time), each mapped onto `rows` by its letter number and preceded by a countdown
// after a pause of more than 50 sixteenths. Returns the event count; 1 means no marker was found
// (or the header check failed) and the caller falls back to the code stream.
std::size_t readSyllableMarkers(Bytes midi, const LyricRowTable& rows, LyricEventTable& events);

}  // namespace melodrix::lyrics
