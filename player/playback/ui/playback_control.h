// Playback control: starts the prepared song on the media device, feeds its status updates to
// the karaoke screen, handles the end of play (cleaning the screen and handing over to the
// sequencing of the selected source) and the stop by the user. It owns the play state and
// announces each change with playStateChanged; the main window follows it.
#pragma once

#include <QLabel>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "player/playback/display_tick.h"
#include "player/settings/song_choices.h"
#include "player/sources/song_playback.h"
#include "player/window/play_state.h"

namespace melodrix::media {
class MediaDevice;
}
namespace melodrix::video {
class VideoPlayer;
}
namespace melodrix::window {
class MainWindow;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::playback {

class KaraokeScreen;

// The one line the lyric screen shows for a song the device could not play: the song as the
// user chose it (its file or title; may be empty) and the device's reason (may be empty).
QString unplayableLine(const QString& name, const QString& reason);

class PlaybackControl : public QObject, public sources::SongPlayback {
    Q_OBJECT
public:
    // Listens to `device` (Done, status updates) and `video` (click, end of clip) when given,
    // fills the window's stop and exit hooks and has the window follow the play state. All of
    // them must outlive this object.
    PlaybackControl(window::MainWindow& window, window::SharedState& state,
                    media::MediaDevice& device, KaraokeScreen& screen,
                    video::VideoPlayer* video = nullptr);

    // What other modules provide. The slide show timer tmrImg (backgrounds) and the hidden
    // picture form srForm.
    std::function<void(bool enabled)> setSlideTimer;
    std::function<bool()> slideTimerEnabled;
    std::function<void()> hidePictureForm;
    // The sequencings' clip step (backgrounds): in video clip mode, a clip that ran out during
    // the song gives way to the next one of File2 and the clip flag is set again.
    std::function<void()> nextClipStep;
    // After a song's end, before the source's sequencing: true when something else takes the
    // turn (a guest's song waits); the sequence then waits for it.
    std::function<bool()> takeTurn;

    // Before a song with words: the karaoke screen's layout for its longest row (cp1251).
    void layOutRows(std::u32string_view longestRow) override;

    window::PlayState playState() const override { return m_playState; }
    void startPlayback(const sources::SongToStart& song) override;
    // The device's status update: the display tick at its position.
    void MCI_StatusUpdate();
    // End of play (Done); `notifyCode` 1 is a natural end, 8 a failure for `failureReason`.
    void MCI_Done(int notifyCode, const QString& failureReason = {});
    // A click on the video: the stop by the user without the device-done test.
    void wMP_Click();
    // The clip has run out and rewound.
    void wMP_PositionChange();

    void stopSequence() override;
    void endSequence() override;
    // In slide show mode tmrImg stops; in video clip mode with a clip chosen the video player
    // is hidden and parked out of sight. The play state and the panel stay as they are.
    void parkBackground();
    // The clip step of the sequencings (nothing until the backgrounds provide it).
    void clipStep() override;
    void setSequencing(sources::Source source, std::function<void()> next) override;

    // The singer's keys while a song plays: key and tempo steps, for an MP3+G or LRC song '[' and
    // ']' for its words or picture 50 ms earlier or later, for a MIDI song M for the
    // guide melody off and on, shown for a moment over the lyric screen and remembered for the
    // song (Backspace returns all to normal and forgets it); '+' and '-' the volume of every
    // song, remembered across runs. False for any other key.
    bool singerKey(int qtKey);
    // The label that shows the last change (hidden when none is shown).
    const QLabel& keyTempoLabel() const { return *m_keyTempoLabel; }

signals:
    // Every change of the play state, as it happens.
    void playStateChanged(window::PlayState state);

private:
    void setPlayState(window::PlayState state);
    void showKeyTempo(const QString& text);
    // The singer's choices per song (settings/song_choices.h): read from the user data folder
    // when first needed, written whole at every change. A file that cannot be read or written
    // is logged and costs only the remembering.
    settings::SongChoices& songChoices();
    void restoreSongChoice();
    // The playing song's melody channel (lyrics/melody_channel.h), found when first asked.
    std::optional<int> melodyChannel();
    void switchMelody();
    void rememberSongChoice();
    // The offset keys of an MP3+G or LRC song: its words or picture moved by `stepMs`, shown
    // and remembered.
    void moveSongOffset(int stepMs);
    // The position the screen shows at the heard `heard`: for an audio song with words or
    // picture, moved by the song's and the sound device's offsets.
    std::int32_t shownPosition(std::int32_t heard) const;
    std::filesystem::path volumeFile() const;
    void changeVolume(int step);
    bool clipMode() const;
    bool clipSelected() const;
    void stopDeviceAndBackground();
    // The chosen source's sequencing after a song (play state Wait); without one the sequence
    // ends and the panel comes back.
    void runSequencing();
    // Done with a failure while the song played: one line on the screen naming the song and
    // saying why.
    void showUnplayable(const QString& reason);
    // Auto play after that line: the next song of the sequence, unless the user went back.
    void goOnAfterUnplayable();

    window::MainWindow& m_window;
    window::SharedState& m_state;
    media::MediaDevice& m_device;
    KaraokeScreen& m_screen;
    video::VideoPlayer* m_video;
    window::PlayState m_playState = window::PlayState::Wait;
    // Plays sent to the device whose Done has not come yet: more than one while a song started
    // over a playing one waits for the replaced song's Done.
    int m_playsRunning = 0;
    sources::SongToStart m_song;
    std::function<void()> m_discSequencing;
    std::function<void()> m_karaokeSequencing;
    std::optional<settings::SongChoices> m_songChoices;
    std::optional<std::optional<int>> m_melodyChannel;
    int m_songOffsetMs = 0;         // the playing song's, remembered with its key
    int m_soundOffsetMs = 0;        // the user's sound device's, read at each song's start
    bool m_volumeRestored = false;  // the remembered volume set on the device (first song)
    QLabel* m_keyTempoLabel;
    QTimer* m_keyTempoTimer;
    QTimer* m_unplayableTimer;
};

}  // namespace melodrix::playback
