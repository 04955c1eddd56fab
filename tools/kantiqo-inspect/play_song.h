// What "play" hands the media device for a song of several files: the audio of an MP3+G or LRC
// song (a zip's audio member written to a temporary file under a fixed name), with a note of the
// picture or words that go with it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace melodrix::inspect {

struct PlayedSong {
    std::filesystem::path audio;            // what the device opens
    std::string note;                       // "# ..." lines saying what the song is made of
    std::filesystem::path temporaryFolder;  // to remove afterwards; empty when none was made
};

// Nothing for a file that is played as it is (MIDI, audio alone, anything the device decides on).
// Throws FileError for a zip that is refused.
std::optional<PlayedSong> resolvePlayedSong(const std::filesystem::path& file);

}  // namespace melodrix::inspect
