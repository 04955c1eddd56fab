// Feeds arbitrary bytes to the song index reader as NewList.lst: the whole-file parse, the
// record-by-record reads of the grid and the header write must agree and never fail.
#include "fuzz/fuzz_support.h"
#include "platform/base/file_error.h"
#include "player/disc/song_grid_row.h"
#include "player/disc/song_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    const std::span<const std::uint8_t> bytes(data, size);
    const auto index = disc::SongIndex::parse(bytes);
    fuzz::check(index.songs.size() * disc::kSongRecordSize <= size);
    fuzz::check(index.discFolder.size() <= disc::kDiscFolderWidth);

    // A grid row carries its song to every feature: reading it back gives the record again.
    const auto rows = disc::allSongsRows(index.songs);
    fuzz::check(rows.size() == index.songs.size());
    for (std::size_t i = 0; i < rows.size() && i < 8; ++i) {
        auto expected = index.songs[i];
        expected.spare = 0;
        fuzz::check(disc::songRecordFromRow(rows[i]) == expected);
    }

    const disc::SongIndexFile file(fuzz::scratchFile(disc::kSongIndexFileName, bytes));
    fuzz::check(file.discFolder() == index.discFolder);
    // Whether it holds a song, told from the header alone, as the whole parse finds it.
    fuzz::check(file.holdsSongs() == !index.songs.empty());
    for (int row = 0; row <= static_cast<int>(index.songs.size()) + 1 && row < 8; ++row) {
        const auto song = file.song(row);
        const bool listed = row >= 1 && static_cast<std::size_t>(row) <= index.songs.size();
        fuzz::check(song.has_value() == listed);
        if (song) fuzz::check(*song == index.songs[static_cast<std::size_t>(row - 1)]);
    }

    // Writing the disc folder keeps the count and every song.
    file.writeDiscFolder("/media/disc/");
    const auto after = file.load();
    fuzz::check(after.discFolder == "/media/disc/");
    if (size >= 4) fuzz::check(after.count == index.count);
    fuzz::check(after.songs == index.songs);
    return 0;
}
