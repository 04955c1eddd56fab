// Which files make a song: a MIDI file alone; an audio file alone, with a .cdg picture stream
// (MP3+G) or with .lrc words beside it under the same base name; or a zip holding a .cdg and an
// audio file. The rules work on names only, so they are tested without files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace melodrix::songs {

enum class SongKind { kMidi, kAudio, kMp3g, kLrc };

// "midi", "audio", "mp3+g" or "lrc".
std::string_view songKindName(SongKind kind);

bool isAudioName(std::string_view name);  // .mp3 .wav .ogg .opus .flac .m4a, any letter case
bool isMidiName(std::string_view name);   // .mid .kar, any letter case
bool isZipName(std::string_view name);
// The name without its folder and last extension ("Song" of "a/Song.Mp3"), as companions are
// matched (in any letter case).
std::string_view songBaseName(std::string_view name);

// The names of the files beside a song: the song's own and its companions'.
struct SidePairing {
    SongKind kind = SongKind::kAudio;
    std::string graphics;  // the .cdg's name, when MP3+G
    std::string lyrics;    // the .lrc's name, when LRC
};

// The pairing of the file `name` (an audio or MIDI name) with the names in its folder
// `folder` (any order; the first match in sorted order wins when letter cases differ). Nothing
// for a name that is neither audio nor MIDI.
std::optional<SidePairing> pairBeside(std::string_view name, std::span<const std::string> folder);

// The members of a zip (names in archive order) that make its MP3+G song: the first .cdg that
// has an audio member of the same base name (any folder, any letter case) with that audio
// member; else the first .cdg and the first audio member. Nothing without both.
struct ZipPairing {
    std::size_t graphics = 0;  // index into the names
    std::size_t audio = 0;
};
std::optional<ZipPairing> pairZipMembers(std::span<const std::string> names);

// A song found on disk, with the bytes of its parts read. Members of a zip are read into memory.
struct SongFiles {
    SongKind kind = SongKind::kAudio;
    std::string audioName;  // file name or zip member name
    std::string graphicsName;
    std::string lyricsName;
    std::vector<std::uint8_t> audio;
    std::vector<std::uint8_t> graphics;
    std::vector<std::uint8_t> lyrics;
};

// Reads the song at `path`. Throws FileError naming the file when it is of no known kind, or a
// zip without the pair, with an encrypted member or with members that would expand beyond 1 GB.
SongFiles loadSong(const std::filesystem::path& path);

}  // namespace melodrix::songs
