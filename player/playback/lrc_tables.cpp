#include "player/playback/lrc_tables.h"

#include <algorithm>
#include <array>

#include "player/settings/utf8.h"

namespace melodrix::playback {

namespace {

using lyrics::LyricEvent;
using lyrics::LyricText;

// The karaoke file's countdown lead (50, 35, 25, 15, 5 sixteenths) at 100 ms a sixteenth: the
// first step falls exactly at the start of a 5-second pause.
constexpr std::array<double, 5> kCountdownLeadMs = {5000, 3500, 2500, 1500, 500};

class Builder {
public:
    Builder(LrcTables& out, std::size_t maxCharacters) : m_out(out), m_room(maxCharacters) {
        m_out.events.resetToPage();
    }
    bool full() const { return m_room == 0; }

    void blank(std::int64_t time) {
        // Only a page that has been sung on is cleared: a blank before the first line or after
        // another blank changes nothing.
        if (!m_sungSincePage) return;
        m_sungSincePage = false;
        auto& e = append(lyrics::kPageEvent, static_cast<double>(time));
        e.row = static_cast<int>(m_out.rows.count() + 1);
        e.fill = 0;
    }

    void line(const songs::LrcLine& line) {
        LyricText text;
        std::vector<std::pair<std::int64_t, std::size_t>> parts;  // start, characters through it
        for (const auto& part : line.parts) {
            for (char32_t c : settings::fromUtf8(part.text)) {
                if (c == '\t') c = ' ';
                // Spaces on both sides of a word tag would show as a double space.
                if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
                text.push_back(c);
            }
            parts.emplace_back(part.start, text.size());
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.size() > m_room) text.resize(m_room);
        m_room -= text.size();
        if (text.empty()) {
            blank(line.start);
            return;
        }
        auto& row = m_out.rows.appendRow();
        row.text = text;
        row.cumulative += static_cast<std::int64_t>(text.size()) + 1;  // the row break counts
        const int number = static_cast<int>(m_out.rows.count());
        if (text.size() > m_out.longest.size()) m_out.longest = text;

        const std::int64_t first = line.parts.front().start;
        if (first - m_quietSince >= kLrcCountdownGapMs) {
            for (std::size_t step = 0; step < kCountdownLeadMs.size(); ++step) {
                auto& e = append(lyrics::kCountdownStep0 + static_cast<int>(step),
                                 static_cast<double>(first) - kCountdownLeadMs[step]);
                e.row = number;
                e.fill = 0;
            }
        }
        std::size_t done = 0;
        for (const auto& [start, through] : parts) {
            for (; done < std::min(through, text.size()); ++done) {
                auto& e = append(done == 0 ? lyrics::kRowStartEvent : lyrics::kSyllableEvent,
                                 static_cast<double>(start));
                e.row = number;
                e.fill = static_cast<int>(done + 1);
            }
        }
        m_sungSincePage = true;
        const auto& last = line.parts.back();
        m_quietSince = std::max(m_quietSince, last.end.value_or(last.start));
    }

private:
    // Events go in the order the tick walks them: a time before the previous event's (a line
    // whose words overlap the next) is taken as that event's time.
    LyricEvent& append(int kind, double time) {
        time = std::max(time, m_lastTime);
        m_lastTime = time;
        return m_out.events.event(m_out.events.append(kind, time));
    }

    LrcTables& m_out;
    double m_lastTime = 0;
    std::int64_t m_quietSince = 0;
    bool m_sungSincePage = false;
    std::size_t m_room;  // characters still to be taken
};

}  // namespace

LrcTables buildLrcTables(std::span<const songs::LrcLine> lines, std::size_t maxCharacters) {
    LrcTables tables;
    Builder builder(tables, maxCharacters);
    for (const auto& line : lines) {
        if (builder.full()) break;
        if (line.parts.empty()) {
            builder.blank(line.start);
        } else {
            builder.line(line);
        }
    }
    return tables;
}

}  // namespace melodrix::playback
