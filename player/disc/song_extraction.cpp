/*
 * Turns one song record into work files on disk. extractSong reads the parts from the image into
 * memory and unescapes the lyric, then deletes the old work files, corrects the MIDI track length
 * in memory and writes the new files. Once the deleting starts, nothing more is needed from the
 * image.
 */
#include "player/disc/song_extraction.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/base/file_error.h"
#include "player/disc/lyric_escape.h"

namespace melodrix::disc {
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kHeaderBytes = 22;           // header chunk (14) + track chunk header (8)
constexpr std::int64_t kMaxTrackLength = 0xFFFFFF;  // the repair writes three bytes

void writeWorkFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw FileError(path, std::string("cannot create: ") + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at that point is still caught by the
    // test below.
    out.close();
    if (!out) throw FileError(path, "write failed");
}

}  // namespace

WorkFiles WorkFiles::in(const fs::path& folder) {
    return {folder / kMidiWorkFileName, folder / kCodeWorkFileName, folder / kLyricWorkFileName};
}

bool repairTrackLength(std::span<std::uint8_t> midi, std::int32_t midiLength) {
    if (midiLength < kHeaderBytes || midiLength - kHeaderBytes > kMaxTrackLength) return false;
    // The code below reads and writes bytes up to index 21.
    if (midi.size() < static_cast<std::size_t>(kHeaderBytes)) return false;
    if (midi[8] * 256 + midi[9] != 0) return false;  // only format 0 files
    const auto stored = static_cast<std::uint32_t>(midi[18]) << 24 |
                        static_cast<std::uint32_t>(midi[19]) << 16 |
                        static_cast<std::uint32_t>(midi[20]) << 8 | midi[21];
    // A `midiLength` of 1000 gives 978, or 0x3D2, stored as the bytes 00 00 03 D2.
    const auto wanted = static_cast<std::uint32_t>(midiLength - kHeaderBytes);
    if (stored == wanted) return false;
    // The check against kMaxTrackLength ensures that the top byte is 0.
    midi[18] = 0;
    midi[19] = static_cast<std::uint8_t>(wanted >> 16);
    midi[20] = static_cast<std::uint8_t>((wanted >> 8) & 0xFF);
    midi[21] = static_cast<std::uint8_t>(wanted & 0xFF);
    return true;
}

ExtractedSong extractSong(const DiscImage& image, const SongRecord& song, const fs::path& folder) {
    // All three ranges are read and checked before the old work files are touched.
    auto midi = image.readPart("MIDI", song.midiStart, song.midiLength, true);
    // With a length of 0 or less, the image is not asked for a code part.
    const bool hasCode = song.codeLength > 0;
    const auto code = hasCode ? image.readPart("code", song.codeStart, song.codeLength, false)
                              : std::vector<std::uint8_t>{};
    const auto lyric =
        unescapeLyric(image.readPart("lyric", song.lyricStart, song.lyricLength, true));

    ExtractedSong result;
    result.files = WorkFiles::in(folder);
    result.hasCode = hasCode;
    // The code file goes even when this song has none; otherwise an earlier song's code could
    // remain beside the new parts.
    for (const auto* path : {&result.files.midi, &result.files.code, &result.files.lyric}) {
        std::error_code ignored;  // a work file that cannot be deleted is overwritten as it is
        fs::remove(*path, ignored);
    }
    result.trackLengthRepaired = repairTrackLength(midi, song.midiLength);
    writeWorkFile(result.files.midi, midi);
    if (hasCode) writeWorkFile(result.files.code, code);
    writeWorkFile(result.files.lyric, lyric);
    return result;
}

}  // namespace melodrix::disc
