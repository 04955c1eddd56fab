/*
 * Builds Standard MIDI Files in memory. The MidiTrack methods encode each event as whole bytes and
 * store it with its absolute tick, in whatever order the calls come. Sorting and the change to
 * delta times wait until chunk or writeMidiFile runs, and both end in trackChunk, which also adds
 * End of Track and the chunk length.
 */
#include "platform/midi/midi_writer.h"

#include <algorithm>
#include <cmath>

namespace melodrix::midi {

namespace {

// Writes the low `bytes` bytes, highest first: 480 in two bytes becomes 01 E0.
void appendBigEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<MidiTrack::Event> sorted(std::vector<MidiTrack::Event> events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    return events;
}

// The events must already be in tick order, because the delta is an unsigned difference and would
// wrap on a step back.
Bytes trackChunk(const std::vector<MidiTrack::Event>& events, std::uint32_t endTick) {
    Bytes data;
    std::uint32_t last = 0;
    for (const auto& e : events) {
        appendVarLength(data, e.tick - last);
        last = e.tick;
        data.insert(data.end(), e.bytes.begin(), e.bytes.end());
    }
    // An end tick before the last event gives a delta of 0, so End of Track follows that event
    // directly.
    appendVarLength(data, endTick > last ? endTick - last : 0);
    data.insert(data.end(), {0xFF, 0x2F, 0x00});
    Bytes chunk{'M', 'T', 'r', 'k'};
    appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()), 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    return chunk;
}

}  // namespace

void appendVarLength(Bytes& out, std::uint32_t value) {
    // Five groups of seven bits hold any 32-bit value.
    std::uint8_t buffer[5];
    int n = 0;
    // Groups are collected lowest first and written out in reverse: 480 gives 60, then 83, and is
    // written as 83 60.
    buffer[n++] = value & 0x7F;
    while ((value >>= 7) != 0) buffer[n++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
    while (n > 0) out.push_back(buffer[--n]);
}

void MidiTrack::add(std::uint32_t tick, Bytes bytes) {
    m_events.push_back({tick, static_cast<std::uint32_t>(m_events.size()), std::move(bytes)});
}

// The arguments are not checked: a channel outside 0 to 15 would alter the status bits, and key
// and velocity have to stay within 0 to 127 to be data bytes.
void MidiTrack::noteOn(std::uint32_t tick, int channel, int key, int velocity) {
    add(tick, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
               static_cast<std::uint8_t>(velocity)});
}

void MidiTrack::noteOff(std::uint32_t tick, int channel, int key) {
    add(tick, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
}

void MidiTrack::programChange(std::uint32_t tick, int channel, int program) {
    add(tick, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
}

void MidiTrack::meta(std::uint32_t tick, std::uint8_t type, std::string_view data) {
    Bytes b{0xFF, type};
    appendVarLength(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    add(tick, std::move(b));
}

void MidiTrack::tempo(std::uint32_t tick, double quartersPerMinute) {
    // 120 quarters a minute give 500000 microseconds, written as 07 A1 20. The field has 24 bits,
    // so the rate has to be positive and above about 3.58.
    const auto micros = static_cast<std::uint32_t>(std::lround(60'000'000.0 / quartersPerMinute));
    add(tick, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
               static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)});
}

// The denominator is given as a power of two: 6/8 is passed as 6 and 3. The last two bytes stand
// for 24 MIDI clocks a metronome click and 8 thirty-second notes a quarter.
void MidiTrack::timeSignature(std::uint32_t tick, int numerator, int denominatorPower) {
    add(tick, {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(numerator),
               static_cast<std::uint8_t>(denominatorPower), 24, 8});
}

// Sorts a copy, so m_events keeps the order of the calls.
Bytes MidiTrack::chunk() const { return trackChunk(sorted(m_events), m_endTick); }

Bytes writeMidiFile(int format, int division, const std::vector<MidiTrack>& tracks) {
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    const auto trackCount = format == 0 ? 1u : static_cast<std::uint32_t>(tracks.size());
    appendBigEndian(out, static_cast<std::uint32_t>(format), 2);
    appendBigEndian(out, trackCount, 2);
    appendBigEndian(out, static_cast<std::uint32_t>(division), 2);
    if (format == 0) {
        // Stable by tick over the tracks in order: equal ticks keep the track order.
        std::vector<MidiTrack::Event> merged;
        std::uint32_t endTick = 0;
        for (const auto& t : tracks) {
            // The merged track ends no earlier than the latest end asked for by any of its
            // sources.
            endTick = std::max(endTick, t.endTick());
            // std::merge needs both inputs sorted, and on equal ticks it takes from `merged`
            // first, which holds the earlier tracks.
            const auto s = sorted(t.events());
            std::vector<MidiTrack::Event> next;
            std::merge(merged.begin(), merged.end(), s.begin(), s.end(), std::back_inserter(next),
                       [](const auto& a, const auto& b) { return a.tick < b.tick; });
            merged = std::move(next);
        }
        const auto chunk = trackChunk(merged, endTick);
        out.insert(out.end(), chunk.begin(), chunk.end());
    } else {
        for (const auto& t : tracks) {
            const auto chunk = t.chunk();
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
    }
    return out;
}

}  // namespace melodrix::midi
