// The timing skeleton of a standard MIDI file: division, tempo changes and the tick of the last
// event, and the conversion between ticks, seconds and sixteenth notes. Plain C++, no Qt; the
// caller keeps the file's bytes, the map keeps only numbers.
// It reads the file on its own rather than through the lyric engine's track walk on purpose:
// positions must follow what the synthesizer plays, so it reads every track the way a MIDI
// player does (running status carried across meta events, every track to its end), while the
// lyric walk keeps the old readers' quirks (one track, 0xFF where a delta is due, stops at a
// declared length) that the sound does not have. It also sits below the player's modules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace melodrix::media {

struct TempoChange {
    std::uint32_t tick = 0;
    std::uint32_t microsPerQuarter = 500000;
};

class TempoMap {
public:
    // Reads the header and every track chunk. Returns nothing when the bytes hold no "MThd"
    // header or no "MTrk" chunk at all. Anything after that is tolerated: a track whose data
    // stop early ends where they stop (truncated() then says so), running status is carried
    // across meta and system-exclusive events, a variable-length quantity has at most 4 bytes.
    static std::optional<TempoMap> fromMidi(std::span<const std::uint8_t> bytes);

    // Ticks per quarter note, always > 0. A time-code division (frames × ticks per frame per
    // second) is turned into the equivalent ticks per quarter at the default tempo.
    int division() const { return m_division; }
    // Tick of the last event of the longest track (its End of Track when it has one).
    std::uint32_t lastTick() const { return m_lastTick; }
    // Tempo changes sorted by tick; the first one is always at tick 0.
    const std::vector<TempoChange>& changes() const { return m_changes; }
    bool truncated() const { return m_truncated; }

    double secondsAtTick(double tick) const;
    // Inverse of secondsAtTick; negative seconds give 0.
    double tickAtSeconds(double seconds) const;
    // Whole sixteenth notes from the song start: tick × 4 / division, rounded down; at most the
    // largest 32-bit number.
    std::int32_t sixteenthOfTick(double tick) const;
    std::int32_t sixteenthAtSeconds(double seconds) const;
    double lengthSeconds() const { return secondsAtTick(m_lastTick); }

private:
    void finish();

    int m_division = 96;
    std::uint32_t m_lastTick = 0;
    bool m_truncated = false;
    std::vector<TempoChange> m_changes;
    std::vector<double> m_secondsAtChange;  // start time of each entry of m_changes
};

}  // namespace melodrix::media
