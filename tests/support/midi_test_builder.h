// Small Standard MIDI Files for the lyric tests, assembled byte by byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace melodrix::lyrics::test {

using ByteVector = std::vector<std::uint8_t>;

// Builds Standard MIDI File bytes from small pieces, each returned as its own byte vector. Event
// bytes are joined with `cat` into track data, `track` wraps that data in a chunk, and
// `karaokeFile` puts a header in front of its chunks. Declared values are not checked against the
// content, so a test can also assemble a file that contradicts itself.
inline ByteVector cat(std::initializer_list<ByteVector> parts) {
    ByteVector out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Built from the low end: the last byte has its top bit clear, and each higher group of seven bits
// goes in front with the top bit set. 200 gives 0x48, then 200 >> 7 = 1 puts 0x81 before it. Zero
// still gives one byte.
inline ByteVector vlq(std::uint32_t value) {
    ByteVector out{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

inline ByteVector header(int format, int tracks, int division) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            static_cast<std::uint8_t>(format >> 8),
            static_cast<std::uint8_t>(format),
            static_cast<std::uint8_t>(tracks >> 8),
            static_cast<std::uint8_t>(tracks),
            static_cast<std::uint8_t>(division >> 8),
            static_cast<std::uint8_t>(division)};
}

// A track chunk whose declared length is the data's own length unless given.
inline ByteVector track(const ByteVector& data, std::int64_t declared = -1) {
    // A `declared` of zero or more goes into the length field as it is while the data stays whole,
    // so the two can disagree.
    const auto n = static_cast<std::uint32_t>(declared < 0 ? data.size() : declared);
    ByteVector out{'M',
                   'T',
                   'r',
                   'k',
                   static_cast<std::uint8_t>(n >> 24),
                   static_cast<std::uint8_t>(n >> 16),
                   static_cast<std::uint8_t>(n >> 8),
                   static_cast<std::uint8_t>(n)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline ByteVector text(std::uint32_t delta, const std::string& s, std::uint8_t type = 0x01) {
    ByteVector out = cat({vlq(delta), {0xFF, type}, vlq(static_cast<std::uint32_t>(s.size()))});
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

inline ByteVector endOfTrack(std::uint32_t delta = 0) { return cat({vlq(delta), {0xFF, 0x2F, 0}}); }

// A karaoke file: format 1, two empty tracks, then `third` as the third track's data.
inline ByteVector karaokeFile(const ByteVector& third, int division = 4, int tracks = 3) {
    // `tracks` changes only the count in the header; three chunks follow whatever it says.
    return cat(
        {header(1, tracks, division), track(endOfTrack()), track(endOfTrack()), track(third)});
}

}  // namespace melodrix::lyrics::test
