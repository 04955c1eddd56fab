/*
 * Passes the files panel's playback requests on to the shared PlaybackControl through a small
 * adaptor owned by the panel.
 */
#include "control_playback.h"

#include <QObject>

#include "files_panel.h"
#include "playback_control.h"

namespace melodrix::files {

void ControlPlayback::layOutRows(std::u32string_view longestRow) {
    m_control.layOutRows(longestRow);
}

void ControlPlayback::startPlayback(const lyrics::LyricEventTable& events,
                                    const lyrics::LyricRowTable& rows) {
    // The control gets addresses, not copies, so a temporary table must not be passed in.
    m_control.startPlayback(&events, &rows);
}

void ControlPlayback::parkBackground() {
    m_control.parkBackground();
}

void ControlPlayback::clipStep() {
    m_control.clipStep();
}

void ControlPlayback::setKaraokeSequencing(std::function<void()> next) {
    // An assignment, so a later call replaces the callback set before.
    m_control.karaokeSequencing = std::move(next);
}

namespace {

// Keeps the adaptor alive beside the panel that uses it.
class ControlPlaybackHolder : public QObject {
public:
    ControlPlaybackHolder(QObject* parent, playback::PlaybackControl& control)
        : QObject(parent), playback(control) {}
    ControlPlayback playback;
};

}  // namespace

void connectFilePlayback(FilesPanel& files, playback::PlaybackControl& control) {
    // The panel is the holder's QObject parent and deletes it, so nothing here frees it.
    auto* holder = new ControlPlaybackHolder(&files, control);
    files.setPlayback(&holder->playback);
}

}  // namespace melodrix::files
