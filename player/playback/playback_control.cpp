/*
 * Runs one song from start to end: it opens and plays the file on the media device, passes the
 * device's position reports to the lyric screen, and shows a video clip or the slide show behind
 * the words. A play ends either through the device's done signal, which may lead on to the next
 * song, or through a click on the video, which brings the panel back. The shared play state tells
 * these paths apart, so the order in which it changes matters.
 */
#include "playback_control.h"

#include "folder_lists.h"
#include "karaoke_screen.h"
#include "main_window.h"
#include "media_device.h"
#include "settings_panel.h"
#include "shared_state.h"
#include "video_player.h"

namespace melodrix::playback {

namespace {
constexpr int kStatusIntervalMs = 10;
constexpr int kParkedTop = 2000;  // the video player below the visible screen
}  // namespace

// The window becomes the QObject parent and so deletes the control. `video` may be null; each use
// of it is guarded.
PlaybackControl::PlaybackControl(shell::MainWindow& window, shell::SharedState& state,
                                 media::MediaDevice& device, KaraokeScreen& screen,
                                 video::VideoPlayer* video)
    : QObject(&window),
      m_window(window),
      m_state(state),
      m_device(device),
      m_screen(screen),
      m_video(video) {
    connect(&device, &media::MediaDevice::done, this, [this](int code) { MCI_Done(code); });
    connect(&device, &media::MediaDevice::statusUpdate, this, [this] { MCI_StatusUpdate(); });
    if (video != nullptr) {
        connect(video, &video::VideoPlayer::click, this, [this] { wMP_Click(); });
        connect(video, &video::VideoPlayer::positionChange, this, [this] { wMP_PositionChange(); });
    }
    // Unlike the connections above, these callables hold a bare `this` and are not dropped with
    // the control, so they must not be called after it is gone.
    screen.setStopStatusUpdates([this] { m_device.setUpdateInterval(0); });
    window.hooks().stopPlayback = [this] { stopDeviceAndBackground(); };
    window.hooks().exitDevice = [this] { m_device.command(QStringLiteral("Exit")); };
}

bool PlaybackControl::clipMode() const {
    return m_window.panel().cmdClipImg.value();
}

// A negative list index means that no clip is chosen.
bool PlaybackControl::clipSelected() const {
    return m_window.panel().File2->listIndex() >= 0;
}

void PlaybackControl::startPlayback(const LyricEventTable* events, const LyricRowTable* rows) {
    m_window.panel().hide();
    m_state.busy = false;
    // Stays 1 until the clip reports its first position change, see wMP_PositionChange.
    m_state.clipFlag = 1;
    // The screen gets the song's tables before the device plays, so the first position report
    // already finds them.
    m_screen.start(events, rows);
    m_device.setFileName(QString::fromStdString(m_state.mediaFilePath));
    m_device.command(QStringLiteral("Open"));
    m_device.command(QStringLiteral("Play"));
    // A song without a timeline plays without position reports: the interval keeps its 0.
    if (events != nullptr && events->count() > 0) {
        m_device.setUpdateInterval(kStatusIntervalMs);
    }
    // In clip mode without a chosen clip or a video player nothing runs behind the words: the
    // slide timer is not a fallback.
    if (clipMode()) {
        if (clipSelected() && m_video != nullptr) {
            m_video->play();
            m_video->setVisible(true);
            m_video->setTop(0);
        }
    } else if (setSlideTimer) {
        setSlideTimer(true);
    }
    // Set last: until then wMP_Click ignores clicks unless the state was already Play.
    m_state.playState = shell::PlayState::Play;
}

void PlaybackControl::layOutRows(std::u32string_view longestRow) {
    m_screen.layOutRows(longestRow);
}

// Undoes the background part of startPlayback. The clip is only hidden and moved away, not
// stopped; MCI_Done has stopped it before it calls this.
void PlaybackControl::parkBackground() {
    if (!clipMode()) {
        if (setSlideTimer) {
            setSlideTimer(false);
        }
    } else if (clipSelected() && m_video != nullptr) {
        m_video->setVisible(false);
        m_video->setTop(kParkedTop);
    }
}

void PlaybackControl::clipStep() {
    if (nextClipStep) {
        nextClipStep();
    }
}

void PlaybackControl::MCI_StatusUpdate() {
    m_screen.statusUpdate(m_device.position());
}

void PlaybackControl::MCI_Done(int notifyCode) {
    m_window.deviceDone = 1;
    // Reports go off before the device is closed and the rows are cleared.
    m_device.setUpdateInterval(0);
    m_device.command(QStringLiteral("Stop"));
    m_device.command(QStringLiteral("Close"));
    if (clipMode() && clipSelected() && m_video != nullptr) {
        m_video->stop();  // it stays visible
    }
    if (setSlideTimer && slideTimerEnabled && slideTimerEnabled()) {
        setSlideTimer(false);
    }
    m_screen.clearRows();
    // Reset before the sequencing below, which may start the next song.
    m_window.deviceDone = 0;
    if (hidePictureForm) {
        hidePictureForm();
    }
    // Only a song that ended by itself moves on. A done signal that comes after wMP_Click has set
    // Stop falls through to the end.
    if (m_state.playState == shell::PlayState::Play &&
        notifyCode == media::MediaDevice::kNotifySuccessful) {
        m_state.playState = shell::PlayState::Wait;
        const auto& next = m_window.panel().cmdFixSource.value() ? karaokeSequencing : discSequencing;
        if (next) {
            next();
        } else {
            // No sequencing for this source: the sequence ends here, the panel comes back.
            m_state.playState = shell::PlayState::Stop;
            parkBackground();
            m_window.panel().show();
            m_window.panel().raise();
        }
        // Without this return the line below would overwrite with Stop the state that the
        // sequencing has just set, such as Play for a new song.
        return;
    }
    m_state.playState = shell::PlayState::Stop;
}

// Parks the video whatever the clip mode or selection, unlike parkBackground. The play state is
// left to the caller.
void PlaybackControl::stopDeviceAndBackground() {
    // Each step on its own, whatever the one before did.
    shell::optionalStep([&] { m_device.command(QStringLiteral("Stop")); });
    shell::optionalStep([&] { m_device.command(QStringLiteral("Close")); });
    if (m_video != nullptr) {
        shell::optionalStep([&] { m_video->stop(); });
        shell::optionalStep([&] { m_video->setTop(kParkedTop); });
        shell::optionalStep([&] { m_video->setVisible(false); });
    }
    shell::optionalStep([&] {
        if (setSlideTimer) {
            setSlideTimer(false);
        }
    });
}

void PlaybackControl::wMP_Click() {
    if (m_state.busy || m_state.playState != shell::PlayState::Play) {
        return;
    }
    stopDeviceAndBackground();
    m_state.playState = shell::PlayState::Stop;
    m_state.busy = false;
    // startPlayback hid the panel, so normally it has to come back here; if it is already visible,
    // the screen is left as it is.
    if (!m_window.panel().isVisible()) {
        if (m_window.hooks().clearScreen) {
            shell::optionalStep(m_window.hooks().clearScreen);
        }
        m_window.update();
        m_window.panel().show();
        m_window.panel().raise();
    }
}

void PlaybackControl::wMP_PositionChange() {
    m_state.clipFlag = 0;
}

}  // namespace melodrix::playback
