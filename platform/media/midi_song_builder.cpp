/*
 * Turns musical calls into the bytes of a one-track MIDI file. Each adding call stores an already
 * encoded message with its absolute tick, so calls may come in any tick order. bytes() sorts a
 * copy of the stored events, replaces absolute ticks with the distance from the previous event and
 * puts the headers in front. The builder itself stays unchanged, so more events can be added and
 * bytes() called again.
 */
#include "platform/media/midi_song_builder.h"

#include <algorithm>
#include <cmath>

namespace melodrix::media {

namespace {

// Splits off seven bits at a time, lowest first, then writes the groups in reverse with the high
// bit set on all but the last: 480 becomes 0x83 0x60. Zero still gives one byte.
void appendQuantity(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7Fu);
        value >>= 7;
    } while (value != 0 && count < 4);
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(groups[i] | (i > 0 ? 0x80u : 0u)));
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
}

// A data byte with its high bit set would be read as a status byte, hence the clamp.
std::uint8_t low7(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 127)); }
std::uint8_t chan(int channel) { return static_cast<std::uint8_t>(channel & 0x0F); }

}  // namespace

MidiSongBuilder& MidiSongBuilder::tempo(std::uint32_t tick, double beatsPerMinute)
{
    // Microseconds per quarter note: 120 beats give 500000, written as 07 A1 20.
    const auto micros = static_cast<std::uint32_t>(std::lround(60e6 / beatsPerMinute));
    std::vector<std::uint8_t> data{0xFF, 0x51, 0x03};
    appendBigEndian(data, micros, 3);
    m_events.push_back({tick, 0, std::move(data)});
    return *this;
}

MidiSongBuilder& MidiSongBuilder::note(std::uint32_t tick, std::uint32_t length, int key,
                                       int channel, int velocity)
{
    m_events.push_back(
        {tick, 2, {static_cast<std::uint8_t>(0x90u | chan(channel)), low7(key), low7(velocity)}});
    m_events.push_back(
        {tick + length, 1, {static_cast<std::uint8_t>(0x80u | chan(channel)), low7(key), 0}});
    return *this;
}

MidiSongBuilder& MidiSongBuilder::program(std::uint32_t tick, int program, int channel)
{
    m_events.push_back(
        {tick, 0, {static_cast<std::uint8_t>(0xC0u | chan(channel)), low7(program)}});
    return *this;
}

MidiSongBuilder& MidiSongBuilder::text(std::uint32_t tick, const std::string& text)
{
    std::vector<std::uint8_t> data{0xFF, 0x01};
    // The length counts bytes, not characters.
    appendQuantity(data, static_cast<std::uint32_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    m_events.push_back({tick, 0, std::move(data)});
    return *this;
}

MidiSongBuilder& MidiSongBuilder::endAt(std::uint32_t tick)
{
    m_endTick = tick;
    return *this;
}

std::vector<std::uint8_t> MidiSongBuilder::bytes() const
{
    auto events = m_events;
    // At equal ticks, order puts a key's release before its next start; the stable sort keeps call
    // order among the rest.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<std::uint8_t> track;
    std::uint32_t now = 0;
    for (const auto& event : events) {
        appendQuantity(track, event.tick - now);
        now = event.tick;
        track.insert(track.end(), event.data.begin(), event.data.end());
    }
    // An end tick at or before the last event adds no time.
    appendQuantity(track, m_endTick > now ? m_endTick - now : 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd'};
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, 0, 2);
    appendBigEndian(file, 1, 2);
    appendBigEndian(file, static_cast<std::uint32_t>(m_division), 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    appendBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace melodrix::media
