// The display tick: on every position report it walks the lyric event table and draws pages in
// the verse colour, fills the sung row in the active colour, turns pages and shows the countdown
// steps on a LyricScreen. The playback control owns it and switches the reports on and off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/playback/lyric_screen.h"
#include "player/playback/row_layout.h"

namespace melodrix::playback {

using lyrics::LyricEvent;
using lyrics::LyricEventTable;
using lyrics::LyricRowTable;
using lyrics::LyricText;

// What the tick reads from the settings and the text style panel while a song plays.
struct TickSettings {
    bool letterFill = false;  // at most one event per report
    bool raised = false;      // fills 2 pixels right of and below the page text
    Colour verseColour = 0;
    Colour activeColour = 0;
    Point picture;  // the moving picture's top left corner, pixels
};

// What the tick needs from its owner, and what it reports of its walk (tools trace these).
class DisplayTickHost {
public:
    virtual ~DisplayTickHost() = default;
    // The walk has ended (after the last event or on a failure): no more position reports.
    virtual void stopStatusUpdates() = 0;
    // At a page turn, before the new page is drawn: true when the slide show's prepared
    // picture is ready to be shown (the owner marks it taken).
    virtual bool takeReadyBackground() { return false; }

    virtual void pageTurned() {}
    // `first` is the event's row cell (empty stays empty); texts run from slot N-1 to slot 0.
    virtual void pageDrawn(std::optional<int> /*first*/, const std::vector<LyricText>& /*texts*/) {}
    // Only fills with a length above 0 are reported; `text` is the printed prefix.
    virtual void rowFilled(int /*slot*/, std::optional<int> /*row*/, std::u32string_view /*text*/) {
    }
    virtual void countdownDrawn(int /*step*/) {}
};

class DisplayTick {
public:
    DisplayTick(LyricScreen& screen, ScreenRows& rows, DisplayTickHost& host);

    // The current song's tables; either may be null (the walk then fails at once). They must
    // outlive the song.
    void setTables(const LyricEventTable* events, const LyricRowTable* rows);
    void setSettings(const TickSettings& settings) { m_settings = settings; }
    const TickSettings& settings() const { return m_settings; }

    // Start of playback: current event 1, page base 0, slot counter 0, reports accepted.
    void start();
    // One position report, in sixteenth notes from the start of the song. Carries out every
    // event whose time lies strictly before it (one with letter fill on).
    void tick(std::int32_t position);
    // False once the walk has ended, until the next start: a report that was already on its
    // way when the reports were switched off must not replay the song from its first event.
    bool running() const { return m_running; }

    std::int32_t currentEvent() const { return m_currentEvent; }
    std::int16_t pageBase() const { return m_pageBase; }
    std::int16_t slotCounter() const { return m_slotCounter; }

private:
    void carryOut(const LyricEvent& e);
    void drawPage(std::optional<int> first);
    void fill(const LyricEvent& e, int slot);
    void stopWalk();
    LyricText rowText(std::int64_t row) const;

    LyricScreen& m_screen;
    ScreenRows& m_rows;
    DisplayTickHost& m_host;
    const LyricEventTable* m_events = nullptr;
    const LyricRowTable* m_rowTable = nullptr;
    TickSettings m_settings;
    Colour m_foreColour = 0;

    std::int32_t m_currentEvent = 1;
    std::int16_t m_pageBase = 0;
    std::int16_t m_slotCounter = 0;
    bool m_running = false;
};

}  // namespace melodrix::playback
