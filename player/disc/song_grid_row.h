// The 15 text columns of one song grid row, which carry a song to every disc feature: the
// all-songs view fills them from the index, the play-list view from an entry.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "player/disc/play_list_file.h"
#include "player/disc/song_record.h"

namespace melodrix::disc {

enum GridColumn : std::size_t {
    kPositionColumn = 0,   // position in the list, 1 to n
    kTitleLineColumn = 1,  // "title words-by music-by"
    kSongNumberColumn = 2,
    kCodeStartColumn = 3,
    kLyricStartColumn = 4,
    kMidiStartColumn = 5,
    kCodeLengthColumn = 6,
    kLyricLengthColumn = 7,
    kMidiLengthColumn = 8,
    kListNameColumn = 9,     // play-list view only: the 36 stored bytes
    kEntryFlagColumn = 10,   // play-list view only
    kEntryStampColumn = 11,  // play-list view only: the 26 stored bytes
    kTitleColumn = 12,
    kWordsByColumn = 13,
    kMusicByColumn = 14,
    kGridColumnCount = 15,
};

// Cell texts in cp1251; numbers as plain decimal text.
using GridRow = std::array<std::string, kGridColumnCount>;

// Row `position` (1-based) of the all-songs view. Its title line is trimmed once more, so a
// song without authors shows no trailing spaces.
GridRow allSongsRow(int position, const SongRecord& song);

// Row `position` of a play-list view; its title line keeps the joining spaces.
GridRow playListRow(int position, const PlayListEntry& entry);

// All rows of the all-songs view, in file order. The second form takes the songs' texts over
// instead of copying them (a full index has 32,766 songs).
std::vector<GridRow> allSongsRows(const std::vector<SongRecord>& songs);
std::vector<GridRow> allSongsRows(std::vector<SongRecord>&& songs);

// All rows of a play-list view, in slot order.
std::vector<GridRow> playListRows(const std::vector<PlayListEntry>& entries);

// The song record a row stands for (columns 2 to 8 as 32-bit numbers, 12 to 14 as texts;
// spare 0), as a play-list append builds it.
SongRecord songRecordFromRow(const GridRow& row);

}  // namespace melodrix::disc
