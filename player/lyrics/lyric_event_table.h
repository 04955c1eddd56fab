// The song's timeline: lyric events numbered from 1, each a kind, a time in sixteenth notes and,
// once mapped, a row of the lyric row table and a fill length. Builders append; readers index.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace melodrix::lyrics {

// Kind codes of an event. Syllables carry 1, or the program number (1, 2, 3, 10) of a disc
// syllable marker.
enum EventKind : int {
    kPageEvent = -1,
    kRowStartEvent = 0,
    kSyllableEvent = 1,
    kCountdownStep0 = -6,  // steps 0..4 are -6..-2
};

struct LyricEvent {
    int kind = kSyllableEvent;
    double time = 0;  // sixteenth notes from the start of the song
    // Row of the lyric row table (1-based) and the number of its characters shown sung once the
    // event fired. Empty when no row holds the event's letter: the display fills nothing then.
    std::optional<int> row;
    std::optional<int> fill;

    bool operator==(const LyricEvent&) const = default;
};

class LyricEventTable {
public:
    // Events 1..count(); event(1) is the page event for row 1 once a builder ran.
    std::size_t count() const { return m_events.size(); }
    const LyricEvent& event(std::size_t number) const { return m_events.at(number - 1); }
    LyricEvent& event(std::size_t number) { return m_events.at(number - 1); }
    const std::vector<LyricEvent>& events() const { return m_events; }

    // No event at all: the song has no timeline.
    void clear() { m_events.clear(); }
    // Room for `count` events, so a builder that knows its size grows the table once.
    void reserve(std::size_t count) { m_events.reserve(count); }
    // What every builder starts from: only the page event for row 1 at time 0.
    void resetToPage();
    // Appends an event with empty row and fill; returns its number.
    std::size_t append(int kind, double time);

    // Appends one syllable event of `kind` at `time` and lets `place(LyricEvent&)` map it onto a
    // row. When `gap` (sixteenths since the previous syllable) exceeds 50, the five countdown
    // steps go before it at `countdownBase` − 50, 35, 25, 15, 5 and take its row with fill 0.
    // Returns the syllable's event number. Every builder inserts the countdown through here.
    template <class Place>
    std::size_t appendSyllable(int kind, double time, double gap, double countdownBase,
                               Place&& place) {
        const auto first = appendCountdownIfPause(gap, countdownBase);
        const std::size_t number = append(kind, time);
        place(event(number));
        finishCountdown(first, number);
        return number;
    }

private:
    std::optional<std::size_t> appendCountdownIfPause(double gap, double time);
    void finishCountdown(std::optional<std::size_t> first, std::size_t syllable);

    std::vector<LyricEvent> m_events;
};

}  // namespace melodrix::lyrics
