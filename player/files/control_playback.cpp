#include "control_playback.h"

#include <memory>

#include <QObject>

#include "files_panel.h"
#include "karaoke_screen.h"
#include "main_window.h"
#include "playback_control.h"

namespace melodrix::files {

ControlPlayback::ControlPlayback(shell::MainWindow& window, playback::PlaybackControl& control,
                                 playback::KaraokeScreen& screen)
    : m_window(window), m_control(control), m_screen(screen) {}

void ControlPlayback::layOutRows(std::string_view longestRow) {
    m_screen.layOutRows(longestRow);
}

void ControlPlayback::startPlayback(const lyrics::LyricEventTable& events,
                                    const lyrics::LyricRowTable& rows) {
    m_control.startPlayback(&events, &rows);
}

void ControlPlayback::parkBackground() {
    // After Done the device is closed already; the step parks and hides the video player and
    // switches the slide timer off, each failure ignored.
    if (m_window.hooks().stopPlayback) {
        shell::optionalStep(m_window.hooks().stopPlayback);
    }
}

void ControlPlayback::setKaraokeSequencing(std::function<void()> next) {
    m_control.karaokeSequencing = std::move(next);
}

namespace {

// Keeps the adaptor alive beside the panel that uses it.
class ControlPlaybackHolder : public QObject {
public:
    ControlPlaybackHolder(QObject* parent, shell::MainWindow& window,
                          playback::PlaybackControl& control, playback::KaraokeScreen& screen)
        : QObject(parent), playback(window, control, screen) {}
    ControlPlayback playback;
};

}  // namespace

void connectFilePlayback(FilesPanel& files, shell::MainWindow& window,
                         playback::PlaybackControl& control, playback::KaraokeScreen& screen) {
    auto* holder = new ControlPlaybackHolder(&files, window, control, screen);
    files.setPlayback(&holder->playback);
}

}  // namespace melodrix::files
