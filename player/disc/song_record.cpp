#include "song_record.h"

#include "record_file.h"

namespace melodrix::disc {
using namespace melodrix::settings;

SongRecord SongRecord::fromBytes(std::span<const std::uint8_t> bytes) {
    SongRecord r;
    r.number = readInt32(bytes, 0);
    r.title = trim(readRawText(bytes, 4, kTitleWidth));
    r.wordsBy = trim(readRawText(bytes, 80, kWordsByWidth));
    r.musicBy = trim(readRawText(bytes, 154, kMusicByWidth));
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
