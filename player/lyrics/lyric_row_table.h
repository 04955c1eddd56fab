// The song's lyric rows (one code point a character) with their cumulative letter counts, and
// the two ways an event's letter number is mapped onto a row and a fill length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/lyrics/lyric_event_table.h"

namespace melodrix::lyrics {

// Lyric text, one element a character (a Unicode code point), so lengths, fill lengths and
// letter counts are element counts whatever the source's encoding.
using LyricText = std::u32string;

struct LyricRow {
    // Letters in rows 1 up to and including this one. Disc songs count non-space characters;
    // karaoke files count every character, the row break included.
    std::int64_t cumulative = 0;
    LyricText text;  // without line-break characters
};

class LyricRowTable {
public:
    // Rows 1..count(); row 0 is implicit (cumulative count 0, no text).
    std::size_t count() const { return m_rows.size(); }
    const LyricRow& row(std::size_t number) const { return m_rows.at(number - 1); }
    const std::vector<LyricRow>& rows() const { return m_rows; }
    // Cumulative count of row `number`, 0 for row 0.
    std::int64_t cumulative(std::size_t number) const {
        return number == 0 ? 0 : m_rows[number - 1].cumulative;
    }

    void clear() {
        m_rows.clear();
        m_letterOffsets.clear();
    }
    // Appends an empty row carrying the cumulative count of the row before; returns it.
    LyricRow& appendRow();
    // The row being built; only after appendRow.
    LyricRow& lastRow() {
        m_letterOffsets.clear();
        return m_rows.back();
    }

    // Not for concurrent use: the disc mapping caches letter positions per row.
    // Disc songs: places letter `letter` (1-based, spaces not counted) on event `e`. The first
    // letter of a row makes it a row-start event filled up to that letter (and a space after
    // it); a later letter fills up to itself (and a space after it) and keeps the kind. No row
    // holding the letter leaves row and fill empty.
    void mapDiscLetter(std::int64_t letter, LyricEvent& e) const;
    // Karaoke files: places character `n` (1-based, every character and row break counted) on
    // `e`. A row break fills nothing of the next row; past the last row row and fill stay empty.
    void mapKaraokeCharacter(std::int64_t n, LyricEvent& e) const;

private:
    std::size_t firstCandidate(std::int64_t n) const;
    // 0-based positions of the non-space characters of row `number`, computed once per row so
    // that mapping every letter of a very long row stays linear.
    const std::vector<std::uint32_t>& letterOffsets(std::size_t number) const;

    std::vector<LyricRow> m_rows;
    mutable std::vector<std::optional<std::vector<std::uint32_t>>> m_letterOffsets;
};

}  // namespace melodrix::lyrics
