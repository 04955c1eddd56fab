// Builds small standard MIDI files in memory (one track, format 0): notes, tempo changes, lyric
// text. Made for tests, benchmarks and demo material; the caller owns the returned bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace melodrix::media {

class MidiSongBuilder {
public:
    // division: ticks per quarter note (1..32767).
    explicit MidiSongBuilder(int division = 480) : m_division(division) {}

    MidiSongBuilder& tempo(std::uint32_t tick, double beatsPerMinute);
    // A note of `length` ticks on `channel` (0..15); key and velocity 0..127.
    MidiSongBuilder& note(std::uint32_t tick, std::uint32_t length, int key, int channel = 0,
                          int velocity = 100);
    MidiSongBuilder& program(std::uint32_t tick, int program, int channel = 0);
    MidiSongBuilder& text(std::uint32_t tick, const std::string& text);
    // Places the End of Track; without it the track ends at its last event.
    MidiSongBuilder& endAt(std::uint32_t tick);

    int division() const { return m_division; }
    std::vector<std::uint8_t> bytes() const;

private:
    struct Event {
        std::uint32_t tick;
        int order;  // note-offs before note-ons at the same tick
        std::vector<std::uint8_t> data;
    };
    int m_division;
    std::uint32_t m_endTick = 0;
    std::vector<Event> m_events;
};

}  // namespace melodrix::media
