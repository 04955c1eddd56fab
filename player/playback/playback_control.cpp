#include "playback_control.h"

#include "main_window.h"
#include "media_device.h"
#include "settings_panel.h"
#include "shared_state.h"

namespace melodrix::playback {

namespace {

void run(const std::function<void()>& step) {
    if (step) {
        step();
    }
}

}  // namespace

PlaybackControl::PlaybackControl(shell::MainWindow& window, shell::SharedState& state,
                                 media::MediaDevice& mci, QObject* parent)
    : QObject(parent), m_window(window), m_state(state), m_mci(mci) {
    connect(&m_mci, &media::MediaDevice::statusUpdate, this, &PlaybackControl::MCI_StatusUpdate);
    connect(&m_mci, &media::MediaDevice::done, this, &PlaybackControl::MCI_Done);

    shell::MainWindowHooks& hooks = m_window.hooks();
    // The device goes first, then whatever else the stop request stops (video, slide timer);
    // each step on its own, so a failing one does not keep the next from running.
    hooks.stopPlayback = [this, after = std::move(hooks.stopPlayback)] {
        shell::optionalStep([this] { stopDevice(); });
        if (after) {
            shell::optionalStep(after);
        }
    };
    if (!hooks.exitDevice) {
        hooks.exitDevice = [this] { m_mci.command(QStringLiteral("Exit")); };
    }
}

void PlaybackControl::layOutRows(std::string_view longestRow) {
    if (m_screen.layOutRows) {
        m_screen.layOutRows(longestRow);
    }
}

void PlaybackControl::startPlayback(const lyrics::LyricEventTable& events,
                                    const lyrics::LyricRowTable& rows) {
    m_window.panel().hide();
    m_state.busy = false;
    m_state.clipFlag = 1;
    if (m_screen.start) {
        m_screen.start(&events, &rows);
    }
    m_mci.setFileName(QString::fromStdString(m_state.mediaFilePath));
    m_mci.command(QStringLiteral("Open"));
    m_mci.command(QStringLiteral("Play"));
    // Without a timeline the interval stays 0 (as the last end of play left it): the song
    // plays without position reports.
    if (events.count() > 0) {
        m_mci.setUpdateInterval(kStatusInterval);
    }
    run(m_backgrounds.startPlayback);
    m_state.playState = shell::PlayState::Play;
}

void PlaybackControl::parkBackground() {
    run(m_backgrounds.endSequence);
}

void PlaybackControl::nextClipStep() {
    run(m_backgrounds.nextClipStep);
}

void PlaybackControl::MCI_StatusUpdate() {
    if (m_screen.statusUpdate) {
        m_screen.statusUpdate(m_mci.position());
    }
}

void PlaybackControl::stopStatusUpdates() {
    m_mci.setUpdateInterval(0);
}

void PlaybackControl::stopDevice() {
    m_mci.command(QStringLiteral("Stop"));
    m_mci.command(QStringLiteral("Close"));
}

void PlaybackControl::MCI_Done(int notifyCode) {
    // Stop requests wait while this runs.
    m_window.deviceDone = 1;
    m_mci.setUpdateInterval(0);
    stopDevice();
    run(m_backgrounds.endOfPlay);
    run(m_screen.clearRows);
    m_window.deviceDone = 0;

    if (m_state.playState == shell::PlayState::Play &&
        notifyCode == media::MediaDevice::kNotifySuccessful) {
        m_state.playState = shell::PlayState::Wait;
        const bool karaoke = m_window.panel().cmdFixSource.value();
        const auto& next = karaoke ? m_karaokeNext : m_discNext;
        if (next) {
            next();
        } else {
            // No sequencing for this source: the sequence ends here.
            m_state.playState = shell::PlayState::Stop;
            parkBackground();
            m_window.panel().show();
            m_window.panel().raise();
        }
    } else {
        // Stopped by the user, or ended by the device otherwise: no sequencing.
        m_state.playState = shell::PlayState::Stop;
    }
}

void PlaybackControl::wMP_Click() {
    // The same stop request as a click on the screen. The screen's test of the device-done
    // flag never matters here: Done runs to its end before any click is handled.
    m_window.Form_Click();
}

}  // namespace melodrix::playback
