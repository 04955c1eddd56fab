#include "player/lyrics/lyric_row_table.h"

#include <algorithm>

namespace melodrix::lyrics {

std::size_t LyricRowTable::firstCandidate(std::int64_t n) const {
    // Counts never fall from row to row, and a row can only match n when its count reaches n - 1;
    // starting there gives the same first match as a search from row 1, without a hang on songs
    // of very many rows.
    const auto it = std::partition_point(m_rows.begin(), m_rows.end(),
                                         [&](const LyricRow& r) { return r.cumulative < n - 1; });
    return static_cast<std::size_t>(it - m_rows.begin()) + 1;
}

const std::vector<std::uint32_t>& LyricRowTable::letterOffsets(std::size_t number) const {
    if (m_letterOffsets.size() != m_rows.size())
        m_letterOffsets.assign(m_rows.size(), std::nullopt);
    auto& offsets = m_letterOffsets[number - 1];
    if (!offsets) {
        offsets.emplace();
        const LyricText& text = m_rows[number - 1].text;
        for (std::size_t j = 0; j < text.size(); ++j) {
            if (text[j] != ' ') offsets->push_back(static_cast<std::uint32_t>(j));
        }
    }
    return *offsets;
}

LyricRow& LyricRowTable::appendRow() {
    m_letterOffsets.clear();
    const std::int64_t before = m_rows.empty() ? 0 : m_rows.back().cumulative;
    m_rows.push_back(LyricRow{before, {}});
    return m_rows.back();
}

void LyricRowTable::mapDiscLetter(std::int64_t letter, LyricEvent& e) const {
    for (std::size_t i = firstCandidate(letter); i <= m_rows.size(); ++i) {
        const std::int64_t before = cumulative(i - 1);
        const LyricText& text = m_rows[i - 1].text;
        if (letter == before + 1) {
            // An empty (or all-space) row takes the first letter of the row after it.
            e.kind = kRowStartEvent;
            e.row = static_cast<int>(i);
            e.fill = text.size() >= 2 && text[1] == ' ' ? 2 : 1;
            return;
        }
        if (before < letter && letter <= m_rows[i - 1].cumulative) {
            // j: the 1-based position of the row's (letter - before)-th non-space character.
            const auto& offsets = letterOffsets(i);
            const auto k = static_cast<std::uint64_t>(letter - before);
            std::size_t j = k <= offsets.size() ? offsets[k - 1] + 1 : text.size();
            // A space right after the letter is shown sung with it.
            if (j < text.size() && text[j] == ' ') ++j;
            e.row = static_cast<int>(i);
            e.fill = static_cast<int>(j);
            return;
        }
    }
}

void LyricRowTable::mapKaraokeCharacter(std::int64_t n, LyricEvent& e) const {
    for (std::size_t i = firstCandidate(n); i <= m_rows.size(); ++i) {
        const std::int64_t before = cumulative(i - 1);
        const std::int64_t through = m_rows[i - 1].cumulative;
        if (before > n) break;  // no later row can match
        if (n == before + 1) {
            e.kind = kRowStartEvent;
            e.row = static_cast<int>(i);
            e.fill = 1;
            return;
        }
        if (before < n && n < through) {
            e.row = static_cast<int>(i);
            e.fill = static_cast<int>(n - before);
            return;
        }
        if (n == through) {
            // The row break that ends row i: it belongs to the next row and fills nothing. The
            // search goes on, as it always did, without finding anything more.
            e.row = static_cast<int>(i + 1);
            e.fill = 0;
        }
    }
}

}  // namespace melodrix::lyrics
