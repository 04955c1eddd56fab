// Cuts a song's three parts out of the disc image into the work files of the user data
// folder: the MIDI part (its track length repaired for format 0), the code part and the lyric
// part with its escape bytes removed. Building the lyric tables is left to the caller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "player/disc/disc_image.h"
#include "player/disc/song_record.h"

namespace melodrix::disc {

inline constexpr const char* kMidiWorkFileName = "midiFile.mid";
inline constexpr const char* kCodeWorkFileName = "codeFile.cod";
inline constexpr const char* kLyricWorkFileName = "lyricFile.lyr";

struct WorkFiles {
    std::filesystem::path midi;
    std::filesystem::path code;
    std::filesystem::path lyric;

    static WorkFiles in(const std::filesystem::path& folder);
};

struct ExtractedSong {
    WorkFiles files;
    bool hasCode = false;              // codeFile.cod was written (code length above 0)
    bool trackLengthRepaired = false;  // the format-0 track length field was rewritten
};

// Writes midiFile.mid (L8 + 1 bytes), codeFile.cod (L6 bytes; none when L6 <= 0) and
// lyricFile.lyr (L7 + 1 bytes less the escape bytes) into `folder`, old work files deleted
// first. Every range is checked before anything is deleted or written: a record that places a
// part outside the image throws FileError and leaves the old work files alone. A work file that
// cannot be written throws FileError.
ExtractedSong extractSong(const DiscImage& image, const SongRecord& song,
                          const std::filesystem::path& folder);

// The track length repair of a format-0 MIDI part held in `midi`: when bytes 9-10 (1-based)
// give format 0, the big-endian field at bytes 19-22 becomes `midiLength` − 22 (byte 19 := 0)
// unless it already holds that. Skipped when `midiLength` is below 22, when `midiLength` − 22
// needs more than 24 bits, or when `midi` is shorter than 22 bytes. Returns true when changed.
bool repairTrackLength(std::span<std::uint8_t> midi, std::int32_t midiLength);

}  // namespace melodrix::disc
