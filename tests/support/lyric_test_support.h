// Helpers shared by the lyric tests: readable event lists and hand-made row tables.
#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/settings/utf8.h"

namespace melodrix::lyrics {

inline std::ostream& operator<<(std::ostream& os, const LyricEvent& e) {
    os << "{kind " << e.kind << ", time " << e.time << ", row ";
    if (e.row)
        os << *e.row;
    else
        os << "none";
    os << ", fill ";
    if (e.fill)
        os << *e.fill;
    else
        os << "none";
    return os << "}";
}

namespace test {

constexpr std::nullopt_t kNone = std::nullopt;

inline LyricEvent page() { return LyricEvent{kPageEvent, 0, 1, 0}; }

// The five countdown steps announcing a syllable at `t` on `row`.
inline std::vector<LyricEvent> countdown(double t, std::optional<int> row) {
    return {{-6, t - 50, row, 0},
            {-5, t - 35, row, 0},
            {-4, t - 25, row, 0},
            {-3, t - 15, row, 0},
            {-2, t - 5, row, 0}};
}

inline std::vector<LyricEvent> join(std::initializer_list<std::vector<LyricEvent>> parts) {
    std::vector<LyricEvent> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Rows of a disc song: letters are the non-space characters.
inline LyricRowTable discRows(std::initializer_list<std::string> texts) {
    LyricRowTable rows;
    for (const auto& t : texts) {
        auto& row = rows.appendRow();
        row.text = settings::fromUtf8(t);
        for (char32_t c : row.text) row.cumulative += c != ' ';
    }
    return rows;
}

}  // namespace test
}  // namespace melodrix::lyrics
