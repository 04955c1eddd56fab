// The two lyric tables as the display tick reads them: events numbered from 1 (kind, time in
// sixteenths, row and fill length, both possibly empty) and rows numbered from 1 (cp1251 text).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace melodrix::playback {

struct LyricEvent {
    int kind = 1;
    double time = 0;
    std::optional<int> row;
    std::optional<int> fill;
};

class LyricEventTable {
public:
    std::size_t count() const { return m_events.size(); }
    const LyricEvent& event(std::size_t number) const { return m_events.at(number - 1); }
    void append(const LyricEvent& e) { m_events.push_back(e); }

private:
    std::vector<LyricEvent> m_events;
};

struct LyricRow {
    std::string text;
};

class LyricRowTable {
public:
    std::size_t count() const { return m_rows.size(); }
    const LyricRow& row(std::size_t number) const { return m_rows.at(number - 1); }
    void append(std::string text) { m_rows.push_back({std::move(text)}); }

private:
    std::vector<LyricRow> m_rows;
};

}  // namespace melodrix::playback
