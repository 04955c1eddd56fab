/*
 * Turns song records and play-list entries into rows of text cells, and a row back into a song
 * record. Both views share fillSongColumns and differ in the title line and the three play-list
 * cells, which stay empty in the all-songs view. Numbers pass through the cells as decimal text,
 * and cellNumber reads them back. Positions count from 1 in the order of the input.
 */
#include "player/disc/song_grid_row.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "player/settings/record_file.h"

namespace melodrix::disc {
using settings::trim;

namespace {

// Both joining spaces are added even for empty authors, so a title alone ends in two spaces. The
// all-songs rows trim them, the play-list rows keep them.
std::string titleLine(const SongRecord& song) {
    std::string line;
    line.reserve(song.title.size() + song.wordsBy.size() + song.musicBy.size() + 2);
    line += song.title;
    line += ' ';
    line += song.wordsBy;
    line += ' ';
    line += song.musicBy;
    return line;
}

// Kept apart from the texts so that the moving allSongsRows can fill the numbers without copying a
// string.
void fillNumberColumns(GridRow& row, int position, const SongRecord& song) {
    row[kPositionColumn] = std::to_string(position);
    row[kSongNumberColumn] = std::to_string(song.number);
    row[kCodeStartColumn] = std::to_string(song.codeStart);
    row[kLyricStartColumn] = std::to_string(song.lyricStart);
    row[kMidiStartColumn] = std::to_string(song.midiStart);
    row[kCodeLengthColumn] = std::to_string(song.codeLength);
    row[kLyricLengthColumn] = std::to_string(song.lyricLength);
    row[kMidiLengthColumn] = std::to_string(song.midiLength);
}

void fillSongColumns(GridRow& row, int position, const SongRecord& song) {
    fillNumberColumns(row, position, song);
    row[kTitleColumn] = song.title;
    row[kWordsByColumn] = song.wordsBy;
    row[kMusicByColumn] = song.musicBy;
}

// A cell's text as a 32-bit number: leading blanks skipped, digits up to the first other
// character, 0 when there are none; values beyond 32 bits are clamped.
std::int32_t cellNumber(const std::string& text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return 0;
    // Stays 0 when from_chars finds no digits, as it then leaves the value untouched. The 64 bits
    // give the clamp something to work on: "3000000000" becomes 2147483647, and "-7" stays -7.
    std::int64_t value = 0;
    std::from_chars(text.data() + begin, text.data() + text.size(), value);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

GridRow allSongsRow(int position, const SongRecord& song) {
    GridRow row;
    fillSongColumns(row, position, song);
    row[kTitleLineColumn] = trim(titleLine(song));
    return row;
}

GridRow playListRow(int position, const PlayListEntry& entry) {
    GridRow row;
    fillSongColumns(row, position, entry.song);
    row[kTitleLineColumn] = titleLine(entry.song);
    row[kListNameColumn] = entry.listName;
    row[kEntryFlagColumn] = std::to_string(entry.entryFlag);
    row[kEntryStampColumn] = entry.stamp;
    return row;
}

std::vector<GridRow> allSongsRows(const std::vector<SongRecord>& songs) {
    std::vector<GridRow> rows;
    rows.reserve(songs.size());
    int position = 0;
    for (const auto& song : songs) rows.push_back(allSongsRow(++position, song));
    return rows;
}

std::vector<GridRow> allSongsRows(std::vector<SongRecord>&& songs) {
    std::vector<GridRow> rows(songs.size());
    for (std::size_t i = 0; i < songs.size(); ++i) {
        auto& row = rows[i];
        auto& song = songs[i];
        fillNumberColumns(row, static_cast<int>(i + 1), song);
        // Has to come before the moves below, which take away the texts it joins.
        row[kTitleLineColumn] = trim(titleLine(song));
        row[kTitleColumn] = std::move(song.title);
        row[kWordsByColumn] = std::move(song.wordsBy);
        row[kMusicByColumn] = std::move(song.musicBy);
    }
    return rows;
}

std::vector<GridRow> playListRows(const std::vector<PlayListEntry>& entries) {
    std::vector<GridRow> rows;
    rows.reserve(entries.size());
    int position = 0;
    for (const auto& entry : entries) rows.push_back(playListRow(++position, entry));
    return rows;
}

// Reads the separate title and author cells, not the joined title line, which cannot be split
// again reliably. The position and the play-list cells are ignored, so rows of both views give the
// same record for the same song.
SongRecord songRecordFromRow(const GridRow& row) {
    SongRecord song;
    song.number = cellNumber(row[kSongNumberColumn]);
    song.codeStart = cellNumber(row[kCodeStartColumn]);
    song.lyricStart = cellNumber(row[kLyricStartColumn]);
    song.midiStart = cellNumber(row[kMidiStartColumn]);
    song.codeLength = cellNumber(row[kCodeLengthColumn]);
    song.lyricLength = cellNumber(row[kLyricLengthColumn]);
    song.midiLength = cellNumber(row[kMidiLengthColumn]);
    song.title = row[kTitleColumn];
    song.wordsBy = row[kWordsByColumn];
    song.musicBy = row[kMusicByColumn];
    return song;
}

}  // namespace melodrix::disc
