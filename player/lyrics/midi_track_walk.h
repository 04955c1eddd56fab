// Standard MIDI File reading shared by the three lyric readers: the header check, the chunk
// layout and the one event-by-event track walk. The readers differ only in the TrackWalkRules
// they pass; the walk reports program changes and Text events to the reader's listener.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace melodrix::lyrics {

using Bytes = std::span<const std::uint8_t>;

// How many bytes a meta event of one type consumes after its type byte. "Length byte" is the
// single byte after the type; a variable-length length is a variable-length quantity there.
enum class MetaSkip : std::uint8_t {
    kVarLength,             // variable-length length, then that many bytes
    kLengthByte,            // the length byte only
    kLengthByteThen1,       // the length byte and 1 byte
    kLengthByteThen3,       // the length byte and 3 bytes
    kLengthByteThen4,       // the length byte and 4 bytes
    kLengthByteThenAsMany,  // the length byte and as many bytes as it says
    kTwoUnlessLengthZero,   // the length byte; then 2 bytes unless it is 0
    kTwoIfLengthTwo,        // the length byte; then 2 bytes if it is 2
    kOneIfLengthOne,        // the length byte; then 1 byte if it is 1
};

enum class Reader { kMarkerReader, kLyricExtractor, kPreview };

struct TrackWalkRules {
    // 0xFF where a delta time is expected starts a meta event without delta time; an End of
    // Track read that way does not end the walk.
    bool ffWithoutDelta = false;
    // 0x00 where a status byte is expected is skipped and another delta time follows.
    bool zeroStatusSkipped = false;
    // End of Track ends the walk; otherwise it does so only when the whole file is shorter than
    // the declared track length.
    bool endOfTrackEndsWalk = true;
    // A delta time of more than four bytes: its first four bytes count as 0 (else the walk ends).
    bool longDeltaCountsZero = false;
    std::array<MetaSkip, 256> meta{};

    static TrackWalkRules forReader(Reader reader);
};

struct MidiHeader {
    int format = 0;
    unsigned tracks = 0;
    int division = 0;              // ticks per quarter note, above 0
    double ticksPerSixteenth = 0;  // division × 0.25
};

// The 14-byte header: "MThd", length 6, then format, track count and division, which must be
// above 0. Returns nothing when any check fails, including the reader's format/track demand.
std::optional<MidiHeader> checkMidiHeader(Bytes file, Reader reader);

struct TrackChunk {
    std::size_t dataStart = 0;  // offset of the track data
    std::uint64_t length = 0;   // declared length of the track data (unsigned)
};

constexpr std::size_t kFirstTrackOffset = 14;

// The "MTrk" chunk header at `offset`; nothing when it is missing or cut off.
std::optional<TrackChunk> trackChunkAt(Bytes file, std::size_t offset);
// The third track chunk, reached by skipping the first two by their declared lengths.
std::optional<TrackChunk> thirdTrackChunk(Bytes file);

struct TextEvent {
    std::size_t start = 0;     // offset of the first text byte; may lie past the end of the file
    std::uint64_t length = 0;  // declared length, unchecked
    double time = 0;           // running time, sixteenth notes
};

struct TrackWalkEnd {
    std::size_t position = 0;  // where the walk stopped (the next chunk may follow here)
    double time = 0;           // running time at the end, sixteenth notes
};

namespace detail {

// Reads a variable-length quantity of at most four bytes at `pos`. Returns false when the data
// ends inside it; `tooLong` is set when four bytes all carry a continuation bit (pos then lies
// behind them).
inline bool readVarLength(Bytes file, std::size_t& pos, std::uint32_t& value, bool& tooLong) {
    value = 0;
    tooLong = false;
    for (int n = 1; n <= 4; ++n) {
        if (pos >= file.size()) return false;
        const std::uint8_t b = file[pos++];
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80u)) return true;
    }
    tooLong = true;
    return true;
}

// Moves `pos` over `count` bytes; false when they are not all there.
inline bool skip(Bytes file, std::size_t& pos, std::uint64_t count) {
    if (pos > file.size() || count > file.size() - pos) return false;
    pos += static_cast<std::size_t>(count);
    return true;
}

}  // namespace detail

// Walks one track from `chunk.dataStart` while the position lies before the end of its declared
// data, adding every delta time / ticksPerSixteenth to a running time that starts at 0.
// The listener gets `programChange(status, program, time)` for every 0xCn event and
// `text(const TextEvent&)` for every Text meta event (type 0x01) before its bytes are passed;
// a listener with `bool full()` ends the walk there once it says it has enough.
// Reading past the end of `file` or a variable-length quantity of more than four bytes ends the
// walk; what was reported stays reported.
template <class Listener>
TrackWalkEnd walkTrack(Bytes file, const TrackChunk& chunk, double ticksPerSixteenth,
                       const TrackWalkRules& rules, Listener& listener) {
    using detail::readVarLength;
    using detail::skip;
    const std::size_t size = file.size();
    const std::uint64_t end = chunk.dataStart + chunk.length;
    std::size_t pos = chunk.dataStart;
    double time = 0;
    std::uint8_t status = 0;  // none at the start of each track
    std::uint32_t value = 0;
    bool tooLong = false;

    while (pos < end) {
        bool metaWithoutDelta = false;
        if (rules.ffWithoutDelta && pos < size && file[pos] == 0xFF) {
            ++pos;
            status = 0xFF;
            metaWithoutDelta = true;
        } else {
            if (!readVarLength(file, pos, value, tooLong)) return {size, time};
            if (tooLong) {
                if (!rules.longDeltaCountsZero) return {pos, time};
                value = 0;
            }
            time += value / ticksPerSixteenth;
            if (pos >= size) return {pos, time};
            const std::uint8_t b = file[pos];
            if (b == 0 && rules.zeroStatusSkipped) {
                ++pos;
                continue;
            }
            if (b & 0x80u) {
                status = b;
                ++pos;
            }
        }

        switch (status >> 4) {
            case 0x8:
            case 0x9:
            case 0xA:
            case 0xB:
            case 0xE:
                if (!skip(file, pos, 2)) return {size, time};
                break;
            case 0xC:
            case 0xD:
                if (pos >= size) return {size, time};
                if ((status >> 4) == 0xC) listener.programChange(status, file[pos], time);
                ++pos;
                break;
            case 0xF:
                if (status == 0xF0 || status == 0xF7) {
                    if (!readVarLength(file, pos, value, tooLong)) return {size, time};
                    if (tooLong) return {pos, time};
                    if (!skip(file, pos, value)) return {size, time};
                } else if (status == 0xFF) {
                    if (pos >= size) return {size, time};
                    const std::uint8_t type = file[pos++];
                    std::uint64_t count = 0;
                    const MetaSkip how = rules.meta[type];
                    if (how == MetaSkip::kVarLength) {
                        if (!readVarLength(file, pos, value, tooLong)) return {size, time};
                        if (tooLong) return {pos, time};
                        if (type == 0x01) {
                            listener.text(TextEvent{pos, value, time});
                            if constexpr (requires { listener.full(); }) {
                                if (listener.full()) return {pos, time};
                            }
                        }
                        count = value;
                    } else {
                        if (pos >= size) return {size, time};
                        const std::uint8_t length = file[pos++];
                        switch (how) {
                            case MetaSkip::kLengthByteThen1:
                                count = 1;
                                break;
                            case MetaSkip::kLengthByteThen3:
                                count = 3;
                                break;
                            case MetaSkip::kLengthByteThen4:
                                count = 4;
                                break;
                            case MetaSkip::kLengthByteThenAsMany:
                                count = length;
                                break;
                            case MetaSkip::kTwoUnlessLengthZero:
                                count = length != 0 ? 2 : 0;
                                break;
                            case MetaSkip::kTwoIfLengthTwo:
                                count = length == 2 ? 2 : 0;
                                break;
                            case MetaSkip::kOneIfLengthOne:
                                count = length == 1 ? 1 : 0;
                                break;
                            default:
                                break;
                        }
                    }
                    if (!skip(file, pos, count)) return {size, time};
                    if (type == 0x2F && !metaWithoutDelta &&
                        (rules.endOfTrackEndsWalk || size < chunk.length)) {
                        return {pos, time};
                    }
                }
                break;
            default:
                break;  // 0xF1..0xFE and no status at all consume no data byte
        }
    }
    return {pos, time};
}

}  // namespace melodrix::lyrics
