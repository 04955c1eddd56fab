// Builds an LG-style disc: the image rmidi.img (per song its MIDI part, code part and lyric
// part, back to back) and the song index NewList.lst that points into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi/midi_writer.h"
#include "player/disc/song_record.h"
#include "player/settings/translation_table.h"

namespace melodrix::discbuilder {

using midi::appendVarLength;
using midi::Bytes;
using midi::MidiTrack;
using midi::writeMidiFile;

enum class Timing {
    kCode,     // the code part times the letters
    kMarkers,  // channel-16 syllable markers in the MIDI part (the code part stays as fallback)
};

struct DiscSong {
    disc::SongRecord info;            // number, title, words by, music by (cp1251)
    Bytes midi;                       // a standard MIDI file, format 0 or 1: the music
    std::vector<std::string> rows;    // lyric rows, cp1251
    std::vector<double> letterTimes;  // one per non-space letter of the rows, sixteenth notes
    Timing timing = Timing::kCode;
};

struct BuiltDisc {
    Bytes image;
    Bytes index;
};

// The code part: per letter one delta time in half sixteenths (one byte up to 128, two bytes
// above), so that the code-stream reader, which fires a letter one sixteenth before its running
// time, fires it at the letter's time rounded to half a sixteenth.
Bytes encodeCodeStream(const std::vector<double>& letterTimes);

// The lyric part: rows ended by CR, each character stored as the disc byte that `table`
// shows as it (characters it cannot show become "?"), a run of n spaces as 2n - 1 (the row
// reader lets a space swallow the next), 0xF0 escaped.
Bytes encodeLyricPart(const std::vector<std::string>& rows,
                      const settings::TranslationTable& table);

// `midi` with a further track chunk of syllable markers (program change 1 on channel 16) at the
// letter times; a format-0 file becomes format 1 with two tracks.
Bytes addMarkerTrack(const Bytes& midi, const std::vector<double>& letterTimes);

// The image and the index (record 1: count and `discFolder`). Throws std::length_error beyond
// 32,766 songs or a 2 GB image, which the index cannot address.
BuiltDisc buildDisc(const std::vector<DiscSong>& songs, std::string_view discFolder,
                    const settings::TranslationTable& table);

}  // namespace melodrix::discbuilder
