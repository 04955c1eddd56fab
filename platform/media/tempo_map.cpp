/*
 * Turns the bytes of a standard MIDI file into a sorted list of tempo changes, then converts
 * between ticks, seconds and sixteenth notes with it. fromMidi checks the header and hands each
 * track chunk to walkTrack, which appends to one list shared by all tracks; finish then sorts that
 * list, makes it start at tick 0 and computes the second at which each entry begins. The
 * conversions binary-search these two parallel arrays, so they depend on finish having run.
 */
#include "platform/media/tempo_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace melodrix::media {

namespace {

// Nothing is checked here: the caller makes sure that the bytes read lie inside the span and that
// `count` is at most 4. Bytes 01 E0 give 1 << 8 | 0xE0 = 480.
std::uint32_t readBigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// A cursor over one track's bytes that refuses to step past their end.
class TrackCursor {
public:
    explicit TrackCursor(std::span<const std::uint8_t> data) : m_data(data) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    bool byte(std::uint8_t& out) {
        if (atEnd()) return false;
        out = m_data[m_pos++];
        return true;
    }
    // Variable-length quantity of at most four bytes.
    bool quantity(std::uint32_t& out) {
        // Seven bits come from each byte, and a clear high bit marks the last one: 83 60 gives 3
        // << 7 | 0x60 = 480.
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            out = (out << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) return true;
        }
        // A fourth byte with its high bit still set is refused, which keeps values at or below
        // 0x0FFFFFFF.
        return false;
    }
    bool skip(std::uint32_t count) {
        // Compares with what is left instead of adding to m_pos first, so a huge count cannot wrap
        // round.
        if (count > m_data.size() - m_pos) return false;
        m_pos += count;
        return true;
    }
    // The caller has to compare `count` with remaining() first, because a subspan past the end is
    // undefined.
    std::span<const std::uint8_t> take(std::uint32_t count) {
        auto part = m_data.subspan(m_pos, count);
        m_pos += count;
        return part;
    }
    std::size_t remaining() const { return m_data.size() - m_pos; }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

int channelDataBytes(std::uint8_t status) {
    switch (status & 0xF0u) {
        case 0xC0:
        case 0xD0:
            return 1;
        case 0xF0:
            // System common messages have no place in a file; step over what they would carry.
            if (status == 0xF2) return 2;
            return (status == 0xF1 || status == 0xF3) ? 1 : 0;
        default:
            return 2;
    }
}

// Walks one track, collecting tempo changes; returns the tick of its last complete event.
// Sets `cut` when the data end before the track's End of Track.
std::uint32_t walkTrack(std::span<const std::uint8_t> data, std::vector<TempoChange>& tempos,
                        bool& cut) {
    TrackCursor cur(data);
    std::uint32_t tick = 0;
    std::uint32_t lastComplete = 0;
    std::uint8_t running = 0;
    while (!cur.atEnd()) {
        std::uint32_t delta = 0;
        std::uint8_t status = 0;
        if (!cur.quantity(delta) || !cur.byte(status)) {
            cut = true;
            break;
        }
        // The tick advances before the event is known to be whole; lastComplete follows once its
        // bytes are all there, so a cut event does not lengthen the song.
        tick += delta;
        if (status == 0xFF) {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            if (!cur.byte(type) || !cur.quantity(length) || length > cur.remaining()) {
                cut = true;
                break;
            }
            auto body = cur.take(length);
            lastComplete = tick;
            // FF 51 03 07 A1 20 gives 0x07A120 = 500000 microseconds a quarter, which is 120 beats
            // a minute.
            if (type == 0x51 && length == 3) tempos.push_back({tick, readBigEndian(body, 0, 3)});
            // The one exit that leaves `cut` as it was; bytes after End of Track are not read.
            if (type == 0x2F) return lastComplete;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!cur.quantity(length) || !cur.skip(length)) {
                cut = true;
                break;
            }
            lastComplete = tick;
            continue;
        }
        int dataBytes = 0;
        if (status & 0x80u) {
            // Statuses from 0xF0 up must not replace the running status, since a later bare data
            // byte refers to the last channel message.
            if (status < 0xF0) running = status;
            dataBytes = channelDataBytes(status);
        } else {
            // A data byte where a status belongs: running status, the byte is the first datum.
            if (running == 0) {
                cut = true;
                break;
            }
            // One datum was already consumed as `status`: after 0x90 one more byte follows, after
            // 0xC0 none.
            dataBytes = channelDataBytes(running) - 1;
        }
        if (!cur.skip(static_cast<std::uint32_t>(dataBytes))) {
            cut = true;
            break;
        }
        lastComplete = tick;
    }
    cut = true;  // no End of Track
    return lastComplete;
}

}  // namespace

std::optional<TempoMap> TempoMap::fromMidi(std::span<const std::uint8_t> bytes) {
    // Eight bytes of chunk header and six of data are the least that the reads below need.
    if (bytes.size() < 14 || readBigEndian(bytes, 0, 4) != 0x4D546864u)  // "MThd"
        return std::nullopt;
    const std::uint32_t headerLength = readBigEndian(bytes, 4, 4);
    if (headerLength < 6 || headerLength > bytes.size() - 8) return std::nullopt;

    TempoMap map;
    const std::uint32_t division = readBigEndian(bytes, 12, 2);
    if (division & 0x8000u) {
        // The high byte is a negative frame rate. For 0xE728 it is 0xE7 = -25, with 40 ticks a
        // frame, so the result is 25 * 40 / 2 = 500.
        const int framesPerSecond = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int ticksPerFrame = static_cast<int>(division & 0xFFu);
        // At the default 120 beats a minute, one second is two quarter notes.
        map.m_division = std::max(1, framesPerSecond * ticksPerFrame / 2);
    } else {
        // Zero would become a divisor in every conversion.
        map.m_division = division == 0 ? 96 : static_cast<int>(division);
    }

    bool anyTrack = false;
    std::size_t at = 8 + headerLength;
    // `at` stays at or below the size, so the subtraction cannot wrap; a tail of fewer than 8
    // bytes is ignored.
    while (bytes.size() - at >= 8) {
        const std::uint32_t id = readBigEndian(bytes, at, 4);
        const std::uint32_t length = readBigEndian(bytes, at + 4, 4);
        at += 8;
        const std::size_t available = bytes.size() - at;
        const std::size_t usable = std::min<std::size_t>(length, available);
        if (id == 0x4D54726Bu) {  // "MTrk"
            anyTrack = true;
            bool cut = false;
            const std::uint32_t last = walkTrack(bytes.subspan(at, usable), map.m_changes, cut);
            map.m_lastTick = std::max(map.m_lastTick, last);
            if (cut && length > available) map.m_truncated = true;
        }
        if (length > available) {
            map.m_truncated = true;
            break;
        }
        at += length;
    }
    if (!anyTrack) return std::nullopt;
    map.finish();
    return map;
}

void TempoMap::finish() {
    // Stability matters for changes at the same tick: the one read last stays last, and
    // upper_bound in the conversions then picks it.
    std::stable_sort(m_changes.begin(), m_changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    for (auto& change : m_changes) {
        // tickAtSeconds divides by this value.
        if (change.microsPerQuarter == 0) change.microsPerQuarter = 1;
    }
    // Without an entry at tick 0 the stretch before the first change would have no tempo; the
    // default entry supplies 500000 microseconds a quarter.
    if (m_changes.empty() || m_changes.front().tick != 0)
        m_changes.insert(m_changes.begin(), TempoChange{});
    m_secondsAtChange.assign(m_changes.size(), 0.0);
    for (std::size_t i = 1; i < m_changes.size(); ++i) {
        // Unsigned subtraction, which relies on the sort above.
        const double ticks = m_changes[i].tick - m_changes[i - 1].tick;
        m_secondsAtChange[i] =
            m_secondsAtChange[i - 1] + ticks * m_changes[i - 1].microsPerQuarter / 1e6 / m_division;
    }
}

double TempoMap::secondsAtTick(double tick) const {
    if (tick <= 0) return 0;
    // Finds the first change after `tick` and steps back one. With 480 ticks a quarter and a
    // change to 1000000 microseconds at tick 960, which is second 1, tick 1440 gives 1 + 480 *
    // 1000000 / 1e6 / 480 = 2 seconds.
    auto it = std::upper_bound(m_changes.begin(), m_changes.end(), tick,
                               [](double t, const TempoChange& c) { return t < c.tick; });
    const std::size_t i = static_cast<std::size_t>(it - m_changes.begin()) - 1;
    return m_secondsAtChange[i] +
           (tick - m_changes[i].tick) * m_changes[i].microsPerQuarter / 1e6 / m_division;
}

double TempoMap::tickAtSeconds(double seconds) const {
    if (seconds <= 0) return 0;
    // Same search over start times, which begin at 0, so a positive time has an entry at or before
    // it.
    auto it = std::upper_bound(m_secondsAtChange.begin(), m_secondsAtChange.end(), seconds);
    const std::size_t i = static_cast<std::size_t>(it - m_secondsAtChange.begin()) - 1;
    return m_changes[i].tick +
           (seconds - m_secondsAtChange[i]) * 1e6 * m_division / m_changes[i].microsPerQuarter;
}

std::int32_t TempoMap::sixteenthOfTick(double tick) const {
    if (tick <= 0) return 0;
    // A long file at a fine division counts more sixteenths than 32 bits hold: the last one
    // stands for all later ones (nothing plays that long).
    const double sixteenths = std::floor(tick * 4.0 / m_division);
    // Written as a negation so that NaN, which fails every comparison, also returns here instead
    // of reaching the cast.
    if (!(sixteenths < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(sixteenths);
}

std::int32_t TempoMap::sixteenthAtSeconds(double seconds) const {
    return sixteenthOfTick(tickAtSeconds(seconds));
}

}  // namespace melodrix::media
