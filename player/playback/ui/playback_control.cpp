/*
 * Plays songs through the media device and keeps the screen, the background and the settings panel
 * in step with it. startPlayback opens the song, takes back the singer's remembered choices and
 * plays it; the device's position reports then move the words or the picture. When the device says
 * it is done, the song is cleared away, and the play state and the notify code decide between the
 * next song, a notice about the failure and a plain stop. The singer's keys change key, tempo,
 * melody, offset and volume during play. The play state ties these paths together: each stop sets
 * it, and a late signal is judged by it.
 */
#include "player/playback/ui/playback_control.h"

#include <algorithm>

#include "platform/base/file_error.h"
#include "platform/grid/folder_lists.h"
#include "platform/media/key_tempo.h"
#include "platform/media/media_device.h"
#include "platform/video/video_player.h"
#include "player/lyrics/melody_channel.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/song_offset.h"
#include "player/settings/record_file.h"
#include "player/settings/volume_setting.h"
#include "player/window/main_window.h"
#include "player/window/optional_step.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/slot_guard.h"
#include "player/window/window_log.h"
#include "player/window/window_placement.h"

namespace melodrix::playback {

namespace {
// The time between position reports while a song needs them; an interval of 0 switches them off.
constexpr int kStatusIntervalMs = 10;
// How long the singer sees a change of key or tempo.
constexpr int kKeyTempoShownMs = 1500;
const QString kMelodyOff = QStringLiteral("Мелодия выкл.");
// How long a song that could not be played is announced before auto play goes on.
constexpr int kUnplayableShownMs = 3000;
}  // namespace

// Without a name the line is a general sentence. The reason is formatted in a string of its own,
// so a "%1" inside a song's name is left as it is. For "a.mid" and "no file" the line ends in
// "a.mid (no file)".
QString unplayableLine(const QString& name, const QString& reason) {
    QString line = name.isEmpty() ? QStringLiteral("Песню не удалось воспроизвести")
                                  : QStringLiteral("Не удалось воспроизвести: %1").arg(name);
    if (!reason.isEmpty()) line += QStringLiteral(" (%1)").arg(reason);
    return line;
}

// The window, state, device and screen are used for as long as this object lives, so they must
// outlive it. The video may be null; the steps that need it are then skipped.
PlaybackControl::PlaybackControl(window::MainWindow& window, window::SharedState& state,
                                 media::MediaDevice& device, KaraokeScreen& screen,
                                 video::VideoPlayer* video)
    : QObject(&window),
      m_window(window),
      m_state(state),
      m_device(device),
      m_screen(screen),
      m_video(video),
      m_keyTempoLabel(new QLabel(&window)),
      m_keyTempoTimer(new QTimer(this)),
      m_unplayableTimer(new QTimer(this)) {
    m_keyTempoLabel->setObjectName(QStringLiteral("keyTempoLabel"));
    m_keyTempoLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: #FFFFFF; background-color: rgba(0, 0, 0, 170); border: 1px solid #9AA8BC;"
        " border-radius: 6px; padding: 6px 14px; font-size: 22px; font-weight: bold; }"));
    m_keyTempoLabel->hide();
    m_keyTempoTimer->setSingleShot(true);
    m_keyTempoTimer->setInterval(kKeyTempoShownMs);
    connect(m_keyTempoTimer, &QTimer::timeout, m_keyTempoLabel, &QLabel::hide);
    m_unplayableTimer->setSingleShot(true);
    m_unplayableTimer->setInterval(kUnplayableShownMs);
    connect(m_unplayableTimer, &QTimer::timeout, this,
            window::guarded([this] { goOnAfterUnplayable(); }));
    // The result tells the window whether the key was used here; on false it can go on to its
    // other uses.
    window.hooks().singerKey = [this](int qtKey) { return singerKey(qtKey); };
    connect(&device, &media::MediaDevice::done, this,
            window::guarded([this](int code, const QString& reason) { MCI_Done(code, reason); }));
    connect(&device, &media::MediaDevice::statusUpdate, this,
            window::guarded([this] { MCI_StatusUpdate(); }));
    if (video != nullptr) {
        connect(video, &video::VideoPlayer::click, this, window::guarded([this] { wMP_Click(); }));
        connect(video, &video::VideoPlayer::positionChange, this,
                window::guarded([this] { wMP_PositionChange(); }));
    }
    screen.setStopStatusUpdates([this] { m_device.setUpdateInterval(0); });
    // A Done that arrives after this hook finds the state at Stop and so starts no next song.
    window.hooks().stopPlayback = [this] {
        stopDeviceAndBackground();
        setPlayState(window::PlayState::Stop);
    };
    connect(this, &PlaybackControl::playStateChanged, &window,
            &window::MainWindow::followPlayState);
    // The signal comes only with a change, so the window is told the first state directly.
    window.followPlayState(m_playState);
    window.hooks().exitDevice = [this] { m_device.command(QStringLiteral("Exit")); };
}

// Tries the offset keys first, then M, the volume and last the key and tempo. False means that
// nothing was changed here. The volume keys ask for no playing song; the offset keys need one that
// is timed in ms.
bool PlaybackControl::singerKey(int qtKey) {
    if (const auto offsetStep = offsetStepForKey(qtKey)) {
        if (!m_song.timedInMs || m_playState != window::PlayState::Play) return false;
        moveSongOffset(*offsetStep);
        return true;
    }
    if (qtKey == Qt::Key_M) {
        if (!m_device.keySupported()) return false;
        switchMelody();
        return true;
    }
    if (const auto volumeStep = media::volumeStepForKey(qtKey)) {
        changeVolume(*volumeStep);
        return true;
    }
    const auto step = media::keyTempoStepForKey(qtKey);
    if (!step) return false;
    const QString text = media::applyKeyTempoStep(m_device, *step);
    if (text.isEmpty()) return false;  // no song open: nothing changes, the key goes on as before
    // A reset also brings the melody back and drops the song's own offset. The sound device's
    // offset stays, as it does not belong to the song. The values are then remembered like any
    // other change.
    if (*step == media::KeyTempoStep::Reset) {
        m_device.setMutedChannel(-1);
        m_songOffsetMs = 0;
    }
    showKeyTempo(text);
    rememberSongChoice();
    return true;
}

std::filesystem::path PlaybackControl::volumeFile() const {
    return std::filesystem::path(m_state.userDataFolder) / settings::kVolumeFileName;
}

// The sum is held within 0 to 100: 95 and a step of 10 give 100. The device takes the volume
// before it is saved, so a file that can't be written costs only the memory of it, not the change.
void PlaybackControl::changeVolume(int step) {
    const int percent = std::clamp(m_device.volumePercent() + step, 0, 100);
    m_device.setVolumePercent(percent);
    showKeyTempo(media::volumeText(percent));
    try {
        settings::saveVolumePercent(volumeFile(), percent);
    } catch (const FileError& error) {
        qCWarning(logPlayback) << "the volume not kept:" << error.what();
    }
}

void PlaybackControl::showKeyTempo(const QString& text) {
    // Shown where the singer sees the words: the main window or the singers' screen.
    QWidget* host = m_screen.widget().parentWidget();
    if (host == nullptr) {
        host = &m_window;
    }
    // The host changes when the lyric widget moves to another parent. Qt hides a widget that is
    // given a new parent, so the show() below is needed even if the label was visible.
    if (m_keyTempoLabel->parentWidget() != host) {
        m_keyTempoLabel->setParent(host);
    }
    m_keyTempoLabel->setText(text);
    // The size must fit the new text before the label is centred, since the centring uses its
    // width.
    m_keyTempoLabel->adjustSize();
    m_keyTempoLabel->move(window::centredOffset(host->width(), m_keyTempoLabel->width()), 16);
    m_keyTempoLabel->show();
    m_keyTempoLabel->raise();
    // Starting a running timer begins its time again, so with quick key presses the label stays
    // until 1.5 s after the last one.
    m_keyTempoTimer->start();
}

// Loads the file at the first use and keeps the choices in memory from then on. A problem in
// loading is logged, and play goes on with whatever choices the loader returned.
settings::SongChoices& PlaybackControl::songChoices() {
    if (!m_songChoices) {
        const auto path =
            std::filesystem::path(m_state.userDataFolder) / settings::kSongChoicesFileName;
        auto loaded = settings::loadSongChoices(path);
        if (!loaded.problem.empty()) {
            qCWarning(logPlayback)
                << "the singer's keys per song:" << QString::fromStdString(path.string())
                << QString::fromStdString(loaded.problem);
        }
        m_songChoices = std::move(loaded.choices);
    }
    return *m_songChoices;
}

// The new state is stored before the signal goes out, so a slot that asks for it gets the new one.
// Setting the same state again tells nobody.
void PlaybackControl::setPlayState(window::PlayState state) {
    if (state == m_playState) return;
    m_playState = state;
    emit playStateChanged(state);
}

// Gives the device the choices kept for this song and shows the singer those that differ from the
// normal. It must run after Open, which sets the song's own key and tempo, and after the offset
// has been put to 0. It saves nothing, so starting a song does not write the file.
void PlaybackControl::restoreSongChoice() {
    if (m_song.identity.empty()) return;
    const auto choice = songChoices().find(m_song.identity);
    if (!choice) return;
    if (m_song.timedInMs) m_songOffsetMs = choice->offsetMs;
    if (m_device.keySupported()) m_device.setTranspose(choice->key);
    if (m_device.tempoSupported()) m_device.setTempoPercent(choice->tempoPercent);
    QString text;
    // The text is made from what the device reports, not from the kept choice, so a key or tempo
    // it did not take is not announced.
    if (m_device.transpose() != 0 || m_device.tempoPercent() != 100) {
        text = media::keyTempoText(m_device.transpose(), m_device.tempoPercent());
    }
    if (choice->melodyOff && m_device.keySupported()) {
        if (const auto channel = melodyChannel()) {
            m_device.setMutedChannel(*channel);
            text = text.isEmpty() ? kMelodyOff : text + QStringLiteral(", ") + kMelodyOff.toLower();
        }
    }
    if (m_songOffsetMs != 0) {
        const QString offset = offsetText(m_songOffsetMs);
        text = text.isEmpty() ? offset : text + QStringLiteral(", ") + offset;
    }
    if (!text.isEmpty()) showKeyTempo(text);
}

// The optional has two levels: an empty outer one means the search has not been made for this
// song, an empty inner one that it found nothing. The outer one is filled first, so a failed
// search is remembered too and the file is not read again at each press of M.
std::optional<int> PlaybackControl::melodyChannel() {
    if (!m_melodyChannel) {
        m_melodyChannel.emplace();
        if (m_song.events == nullptr) return std::nullopt;
        std::vector<double> syllables;
        // The times of the sung syllables are what the channels' notes are compared with; without
        // any syllable there is no search.
        for (const lyrics::LyricEvent& event : m_song.events->events()) {
            if (event.kind >= lyrics::kSyllableEvent) syllables.push_back(event.time);
        }
        const std::filesystem::path& file = m_song.file;
        try {
            // Only a MIDI file has channels; an audio file is not read beyond its first bytes.
            const auto start = settings::readFileStart(file, 4);
            if (syllables.empty() || std::string(start.begin(), start.end()) != "MThd") {
                return std::nullopt;
            }
            *m_melodyChannel = lyrics::findMelodyChannel(settings::readWholeFile(file), syllables);
        } catch (const FileError& error) {
            qCWarning(logPlayback) << "melody not looked for:" << error.what();
        }
    }
    return *m_melodyChannel;
}

void PlaybackControl::switchMelody() {
    const auto channel = melodyChannel();
    if (!channel) {
        showKeyTempo(QStringLiteral("Мелодия не найдена"));
        return;
    }
    // A negative muted channel means that none is muted, so the device itself holds the switch's
    // position.
    const bool off = m_device.mutedChannel() < 0;
    m_device.setMutedChannel(off ? *channel : -1);
    showKeyTempo(off ? kMelodyOff : QStringLiteral("Мелодия вкл."));
    rememberSongChoice();
}

// At the limit a further step leaves the offset where it is, but the label is shown again, so the
// singer sees that the key was taken.
void PlaybackControl::moveSongOffset(int stepMs) {
    const int offset =
        std::clamp(m_songOffsetMs + stepMs, -settings::kMaxOffsetMs, settings::kMaxOffsetMs);
    m_songOffsetMs = offset;
    showKeyTempo(offsetText(offset));
    rememberSongChoice();
}

// Turns the heard position into the one the words and picture follow. Heard 980 with a song offset
// of −50 shows 1030; heard 1130 with a device offset of 150 shows 980. Positions of songs not
// timed in ms pass unchanged, as the offsets are in ms.
std::int32_t PlaybackControl::shownPosition(std::int32_t heard) const {
    if (!m_song.timedInMs) return heard;
    // A negative offset shows the words and picture sooner: they are ahead of the sound.
    const std::int64_t shown = std::int64_t{heard} - m_songOffsetMs - m_soundOffsetMs;
    // The difference is worked out in 64 bits, so it can't overflow, and held at 0 or above: heard
    // 20 with an offset of 50 shows 0, not −30.
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, shown));
}

// Stores the present key, tempo, melody switch and offset together, read from the device where it
// holds them, so it must be called after the change. A song without an identity has nothing to be
// remembered under.
void PlaybackControl::rememberSongChoice() {
    if (m_song.identity.empty()) return;
    const settings::SongChoice choice{.key = m_device.transpose(),
                                      .tempoPercent = m_device.tempoPercent(),
                                      .melodyOff = m_device.mutedChannel() >= 0,
                                      .offsetMs = m_songOffsetMs};
    // The file is written only when set() returns true. If the writing fails, the choice still
    // holds in memory for later songs of this run.
    if (!songChoices().set(m_song.identity, choice)) return;
    const auto path =
        std::filesystem::path(m_state.userDataFolder) / settings::kSongChoicesFileName;
    try {
        settings::saveSongChoices(path, songChoices());
    } catch (const FileError& error) {
        qCWarning(logPlayback) << "the singer's keys per song not kept:" << error.what();
    }
}

// The switch decides which background goes with a song: the video clip when on, the slide timer
// when off.
bool PlaybackControl::clipMode() const { return m_window.panel().cmdClipImg.value(); }

// The list's index is negative while no clip is chosen.
bool PlaybackControl::clipSelected() const { return m_window.panel().File2->listIndex() >= 0; }

// The order matters: what the last song left is cleared first, then the device opens the file,
// takes the remembered choices and plays, and the state changes last, when the song is already
// running.
void PlaybackControl::startPlayback(const sources::SongToStart& song) {
    // With a singers' screen the song plays there and the host keeps the panel.
    if (!m_window.singersScreenShown()) {
        m_window.panel().hide();
    }
    m_keyTempoLabel
        ->hide();  // a new song starts at its own key and tempo, or the one it was left at
    // This copies the pointers to the events and the graphics, not what they point to. The caller
    // must keep those alive while the song is in use, as the melody search reads the events later.
    m_song = song;
    m_melodyChannel.reset();
    // A song started by hand during the notice must not be replaced by the auto play that was
    // waiting.
    m_unplayableTimer->stop();
    m_state.busy = false;
    m_state.clipFlag = 1;
    m_screen.start(song.events, song.rows);
    // Put to 0 before the kept choice is read, or a song without one would take over the offset of
    // the song before it.
    m_songOffsetMs = 0;
    // Read at every start, so a value changed on the panel counts from the next song on.
    m_soundOffsetMs = song.timedInMs ? settings::readSoundOffset(m_state.userDataFolder) : 0;
    if (song.graphics != nullptr) {
        m_screen.widget().showCdg(*song.graphics);
    } else {
        m_screen.widget().clearCdg();
    }
    if (!m_volumeRestored) {
        // The user data folder is known by the first song; the volume stays on the device after.
        m_volumeRestored = true;
        m_device.setVolumePercent(settings::loadVolumePercent(volumeFile()));
    }
    m_device.setFileName(QString::fromStdString(song.file.string()));
    m_device.command(QStringLiteral("Open"));
    restoreSongChoice();  // Open set the song's own key and tempo
    m_device.command(QStringLiteral("Play"));
    // Counts the plays whose Done is still to come. A song started over a playing one makes it 2;
    // the old song's Done brings it to 1 and is passed over, and the new song's own Done brings it
    // to 0 and ends the play.
    ++m_playsRunning;
    // A song without a timeline plays without position reports: the interval keeps its 0.
    if ((song.events != nullptr && song.events->count() > 0) || song.graphics != nullptr) {
        m_device.setUpdateInterval(kStatusIntervalMs);
    }
    if (clipMode()) {
        if (clipSelected() && m_video != nullptr) {
            m_video->play();
            m_video->setVisible(true);
            m_video->setTop(0);
        }
    } else if (setSlideTimer) {
        setSlideTimer(true);
    }
    setPlayState(window::PlayState::Play);
}

void PlaybackControl::layOutRows(std::u32string_view longestRow) {
    m_screen.layOutRows(longestRow);
}

// Puts away what startPlayback brought up. The video is hidden and moved to its parking place but
// not stopped here; MCI_Done or stopDeviceAndBackground does that.
void PlaybackControl::parkBackground() {
    if (!clipMode()) {
        if (setSlideTimer) {
            setSlideTimer(false);
        }
    } else if (clipSelected() && m_video != nullptr) {
        m_video->setVisible(false);
        m_video->setTop(video::VideoPlayer::kParkedTop);
    }
}

void PlaybackControl::clipStep() {
    if (nextClipStep) {
        nextClipStep();
    }
}

// Changes only the state; the background and the panel stay as they are, unlike in endSequence.
void PlaybackControl::stopSequence() { setPlayState(window::PlayState::Stop); }

void PlaybackControl::endSequence() {
    setPlayState(window::PlayState::Stop);
    parkBackground();
    m_window.panel().show();
    m_window.panel().raise();
}

// Keeps one way to the next song for the disc and one for every other source. runSequencing picks
// between them when a song ends, by the panel's switch at that moment.
void PlaybackControl::setSequencing(sources::Source source, std::function<void()> next) {
    (source == sources::Source::Disc ? m_discSequencing : m_karaokeSequencing) = std::move(next);
}

void PlaybackControl::MCI_StatusUpdate() {
    const std::int32_t position = shownPosition(m_device.position());
    if (m_song.graphics != nullptr) {
        // The picture has no words: the walk would end at once and stop the reports.
        m_screen.widget().setHeardPosition(position);
        return;
    }
    m_screen.statusUpdate(position);
}

void PlaybackControl::MCI_Done(int notifyCode, const QString& failureReason) {
    // Held at 0, so a Done that belongs to no counted play can't make the count negative and upset
    // the next song's.
    m_playsRunning = std::max(0, m_playsRunning - 1);
    if (m_playsRunning > 0) {
        // The Done of a song replaced by the one now playing (started from the panel beside a
        // singers' screen): the new song plays on.
        qCDebug(logPlayback) << "a replaced song's Done:" << notifyCode;
        return;
    }
    // The flag is up only while the device and the screen are being cleared, and is down again
    // before any next song starts.
    m_window.deviceDone = 1;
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
    m_screen.widget().clearCdg();
    m_window.deviceDone = 0;
    if (hidePictureForm) {
        hidePictureForm();
    }
    // Only a song that ran to its end in the Play state leads to the next one. Wait comes first,
    // because startPlayback sets Play again and setPlayState would tell nobody if the state had
    // never left it.
    if (m_playState == window::PlayState::Play &&
        notifyCode == media::MediaDevice::kNotifySuccessful) {
        setPlayState(window::PlayState::Wait);
        runSequencing();
        return;
    }
    if (m_playState == window::PlayState::Play &&
        notifyCode == media::MediaDevice::kNotifyFailure) {
        showUnplayable(failureReason);
        return;
    }
    // Reached when the play was stopped beforehand or the device gave some other code. Here the
    // panel is not brought back.
    setPlayState(window::PlayState::Stop);
}

// takeTurn is asked first; when it returns true it has seen to what comes next, and the source's
// own sequencing is not called.
void PlaybackControl::runSequencing() {
    if (takeTurn && takeTurn()) return;
    const auto& next =
        m_window.panel().cmdFixSource.value() ? m_karaokeSequencing : m_discSequencing;
    if (next) {
        next();
        return;
    }
    // No sequencing for this source: the sequence ends here, the panel comes back.
    endSequence();
}

void PlaybackControl::showUnplayable(const QString& reason) {
    // A blank screen would leave the user guessing: it says which song failed and why, a click
    // or Esc goes back to the panel, and auto play goes on by itself after a moment.
    setPlayState(window::PlayState::Unplayable);
    const QString name = QString::fromStdString(m_song.name);
    qCWarning(logPlayback) << "could not play" << name << "from"
                           << QString::fromStdString(m_song.file.string()) << "-" << reason;
    m_screen.widget().showNotice(unplayableLine(name, reason));
    const window::SettingsPanel& p = m_window.panel();
    // Each source has an auto play switch of its own. With it off no timer runs, and the notice
    // stays until the user does something.
    const bool autoPlay = p.cmdFixSource.value() ? p.chAutoPlayKar.value() : p.chAutoPlay.value();
    if (autoPlay) {
        m_unplayableTimer->start();
    }
}

void PlaybackControl::goOnAfterUnplayable() {
    // The user may have gone back to the panel meanwhile.
    if (m_playState != window::PlayState::Unplayable) {
        return;
    }
    // The notice goes before the next song is looked for, and from here the way is the same as
    // after a song that ended well.
    m_screen.widget().clearTextLayer();
    setPlayState(window::PlayState::Wait);
    runSequencing();
}

// Does not ask which background is in use but puts both away, so it also fits when the switch was
// changed during the song. The play state is left to the callers, who set it afterwards.
void PlaybackControl::stopDeviceAndBackground() {
    // Each step on its own, whatever the one before did.
    window::optionalStep("the device's stop", [&] { m_device.command(QStringLiteral("Stop")); });
    window::optionalStep("the device's close", [&] { m_device.command(QStringLiteral("Close")); });
    if (m_video != nullptr) {
        window::optionalStep("the video's stop", [&] { m_video->stop(); });
        window::optionalStep("parking the video",
                             [&] { m_video->setTop(video::VideoPlayer::kParkedTop); });
        window::optionalStep("hiding the video", [&] { m_video->setVisible(false); });
    }
    window::optionalStep("the picture's end", [&] { m_screen.widget().clearCdg(); });
    window::optionalStep("the slide timer's stop", [&] {
        if (setSlideTimer) {
            setSlideTimer(false);
        }
    });
}

// A click counts only while a song plays and the state is not busy, so a second click after the
// stop does nothing.
void PlaybackControl::wMP_Click() {
    if (m_state.busy || m_playState != window::PlayState::Play) {
        return;
    }
    stopDeviceAndBackground();
    setPlayState(window::PlayState::Stop);
    m_state.busy = false;
    // With a singers' screen the panel may still be up; then there is nothing to clear or bring
    // back here.
    if (!m_window.panel().isVisible()) {
        if (m_window.hooks().clearScreen) {
            window::optionalStep("clearing the lyric screen", m_window.hooks().clearScreen);
        }
        m_window.update();
        m_window.panel().show();
        m_window.panel().raise();
    }
}

// startPlayback sets the flag to 1, and the video's first change of position after that takes it
// to 0.
void PlaybackControl::wMP_PositionChange() { m_state.clipFlag = 0; }

}  // namespace melodrix::playback
