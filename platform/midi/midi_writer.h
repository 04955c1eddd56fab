// The project's one writer of Standard MIDI Files: tracks of timed events in ticks, written as
// format 0 (all tracks merged into one) or format 1 (one chunk per track). kantiqo-disc makes
// .kar files and the MIDI parts of disc songs with it; tests and benchmarks their songs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace melodrix::midi {

using Bytes = std::vector<std::uint8_t>;

class MidiTrack {
public:
    // `bytes` is a whole event: status and data, or FF type length data for a meta event.
    void add(std::uint32_t tick, Bytes bytes);

    void noteOn(std::uint32_t tick, int channel, int key, int velocity);
    void noteOff(std::uint32_t tick, int channel, int key);
    void programChange(std::uint32_t tick, int channel, int program);
    void meta(std::uint32_t tick, std::uint8_t type, std::string_view data);
    void text(std::uint32_t tick, std::string_view text) { meta(tick, 0x01, text); }
    void tempo(std::uint32_t tick, double quartersPerMinute);
    void timeSignature(std::uint32_t tick, int numerator, int denominatorPower);

    // The End of Track no earlier than `tick` (else right after the last event).
    void endAt(std::uint32_t tick) { m_endTick = tick; }
    std::uint32_t endTick() const { return m_endTick; }

    // The events in time order (stable for equal ticks) with End of Track after the last.
    Bytes chunk() const;

    struct Event {
        std::uint32_t tick;
        std::uint32_t order;
        Bytes bytes;
    };
    const std::vector<Event>& events() const { return m_events; }

private:
    std::vector<Event> m_events;
    std::uint32_t m_endTick = 0;
};

// A whole file. Format 0 merges every track into one chunk (events of equal ticks keep the
// order of the tracks); format 1 writes one chunk per track.
Bytes writeMidiFile(int format, int division, const std::vector<MidiTrack>& tracks);

void appendVarLength(Bytes& out, std::uint32_t value);

}  // namespace melodrix::midi
