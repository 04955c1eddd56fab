/*
 * Decides from the file name whether a path can be a song at all, loads it, and returns nothing
 * for audio that stands alone. For the other kinds it builds a one-line note and picks the path to
 * open. A loose file is opened where it lies, but a zip's audio exists only in memory after
 * loading, so it goes into a fresh folder that the caller learns of through temporaryFolder and
 * has to remove.
 */
#include "tools/kantiqo-inspect/play_song.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>

#include "platform/base/file_error.h"
#include "player/songs/lrc_reader.h"
#include "player/songs/song_pairing.h"

namespace melodrix::inspect {

namespace {

// Keeps the dot and lowers ASCII letters only: "Song.MP3" gives ".mp3", and a name without a dot
// gives an empty string.
std::string extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

}  // namespace

std::optional<PlayedSong> resolvePlayedSong(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (!songs::isZipName(name) && !songs::isAudioName(name)) return std::nullopt;
    songs::SongFiles song = songs::loadSong(file);
    if (song.kind == songs::SongKind::kAudio) return std::nullopt;
    PlayedSong played;
    played.audio = file;
    played.note = "# " + std::string(songs::songKindName(song.kind)) + ": audio " + song.audioName;
    if (song.kind == songs::SongKind::kMp3g) {
        // Integer division counts whole packets of 24 bytes: 7200 bytes are 300 packets, one
        // second of graphics.
        played.note += ", graphics " + song.graphicsName + " (" +
                       std::to_string(song.graphics.size() / 24) + " packets, 300 a second)";
    } else {
        const auto words = songs::readLrc(song.lyrics);
        played.note +=
            ", words " + song.lyricsName + " (" + std::to_string(words.lines.size()) + " lines)";
    }
    if (songs::isZipName(name)) {
        // The member is never written under its own name: a fixed one with its audio extension.
        std::string folder =
            (std::filesystem::temp_directory_path() / "kantiqo-play.XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so folder holds the real name only after this
        // call.
        if (mkdtemp(folder.data()) == nullptr) throw FileError(folder, "cannot make the folder");
        played.temporaryFolder = folder;
        played.audio = played.temporaryFolder / ("song" + extensionOf(song.audioName));
        std::ofstream out(played.audio, std::ios::binary);
        out.write(reinterpret_cast<const char*>(song.audio.data()),
                  static_cast<std::streamsize>(song.audio.size()));
        if (!out) throw FileError(played.audio, "cannot be written");
    }
    return played;
}

}  // namespace melodrix::inspect
