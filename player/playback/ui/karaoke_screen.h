// The karaoke screen of the main window assembled: the lyric screen widget over the window's
// picture and under the settings panel, its rows and display tick, the text style panel and the
// moving picture. The playback control lays out, starts and feeds it; the window's hooks clear it.
#pragma once

#include <QObject>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "player/playback/display_tick.h"
#include "player/playback/row_layout.h"

namespace melodrix::window {
class MainWindow;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::playback {

class LyricScreenWidget;
class MovingPicture;
class SingersScreen;
class TextStylePanel;

class KaraokeScreen : public QObject, private DisplayTickHost {
    Q_OBJECT
public:
    // Creates the widget and the panels as children of `window` and fills its load and
    // clear-screen hooks. `save` is the program's settings save (empty: the record alone).
    KaraokeScreen(window::MainWindow& window, window::SharedState& state,
                  std::function<void()> save = {});
    ~KaraokeScreen() override;

    LyricScreenWidget& widget() { return *m_widget; }
    TextStylePanel& textStyle() { return *m_textStyle; }
    MovingPicture& picture() { return *m_picture; }
    SingersScreen& singersScreen() { return *m_singers; }
    const ScreenRows& rows() const { return m_rows; }
    DisplayTick& tick() { return m_tick; }

    // Before a song: fits the font to `longestRow` (cp1251) and places the rows in the lyric
    // area, with the rows setting of the text style panel.
    void layOutRows(std::u32string_view longestRow);
    // Start of playback: the song's tables (they must outlive the song), the display counters
    // reset, the style and the picture place read now.
    void start(const LyricEventTable* events, const LyricRowTable* rows);
    // One status update of the media device (position in sixteenths).
    void statusUpdate(std::int32_t position) {
        m_lastPosition = position;
        m_tick.tick(position);
    }
    // The lyric area changed size while a song plays (the singers' monitor came or went): the
    // rows are laid out for it again and the walk carried out anew up to the last report, so
    // the page and its fill stand as they were, in the new place. Nothing when the size is the
    // one the rows were laid out for.
    void layOutAgain();
    // End of play: the printed rows show the background again.
    void clearRows();
    // The walk has ended: the media device's status updates go off (set by the playback control).
    void setStopStatusUpdates(std::function<void()> stop) { m_stopUpdates = std::move(stop); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void stopStatusUpdates() override;
    bool takeReadyBackground() override;

    window::MainWindow& m_window;
    window::SharedState& m_state;
    LyricScreenWidget* m_widget;
    TextStylePanel* m_textStyle;
    MovingPicture* m_picture;
    // Its own top-level window; holds the widget while a monitor of its own shows it.
    std::unique_ptr<SingersScreen> m_singers;
    ScreenRows m_rows;
    DisplayTick m_tick;
    std::function<void()> m_stopUpdates;
    // What the rows were last laid out from and for, and the playing song's walk.
    std::optional<std::u32string> m_longestRow;
    QSize m_laidOutFor;
    const LyricEventTable* m_events = nullptr;
    const LyricRowTable* m_rowTable = nullptr;
    std::int32_t m_lastPosition = 0;
    bool m_replaying = false;  // the walk carried out again: no slide is taken meanwhile
};

}  // namespace melodrix::playback
