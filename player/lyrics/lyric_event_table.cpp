/*
 * Appends events and places the countdown in two steps: its events go in before the syllable, but
 * take their row only after the syllable has been mapped.
 */
#include "player/lyrics/lyric_event_table.h"

#include <array>

namespace melodrix::lyrics {
namespace {

// A pause longer than this many sixteenths gets a countdown before the next syllable.
constexpr double kPauseForCountdown = 50;
constexpr std::array<double, 5> kCountdownLead = {50, 35, 25, 15, 5};

}  // namespace

void LyricEventTable::resetToPage() {
    m_events.clear();
    m_events.push_back(LyricEvent{kPageEvent, 0, 1, 0});
}

std::size_t LyricEventTable::append(int kind, double time) {
    m_events.push_back(LyricEvent{kind, time, std::nullopt, std::nullopt});
    return m_events.size();
}

std::optional<std::size_t> LyricEventTable::appendCountdownIfPause(double gap, double time) {
    if (!(gap > kPauseForCountdown)) return std::nullopt;
    // Numbers start at 1: with only the page event stored, the steps become events 2 to 6 and the
    // syllable event 7.
    const std::size_t first = m_events.size() + 1;
    for (std::size_t step = 0; step < kCountdownLead.size(); ++step) {
        append(kCountdownStep0 + static_cast<int>(step), time - kCountdownLead[step]);
    }
    return first;
}

void LyricEventTable::finishCountdown(std::optional<std::size_t> first, std::size_t syllable) {
    if (!first) return;
    // Copied as it is, so an unmapped syllable leaves its steps without a row, yet with fill 0.
    const auto row = event(syllable).row;
    for (std::size_t k = 0; k < kCountdownLead.size(); ++k) {
        auto& e = event(*first + k);
        e.row = row;
        e.fill = 0;
    }
}

}  // namespace melodrix::lyrics
