#include "player/disc/disc_song_start.h"

namespace melodrix::disc {

PreparedDiscSong prepareDiscSong(const DiscImage& image, const SongRecord& song,
                                 const std::filesystem::path& folder,
                                 const settings::TranslationTable& table) {
    PreparedDiscSong prepared;
    prepared.work = extractSong(image, song, folder);
    // Read back from the work files, as the player does: they are what plays.
    prepared.lyrics = lyrics::loadDiscSongLyrics(prepared.work.files.midi, prepared.work.files.code,
                                                 prepared.work.files.lyric, table);
    return prepared;
}

}  // namespace melodrix::disc
