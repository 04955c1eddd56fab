/*
 * Supplies what a track walk needs before it starts: the rules of each reader, the checked header
 * and the place of a track chunk. A caller takes the tick length from checkMidiHeader, finds a
 * chunk with trackChunkAt and hands both to walkTrack together with the rules. Offsets count from
 * the start of the file, and no state is kept between calls.
 */
#include "player/lyrics/midi_track_walk.h"

#include <algorithm>

namespace melodrix::lyrics {
namespace {

// Needs four bytes at `pos`, which the callers check first. The widening to 32 bits comes before
// the shift, as a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t readBigEndian32(Bytes file, std::size_t pos) {
    return (std::uint32_t{file[pos]} << 24) | (std::uint32_t{file[pos + 1]} << 16) |
           (std::uint32_t{file[pos + 2]} << 8) | file[pos + 3];
}

// The position is compared first so that the subtraction cannot wrap around. The tag has five
// chars because of its closing zero, which is not compared.
bool hasTag(Bytes file, std::size_t pos, const char (&tag)[5]) {
    return pos <= file.size() && file.size() - pos >= 4 &&
           std::equal(tag, tag + 4, file.begin() + static_cast<std::ptrdiff_t>(pos));
}

bool acceptsLayout(Reader reader, int format, unsigned tracks) {
    switch (reader) {
        case Reader::kMarkerReader:
            return (format == 0 && tracks <= 1) || format == 1 || format == 2;
        case Reader::kLyricExtractor:
            return format == 1;
        case Reader::kPreview:
            return format == 1 && tracks > 2;
    }
    return false;
}

}  // namespace

TrackWalkRules TrackWalkRules::forReader(Reader reader) {
    TrackWalkRules rules;
    // Types the readers do not list are skipped by a variable-length length, as the standard
    // lays every meta event out, so that valid files walk correctly.
    rules.meta.fill(MetaSkip::kVarLength);
    // These four override the default for all readers. The fixed skips ignore the value of the
    // length byte: type 0x51 moves over 3 bytes even if it says 5.
    rules.meta[0x2F] = MetaSkip::kLengthByte;
    rules.meta[0x51] = MetaSkip::kLengthByteThen3;
    rules.meta[0x54] = MetaSkip::kLengthByteThenAsMany;
    rules.meta[0x58] = MetaSkip::kLengthByteThen4;
    // The readers grew apart on the rarely used types; disc files may rely on each variant.
    switch (reader) {
        case Reader::kMarkerReader:
            rules.ffWithoutDelta = true;
            // Differs from the other two readers at length 1, for instance: this rule skips 2
            // bytes, kTwoIfLengthTwo none.
            rules.meta[0x00] = MetaSkip::kTwoUnlessLengthZero;
            rules.meta[0x20] = MetaSkip::kLengthByteThen1;
            rules.meta[0x21] = MetaSkip::kLengthByteThen1;
            rules.meta[0x59] = MetaSkip::kTwoIfLengthTwo;
            break;
        case Reader::kLyricExtractor:
            rules.zeroStatusSkipped = true;
            rules.endOfTrackEndsWalk = false;
            rules.longDeltaCountsZero = true;
            rules.meta[0x00] = MetaSkip::kTwoIfLengthTwo;
            rules.meta[0x20] = MetaSkip::kLengthByteThenAsMany;
            rules.meta[0x21] = MetaSkip::kOneIfLengthOne;
            rules.meta[0x59] = MetaSkip::kLengthByteThenAsMany;
            break;
        case Reader::kPreview:
            rules.ffWithoutDelta = true;
            rules.endOfTrackEndsWalk = false;
            rules.meta[0x00] = MetaSkip::kTwoIfLengthTwo;
            rules.meta[0x20] = MetaSkip::kLengthByteThen1;
            rules.meta[0x21] = MetaSkip::kLengthByteThen1;
            rules.meta[0x59] = MetaSkip::kLengthByteThenAsMany;
            break;
    }
    return rules;
}

std::optional<MidiHeader> checkMidiHeader(Bytes file, Reader reader) {
    // The size check comes first, as the fields below are read up to byte 13 without another one.
    // A header length other than 6 would move the first track away from kFirstTrackOffset.
    if (file.size() < kFirstTrackOffset || !hasTag(file, 0, "MThd") ||
        readBigEndian32(file, 4) != 6) {
        return std::nullopt;
    }
    MidiHeader header;
    header.format = (file[8] << 8) | file[9];
    header.tracks = static_cast<unsigned>((file[10] << 8) | file[11]);
    if (!acceptsLayout(reader, header.format, header.tracks)) return std::nullopt;
    // The signed 16-bit cast turns a set top bit into a negative number: 0xFFFC becomes -4.
    header.division = static_cast<std::int16_t>((file[12] << 8) | file[13]);
    // Time-code divisions (top bit set) and 0 would give no usable tick length.
    if (header.division <= 0) return std::nullopt;
    // Kept as a fraction, since the division need not be a multiple of 4: 480 gives 120, 6 gives
    // 1.5.
    header.ticksPerSixteenth = header.division * 0.25;
    return header;
}

std::optional<TrackChunk> trackChunkAt(Bytes file, std::size_t offset) {
    // hasTag has proved that `offset` lies within the file, so the subtraction holds. The 8 bytes
    // are the tag and the length.
    if (!hasTag(file, offset, "MTrk") || file.size() - offset < 8) return std::nullopt;
    // The declared length is passed on unchecked and may reach past the end of the file.
    return TrackChunk{offset + 8, readBigEndian32(file, offset + 4)};
}

std::optional<TrackChunk> thirdTrackChunk(Bytes file) {
    std::size_t offset = kFirstTrackOffset;
    for (int skipped = 0; skipped < 2; ++skipped) {
        const auto chunk = trackChunkAt(file, offset);
        if (!chunk) return std::nullopt;
        // Goes by declared lengths alone, where readSyllableMarkers goes on from the point its
        // walk reached. A chunk that claims more than the file holds therefore ends the search.
        const std::uint64_t next = chunk->dataStart + chunk->length;
        if (next > file.size()) return std::nullopt;
        offset = static_cast<std::size_t>(next);
    }
    return trackChunkAt(file, offset);
}

}  // namespace melodrix::lyrics
