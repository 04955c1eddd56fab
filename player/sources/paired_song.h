// Songs of audio with a picture stream or words beside them: an MP3+G (an audio file with a
// .cdg of its base name, or a zip holding the pair) and an LRC song (an audio file with an
// .lrc). They play through the media device's audio path from the working copy, timed by the
// heard position in ms; the picture or the words come with them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "player/playback/lrc_tables.h"
#include "player/songs/song_pairing.h"
#include "player/sources/song_playback.h"

namespace melodrix::sources {

// True for a zip and for an audio file with a .cdg or an .lrc beside it (the folder is listed).
bool isPairedSong(const std::filesystem::path& file);

// What the file list's name line adds to a song's name: " (MP3+G)", " (LRC)", or nothing for any
// other file. A zip is told by its name (it is opened only when played).
std::string_view nameLineSuffix(const std::filesystem::path& file);

struct PairedSong {
    songs::SongKind kind = songs::SongKind::kAudio;
    std::filesystem::path playFile;      // the working copy the media device plays
    std::string identity;                // the remembered choices' name of the song
    std::vector<std::uint8_t> graphics;  // the .cdg stream, MP3+G only
    playback::LrcTables words;           // LRC only

    // The start of this song (which must outlive it) under the user's `name` for it.
    SongToStart toStart(std::string name) const;
};

// Reads the song at `source` and writes its audio to the working copy in `userDataFolder`
// (ends with the separator): "midiFile" with the audio's extension, a zip's member never under
// its own name. Throws FileError naming the file when it cannot be read or the zip is refused.
// Safe on any thread.
PairedSong preparePairedSong(const std::filesystem::path& source, std::string_view userDataFolder);

}  // namespace melodrix::sources
