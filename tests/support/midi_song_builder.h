// Small one-track songs (format 0) for the media tests and benchmarks: notes, tempo changes,
// lyric text, written through the project's one MIDI writer. The caller owns the bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/midi_writer.h"

namespace melodrix::media {

class MidiSongBuilder {
public:
    // division: ticks per quarter note (1..32767).
    explicit MidiSongBuilder(int division = 480) : m_division(division) {}

    MidiSongBuilder& tempo(std::uint32_t tick, double beatsPerMinute) {
        m_track.tempo(tick, beatsPerMinute);
        return *this;
    }
    // A note of `length` ticks on `channel` (0..15); key and velocity 0..127. Notes are added
    // in time order, so a note's end comes before a note that starts at the same tick.
    MidiSongBuilder& note(std::uint32_t tick, std::uint32_t length, int key, int channel = 0,
                          int velocity = 100) {
        m_track.noteOn(tick, channel & 0x0F, low7(key), low7(velocity));
        m_track.noteOff(tick + length, channel & 0x0F, low7(key));
        return *this;
    }
    MidiSongBuilder& program(std::uint32_t tick, int program, int channel = 0) {
        m_track.programChange(tick, channel & 0x0F, low7(program));
        return *this;
    }
    MidiSongBuilder& text(std::uint32_t tick, const std::string& text) {
        m_track.text(tick, text);
        return *this;
    }
    // Places the End of Track; without it the track ends at its last event.
    MidiSongBuilder& endAt(std::uint32_t tick) {
        m_track.endAt(tick);
        return *this;
    }

    int division() const { return m_division; }
    std::vector<std::uint8_t> bytes() const {
        return midi::writeMidiFile(0, m_division, {m_track});
    }

private:
    static int low7(int value) { return std::clamp(value, 0, 127); }

    int m_division;
    midi::MidiTrack m_track;
};

}  // namespace melodrix::media
