#include "player/lyrics/karaoke_extractor.h"

#include <algorithm>

namespace melodrix::lyrics {
namespace {

constexpr char32_t kRowBreak = 10;
constexpr char32_t kNone = 0xFFFFFFFF;  // no previous character

bool isSlash(char32_t ch) { return ch == '/' || ch == '\\'; }

class Collector {
public:
    Collector(Bytes file, const TrackChunk& chunk, std::vector<TimedCharacter>& timeline)
        : m_file(file), m_trackEnd(chunk.dataStart + chunk.length), m_timeline(timeline) {}

    void text(const TextEvent& ev, const std::vector<KaraokeCharacter>& characters) {
        char32_t previous = kNone;
        for (const KaraokeCharacter& c : characters) {
            // A character that starts within the track data is read whole.
            if (c.start >= m_trackEnd) break;
            char32_t ch = c.code;
            if (ch == 0) continue;
            if (ch == '@') break;
            if (!m_started) {
                // The very first character looks at the next byte of the file, untranslated
                // (even beyond this Text event), as if it were the character before it.
                m_started = true;
                previous = c.end < m_file.size() ? m_file[c.end] : kNone;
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
    void store(char32_t ch, double time) {
        if (m_timeline.size() > kMaxKaraokeCharacters) return;
        m_timeline.back() = TimedCharacter{ch, time};
        m_timeline.push_back(TimedCharacter{0, time});
    }

    Bytes m_file;
    std::uint64_t m_trackEnd;
    std::vector<TimedCharacter>& m_timeline;
    bool m_started = false;
};

LyricText buildRows(const std::vector<TimedCharacter>& timeline, LyricRowTable& rows) {
    rows.clear();
    // Every pair but the closing one; an empty timeline still gives its one pair.
    const std::size_t taken = std::max<std::size_t>(1, timeline.size() - 1);
    std::size_t longest = 0;
    std::size_t longestLength = 0;
    bool rowPending = true;
    for (std::size_t k = 0; k < taken; ++k) {
        const char32_t c = timeline[k].code;
        if (rowPending) rows.appendRow();
        LyricRow& row = rows.lastRow();
        if (c != kRowBreak) row.text.push_back(c);
        ++row.cumulative;
        if (row.text.size() > longestLength) {
            longestLength = row.text.size();
            longest = rows.count();
        }
        rowPending = c == kRowBreak;
    }
    return longest == 0 ? LyricText() : rows.row(longest).text;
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
    if (const auto chunk = thirdTrackChunk(file)) {
        // The walk is the one that decides the encoding; its Text events are read once.
        const auto events = thirdTrackText(file, Reader::kLyricExtractor).events;
        lyrics.encoding = detectKaraokeEncoding(file, events);
        const auto characters =
            decodeTextEvents(file, events, lyrics.encoding, table, kMaxKaraokeCharacters);
        Collector collector(file, *chunk, lyrics.timeline);
        for (std::size_t i = 0; i < events.size(); ++i) collector.text(events[i], characters[i]);
    }
    lyrics.longest = buildRows(lyrics.timeline, lyrics.rows);
    buildEvents(lyrics.timeline, lyrics.rows, lyrics.events);
    return lyrics;
}

}  // namespace melodrix::lyrics
