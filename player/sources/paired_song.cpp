/*
 * Recognises songs made of audio plus a picture stream or timed words, and prepares them for
 * playback. Telling the kind uses only names: the file's own and, for audio, those in its folder.
 * Preparing loads the contents, derives the identity, writes the audio to the working copy and
 * builds the word tables for an LRC song; toStart then hands out pointers into that prepared song.
 */
#include "player/sources/paired_song.h"

#include <system_error>

#include "player/files/working_copy.h"
#include "player/settings/record_file.h"
#include "player/settings/song_choices.h"
#include "player/songs/lrc_reader.h"

namespace melodrix::sources {

namespace {

std::vector<std::string> folderNames(const std::filesystem::path& file) {
    std::vector<std::string> names;
    std::error_code ec;
    // A bare name such as "song.mp3" has an empty parent path, which cannot be listed, so the
    // current folder stands in for it.
    const auto folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // A listing error ends the loop without throwing, and the names gathered so far are returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

std::optional<songs::SongKind> kindOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (songs::isZipName(name)) return songs::SongKind::kMp3g;
    if (!songs::isAudioName(name)) return std::nullopt;
    // The folder is listed only for audio names, after the zip check. Audio that pairs with
    // nothing counts as no paired song, so callers never get kAudio.
    const auto pairing = songs::pairBeside(name, folderNames(file));
    if (!pairing || pairing->kind == songs::SongKind::kAudio) return std::nullopt;
    return pairing->kind;
}

}  // namespace

bool isPairedSong(const std::filesystem::path& file) { return kindOf(file).has_value(); }

std::string_view nameLineSuffix(const std::filesystem::path& file) {
    const auto kind = kindOf(file);
    if (!kind) return {};
    return *kind == songs::SongKind::kLrc ? " (LRC)" : " (MP3+G)";
}

SongToStart PairedSong::toStart(std::string name) const {
    const bool lrc = kind == songs::SongKind::kLrc;
    return {.file = playFile,
            .name = std::move(name),
            .identity = identity,
            .events = lrc ? &words.events : nullptr,
            .rows = lrc ? &words.rows : nullptr,
            .source = Source::KaraokeFiles,
            .graphics = kind == songs::SongKind::kMp3g ? &graphics : nullptr,
            .timedInMs = true};
}

PairedSong preparePairedSong(const std::filesystem::path& source, std::string_view userDataFolder) {
    songs::SongFiles files = songs::loadSong(source);
    PairedSong song;
    song.kind = files.kind;
    // The song is named by what it sounds and shows, so a renamed or rezipped copy keeps its
    // choices.
    settings::ContentHash hash;
    // The order of the two adds is part of the identity: swapping them would change the hash of an
    // MP3+G. The words are not added, so editing an .lrc leaves the hash as it was.
    hash.add(files.audio);
    hash.add(files.graphics);
    song.identity = settings::fileSongIdentity(hash);
    song.playFile = files::workingCopyPath(userDataFolder, files.audioName);
    settings::writeFileAtomically(song.playFile, files.audio);
    // Moved only after hashing, since the move takes the bytes out of files.
    song.graphics = std::move(files.graphics);
    if (song.kind == songs::SongKind::kLrc) {
        const songs::LrcSong words = songs::readLrc(files.lyrics);
        song.words = playback::buildLrcTables(words.lines);
    }
    return song;
}

}  // namespace melodrix::sources
