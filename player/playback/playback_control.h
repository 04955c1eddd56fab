// The playback control of the main window: starts the prepared song on the media device MCI,
// carries its status updates to the lyric screen, ends the play on Done and owns the play state's
// transitions. The song's tables, the screen and the backgrounds belong to others: they come in
// as the caller's tables and as the steps below; the sequencing of each source is a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <QObject>

#include "lyric_event_table.h"
#include "lyric_row_table.h"

namespace melodrix::media {
class MediaDevice;
}

namespace melodrix::shell {
class MainWindow;
struct SharedState;
}  // namespace melodrix::shell

namespace melodrix::playback {

// What the control does on the lyric screen (the karaoke screen fills these). Any may be empty.
struct ScreenSteps {
    // Before a song with words: fit the font to the longest row (cp1251) and place the rows.
    std::function<void(std::string_view longestRow)> layOutRows;
    // Start of playback: the song's tables, the display counters reset (event 1, page base 0,
    // slot counter 0).
    std::function<void(const lyrics::LyricEventTable*, const lyrics::LyricRowTable*)> start;
    // One status update: the device position (sixteenth notes for MIDI songs).
    std::function<void(std::int32_t position)> statusUpdate;
    // End of play: the printed rows give way to the background again.
    std::function<void()> clearRows;
};

// What the control does with the backgrounds (the backgrounds panel fills these).
struct BackgroundSteps {
    // Start of playback: the selected clip plays on screen (video clip mode), else tmrImg runs.
    std::function<void()> startPlayback;
    // End of play: the clip stops where it is; tmrImg off.
    std::function<void()> endOfPlay;
    // End of a sequence: tmrImg off, or the clip hidden and parked at top 2000.
    std::function<void()> endSequence;
    // The sequencings' clip step: a clip that ran out during the song gives way to the next.
    std::function<void()> nextClipStep;
};

class PlaybackControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusInterval = 10;  // milliseconds between status updates

    // Connects to `mci` (Done and status updates) and fills the window's stopPlayback hook
    // (device Stop and Close before whatever the hook did) and, when empty, exitDevice. The
    // device must outlive the control.
    PlaybackControl(shell::MainWindow& window, shell::SharedState& state, media::MediaDevice& mci,
                    QObject* parent = nullptr);

    void setScreen(ScreenSteps steps) { m_screen = std::move(steps); }
    void setBackgrounds(BackgroundSteps steps) { m_backgrounds = std::move(steps); }
    // Run from the end of play after a song ended by itself in play state Play (the state is
    // then Wait): the disc sequencing, or the karaoke-file one while cmdFixSource is on.
    void setDiscSequencing(std::function<void()> next) { m_discNext = std::move(next); }
    void setKaraokeSequencing(std::function<void()> next) { m_karaokeNext = std::move(next); }

    media::MediaDevice& device() { return m_mci; }

    // Before a song with words: the screen's layout for its longest row (cp1251).
    void layOutRows(std::string_view longestRow);
    // Start playback of the shared state's media file path: hides frmParam, clears the busy
    // flag, sets the clip flag, resets the display counters, opens and plays, asks for status
    // updates every 10 ms only when `events` holds an event, starts the background, play state
    // Play. The tables belong to the caller and must stay unchanged until its next start.
    void startPlayback(const lyrics::LyricEventTable& events, const lyrics::LyricRowTable& rows);
    // End of a sequence, for the sequencings: the background is parked (play state and panel
    // are the caller's).
    void parkBackground();
    // The sequencings' clip step (video clip mode, the clip ran out: the next clip).
    void nextClipStep();

    // The handlers, named after their control and event.
    void MCI_StatusUpdate();
    void MCI_Done(int notifyCode);
    // A click on the video picture: the screen's stop request (the panel comes back).
    void wMP_Click();

    // The display tick's walk has ended: no more status updates for this song.
    void stopStatusUpdates();
    // The stop request's device steps (Stop, then Close); failures are the caller's to ignore.
    void stopDevice();

private:
    shell::MainWindow& m_window;
    shell::SharedState& m_state;
    media::MediaDevice& m_mci;
    ScreenSteps m_screen;
    BackgroundSteps m_backgrounds;
    std::function<void()> m_discNext;
    std::function<void()> m_karaokeNext;
};

}  // namespace melodrix::playback
