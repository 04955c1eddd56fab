#include "player/playback/display_tick.h"

#include <algorithm>
#include <limits>

namespace melodrix::playback {

namespace {

// Anything the walk cannot do (no tables, a slot outside the rectangles, a counter that no
// longer fits its 16 bits) ends the walk for the song.
struct WalkFailure {};

std::int16_t toInt16(std::int64_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw WalkFailure{};
    }
    return static_cast<std::int16_t>(value);
}

constexpr int kFirstCountdownKind = lyrics::kCountdownStep0;  // steps 0..4 are -6..-2
constexpr int kLastCountdownKind = kFirstCountdownKind + 4;

}  // namespace

DisplayTick::DisplayTick(LyricScreen& screen, ScreenRows& rows, DisplayTickHost& host)
    : m_screen(screen), m_rows(rows), m_host(host) {}

void DisplayTick::setTables(const LyricEventTable* events, const LyricRowTable* rows) {
    m_events = events;
    m_rowTable = rows;
}

void DisplayTick::start() {
    m_currentEvent = 1;
    m_pageBase = 0;
    m_slotCounter = 0;
    m_foreColour = m_settings.activeColour;
    m_running = true;
}

void DisplayTick::tick(std::int32_t position) {
    if (!m_running) {
        return;
    }
    try {
        for (;;) {
            if (m_events == nullptr) {
                throw WalkFailure{};
            }
            const std::size_t count = m_events->count();
            const std::int32_t e = m_currentEvent;
            if (e < 1 || static_cast<std::size_t>(e) > count) {
                throw WalkFailure{};
            }
            const LyricEvent& event = m_events->event(static_cast<std::size_t>(e));
            // Events fire once the position has passed their time, never at it.
            if (!(event.time < position)) {
                return;
            }
            carryOut(event);
            if (static_cast<std::size_t>(e) < count) {
                m_currentEvent = e + 1;
                if (m_settings.letterFill) {
                    return;  // due events show one per report, 10 ms apart
                }
            } else {
                stopWalk();
                return;
            }
        }
    } catch (const WalkFailure&) {
        stopWalk();
    }
}

void DisplayTick::carryOut(const LyricEvent& e) {
    const int n = m_rows.rowsOnScreen;
    if (e.kind == lyrics::kPageEvent) {
        // A page event starts a page: the rows after it are counted from its first row, as
        // after a page turn (the first event's row 1 leaves the counters as the start set them).
        if (e.row) {
            m_pageBase = toInt16(std::int64_t{*e.row} - 1);
            m_slotCounter = 0;
        }
        drawPage(e.row);
    } else if (e.kind >= kFirstCountdownKind && e.kind <= kLastCountdownKind) {
        const int step = e.kind - kFirstCountdownKind;
        m_screen.drawCountdownStep(step, m_settings.picture);
        m_host.countdownDrawn(step);
    } else if (e.kind == lyrics::kRowStartEvent) {
        m_slotCounter = toInt16(std::int64_t{m_slotCounter} + 1);
        const std::int64_t row = e.row.value_or(0);
        const std::int16_t d = toInt16(row - m_pageBase);
        if (d == n) {
            // The row that would be sung in the bottom slot has begun: it opens the next page.
            m_slotCounter = 1;
            m_pageBase = toInt16(row - 1);
            m_host.pageTurned();
            if (m_host.takeReadyBackground()) {
                m_screen.showPreparedBackground();
            }
            drawPage(e.row);
        }
        fill(e, n - m_slotCounter);
    } else {
        // Syllables: kind 1 and the program numbers of disc markers alike.
        fill(e, n - m_slotCounter);
    }
}

LyricText DisplayTick::rowText(std::int64_t row) const {
    if (m_rowTable == nullptr || row < 1 || static_cast<std::size_t>(row) > m_rowTable->count()) {
        return {};  // row 0 and rows that do not exist read as empty text
    }
    return m_rowTable->row(static_cast<std::size_t>(row)).text;
}

void DisplayTick::drawPage(std::optional<int> first) {
    const int n = m_rows.rowsOnScreen;
    const std::int64_t firstRow = first.value_or(0);

    // Texts run from the top slot (N-1) down to the bottom one (0).
    std::vector<LyricText> texts;
    texts.reserve(static_cast<std::size_t>(n));
    for (int i = n - 1; i >= 0; --i) {
        texts.push_back(rowText(firstRow + (n - 1 - i)));
    }
    auto textOf = [&](int slot) -> const LyricText& {
        return texts[static_cast<std::size_t>(n - 1 - slot)];
    };

    if (m_rows.redrawRegion) {
        m_screen.repaintBackground(*m_rows.redrawRegion);
    }
    // Erase the previous page's rows and release their regions.
    for (int i = n - 1; i >= 0; --i) {
        auto& region = m_rows.regions[static_cast<std::size_t>(i)];
        if (region) {
            m_screen.repaintBackground(*region);
            region.reset();
        }
    }
    // Centre each printed row; empty slots keep their previous left and right and no region.
    for (int i = n - 1; i >= 0; --i) {
        const LyricText& text = textOf(i);
        if (text.empty()) {
            continue;
        }
        Rect& r = m_rows.rects[static_cast<std::size_t>(i)];
        const std::int32_t w = m_screen.textWidth(text);
        r.left = roundHalfEven((m_rows.areaWidth - w) / 2.0);
        r.right = r.left + w + 5;
        m_rows.regions[static_cast<std::size_t>(i)] = r;
    }
    // The page is always printed flat.
    for (int i = n - 1; i >= 0; --i) {
        const LyricText& text = textOf(i);
        if (!text.empty()) {
            const Rect& r = m_rows.rects[static_cast<std::size_t>(i)];
            m_screen.printText({r.left, r.top}, text, m_settings.verseColour);
        }
    }
    m_foreColour = m_settings.activeColour;
    // The rows of this page will be sung; the next page brings the rows after them.
    for (int k = 0; k < 2 * n - 1; ++k) {
        const LyricText text = rowText(firstRow + k);
        if (!text.empty()) {
            m_screen.prepareText(text, k < n ? m_settings.activeColour : m_settings.verseColour);
        }
    }
    m_host.pageDrawn(first, texts);
}

void DisplayTick::fill(const LyricEvent& e, int slot) {
    if (slot < 0 || slot > m_rows.rowsOnScreen) {
        throw WalkFailure{};  // the slot counter ran past the page
    }
    const Rect& r = m_rows.rects[static_cast<std::size_t>(slot)];
    const LyricText text = e.row ? rowText(*e.row) : LyricText{};
    const int length = e.fill.value_or(0);
    if (length <= 0) {
        return;
    }
    // The fill reprints the row from its first character: it lies exactly over the page text.
    const LyricText prefix =
        text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(length)));
    const Point at = m_settings.raised ? Point{r.left + 2, r.top + 2} : Point{r.left, r.top};
    if (!prefix.empty()) {
        m_screen.printText(at, prefix, m_foreColour);
    }
    m_host.rowFilled(slot, e.row, prefix);
}

void DisplayTick::stopWalk() {
    m_currentEvent = 1;
    m_running = false;
    m_host.stopStatusUpdates();
}

}  // namespace melodrix::playback
