// Our readable source form of a demo song: a few "key: value" header lines, then one line per
// lyric row of PITCH:SIXTEENTHS[:SYLLABLE] notes. Compiles into the tracks of a karaoke file,
// the rows and the letter times of a disc song. data/demo/README.md describes the form.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi/midi_writer.h"

namespace melodrix::discbuilder {

using midi::appendVarLength;
using midi::Bytes;
using midi::MidiTrack;
using midi::writeMidiFile;

struct SourceNote {
    int key = -1;           // MIDI key; -1 for a rest
    int sixteenths = 0;     // duration
    std::string syllable;   // cp1251; empty for a note that carries no text
    bool joinNext = false;  // the syllable ended in "-": no space before the next one
};

struct SongSource {
    std::map<std::string, std::string> headers;  // keys in lower case, values UTF-8
    std::vector<std::vector<SourceNote>> lines;  // a line with syllables is one lyric row

    std::string header(const std::string& key, const std::string& fallback = {}) const;
};

class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws SourceError naming the line of the first mistake.
SongSource parseSongSource(std::string_view text);

inline constexpr int kDivision = 480;  // ticks per quarter note of everything we write

struct CompiledSong {
    MidiTrack conductor;              // tempo and meter
    MidiTrack words;                  // "@" headers and one Text event per syllable
    MidiTrack melody;                 // channel 1
    MidiTrack bass;                   // channel 2, one note a bar
    std::vector<std::string> rows;    // cp1251 row texts
    std::vector<double> letterTimes;  // per non-space letter, sixteenth notes
};

// `repeats` plays the body that many times (to make long songs for measurements).
CompiledSong compileSong(const SongSource& source, int repeats = 1);

// A .kar file: format 1; the third track chunk holds the words, as karaoke players expect.
Bytes karaokeFile(const CompiledSong& song);

// The music alone (conductor, melody, bass) as format 0 or 1.
Bytes musicFile(const CompiledSong& song, int format);

}  // namespace melodrix::discbuilder
