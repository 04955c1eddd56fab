#include "karaoke_extractor.h"

#include <algorithm>

namespace melodrix::lyrics {
namespace {

constexpr std::uint8_t kRowBreak = 10;
constexpr int kNone = -1;  // no previous character

bool isSlash(std::uint8_t ch) { return ch == '/' || ch == '\\'; }

class CollectingListener {
public:
    CollectingListener(Bytes file, const TrackChunk& chunk,
                       const settings::TranslationTable& table,
                       std::vector<TimedCharacter>& timeline)
        : m_file(file), m_trackEnd(chunk.dataStart + chunk.length), m_table(table),
          m_timeline(timeline) {}

    void programChange(std::uint8_t, std::uint8_t, double) {}

    void text(const TextEvent& ev) {
        int previous = kNone;
        for (std::size_t p = ev.start;
             p - ev.start < ev.length && p < m_trackEnd && p < m_file.size(); ++p) {
            std::uint8_t ch = m_table.karaokeChar(m_file[p]);
            if (ch == 0) continue;
            if (ch == '@') break;
            if (!m_started) {
                // The very first character looks at the next byte of the file, untranslated
                // (even beyond this Text event), as if it were the character before it.
                m_started = true;
                previous = p + 1 < m_file.size() ? m_file[p + 1] : kNone;
            }
            const bool doubledSpace = ch == ' ' && previous == ' ';
            if (m_timeline.size() > 1) {
                if (isSlash(ch)) ch = kRowBreak;
                if (!doubledSpace) store(ch, ev.time);
            } else if (!isSlash(ch) && !doubledSpace) {
                // A row break before the first character would only make an empty first row.
                store(ch, ev.time);
            }
            previous = ch;
        }
    }

private:
    void store(std::uint8_t ch, double time) {
        if (m_timeline.size() > kMaxKaraokeCharacters) return;
        m_timeline.back() = TimedCharacter{ch, time};
        m_timeline.push_back(TimedCharacter{0, time});
    }

    Bytes m_file;
    std::uint64_t m_trackEnd;
    const settings::TranslationTable& m_table;
    std::vector<TimedCharacter>& m_timeline;
    bool m_started = false;
};

std::string buildRows(const std::vector<TimedCharacter>& timeline, LyricRowTable& rows) {
    rows.clear();
    // Every pair but the closing one; an empty timeline still gives its one pair.
    const std::size_t taken = std::max<std::size_t>(1, timeline.size() - 1);
    std::size_t longest = 0;
    std::size_t longestLength = 0;
    bool rowPending = true;
    for (std::size_t k = 0; k < taken; ++k) {
        const std::uint8_t c = timeline[k].code;
        if (rowPending) rows.appendRow();
        LyricRow& row = rows.lastRow();
        if (c != kRowBreak) row.text.push_back(static_cast<char>(c));
        ++row.cumulative;
        if (row.text.size() > longestLength) {
            longestLength = row.text.size();
            longest = rows.count();
        }
        rowPending = c == kRowBreak;
    }
    return longest == 0 ? std::string() : rows.row(longest).text;
}

void buildEvents(const std::vector<TimedCharacter>& timeline, const LyricRowTable& rows,
                 LyricEventTable& events) {
    events.resetToPage();
    events.reserve(timeline.size() + 1);  // countdowns, if any, are few
    for (std::size_t k = 0; k < timeline.size(); ++k) {
        const double time = timeline[k].time;
        const double gap = k == 0 ? time : time - timeline[k - 1].time;
        const auto n = static_cast<std::int64_t>(k + 1);
        events.appendSyllable(kSyllableEvent, time, gap, time,
                              [&](LyricEvent& e) { rows.mapKaraokeCharacter(n, e); });
    }
}

}  // namespace

KaraokeLyrics extractKaraokeLyrics(Bytes file, const settings::TranslationTable& table) {
    KaraokeLyrics lyrics;
    lyrics.timeline.push_back(TimedCharacter{0, 0});
    if (const auto header = checkMidiHeader(file, Reader::kLyricExtractor)) {
        if (const auto chunk = thirdTrackChunk(file)) {
            static const TrackWalkRules rules = TrackWalkRules::forReader(Reader::kLyricExtractor);
            CollectingListener listener(file, *chunk, table, lyrics.timeline);
            walkTrack(file, *chunk, header->ticksPerSixteenth, rules, listener);
        }
    }
    lyrics.longest = buildRows(lyrics.timeline, lyrics.rows);
    buildEvents(lyrics.timeline, lyrics.rows, lyrics.events);
    return lyrics;
}

}  // namespace melodrix::lyrics
