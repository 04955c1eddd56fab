// Shared pieces of the lyric fuzz targets: identity translation tables, the lyric rows a disc
// song's readers map onto, and invariants that every built table must keep.
#pragma once

#include <cstdlib>

#include "player/lyrics/disc_lyric_stream.h"
#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/settings/translation_table.h"

namespace melodrix::fuzz {

inline const settings::TranslationTable& identityTable() {
    static const auto table = settings::TranslationTable::identity();
    return table;
}

inline lyrics::LyricRowTable sampleRows() {
    static const std::uint8_t lyric[] = "ab cd e\r\n\r\r\rfg  h\ni#";
    lyrics::LyricRowTable rows;
    lyrics::buildDiscLyricRows(lyric, identityTable(), rows);
    return rows;
}

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Rows never lose letters; events point at existing rows (or the one after the last, for a
// karaoke row break) and fill no more than their row holds.
inline void checkTables(const lyrics::LyricRowTable& rows, const lyrics::LyricEventTable& events) {
    std::int64_t before = 0;
    for (const auto& row : rows.rows()) {
        check(row.cumulative >= before);
        before = row.cumulative;
    }
    for (const auto& e : events.events()) {
        if (!e.row) continue;
        check(*e.row >= 1 && static_cast<std::size_t>(*e.row) <= rows.count() + 1);
        check(e.fill && *e.fill >= 0);
        if (static_cast<std::size_t>(*e.row) <= rows.count()) {
            check(static_cast<std::size_t>(*e.fill) <= rows.row(*e.row).text.size() + 1);
        }
    }
}

}  // namespace melodrix::fuzz
