/*
 * Converts a song record between its 256-byte form and its fields. Reading and writing use the
 * same fixed offsets, so a change to one must be matched in the other.
 */
#include "player/disc/song_record.h"

#include <algorithm>

#include "player/settings/record_file.h"

namespace melodrix::disc {
using namespace melodrix::settings;

namespace {

// A text field with leading and trailing spaces removed, without an intermediate copy (the
// index of a full disc has 32,766 records).
std::string trimmedField(std::span<const std::uint8_t> rec, std::size_t offset, std::size_t width) {
    // Without this check the unsigned subtraction below would wrap for a buffer that ends before
    // the field.
    if (offset >= rec.size()) return {};
    const char* begin = reinterpret_cast<const char*>(rec.data() + offset);
    // A 100-byte buffer leaves 20 bytes for the field at 80, not 74.
    const char* end = begin + std::min(width, rec.size() - offset);
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    // A field of spaces alone gives an empty string; spaces between words stay.
    return std::string(begin, end);
}

}  // namespace

SongRecord SongRecord::fromBytes(std::span<const std::uint8_t> bytes) {
    SongRecord r;
    r.number = readInt32(bytes, 0);
    r.title = trimmedField(bytes, 4, kTitleWidth);
    r.wordsBy = trimmedField(bytes, 80, kWordsByWidth);
    r.musicBy = trimmedField(bytes, 154, kMusicByWidth);
    r.spare = readInt32(bytes, 228);
    r.midiStart = readInt32(bytes, 232);
    r.codeStart = readInt32(bytes, 236);
    r.lyricStart = readInt32(bytes, 240);
    r.midiLength = readInt32(bytes, 244);
    r.codeLength = readInt32(bytes, 248);
    r.lyricLength = readInt32(bytes, 252);
    return r;
}

std::array<std::uint8_t, kSongRecordSize> SongRecord::toBytes() const {
    std::array<std::uint8_t, kSongRecordSize> b{};
    writeInt32(b, 0, number);
    // Each text ends where the next field starts: 4 + 76 = 80, 80 + 74 = 154, 154 + 74 = 228.
    writeText(b, 4, kTitleWidth, title);
    writeText(b, 80, kWordsByWidth, wordsBy);
    writeText(b, 154, kMusicByWidth, musicBy);
    writeInt32(b, 228, spare);
    writeInt32(b, 232, midiStart);
    writeInt32(b, 236, codeStart);
    writeInt32(b, 240, lyricStart);
    writeInt32(b, 244, midiLength);
    writeInt32(b, 248, codeLength);
    writeInt32(b, 252, lyricLength);
    return b;
}

}  // namespace melodrix::disc
