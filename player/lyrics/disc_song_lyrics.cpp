/*
 * Fills the row table first, because both timeline readers take it, then gets events from the MIDI
 * markers and falls back to the code stream when the markers are too few. The path variant turns
 * three files into bytes and hands them on.
 */
#include "player/lyrics/disc_song_lyrics.h"

#include "player/lyrics/disc_lyric_stream.h"
#include "player/lyrics/file_bytes.h"
#include "player/lyrics/marker_reader.h"

namespace melodrix::lyrics {

DiscSongLyrics buildDiscSongLyrics(Bytes midi, Bytes code, Bytes lyric,
                                   const settings::TranslationTable& table) {
    DiscSongLyrics song;
    song.longest = buildDiscLyricRows(lyric, table, song.rows);
    if (code.empty()) return song;
    song.markers = readSyllableMarkers(midi, song.rows, song.events);
    // A count of 0 or 1 sends the song to the code stream; from 2 on the marker events stand and
    // codeUsed stays false.
    if (*song.markers < 2) {
        parseCodeStream(code, song.rows, song.events);
        song.codeUsed = true;
    }
    return song;
}

DiscSongLyrics loadDiscSongLyrics(const std::filesystem::path& midiFile,
                                  const std::filesystem::path& codeFile,
                                  const std::filesystem::path& lyricFile,
                                  const settings::TranslationTable& table) {
    // Read before the MIDI file because its emptiness, also after a failed or refused read,
    // decides whether that one is opened.
    const auto code = readFileOrEmpty(codeFile);
    const auto lyric = readFileOrEmpty(lyricFile);
    // The MIDI file is only read when there is a timeline to build.
    const auto midi = code.empty() ? std::vector<std::uint8_t>() : readFileOrEmpty(midiFile);
    return buildDiscSongLyrics(midi, code, lyric, table);
}

}  // namespace melodrix::lyrics
