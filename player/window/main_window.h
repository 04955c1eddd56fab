// sForm, the main window: the lyric screen and, over it while no song plays, the settings
// panel frmParam. Owns the window's life cycle (load, activation, stop requests, end), the
// navigation between the panels and the window mode. What the library, playback and
// background panels do at the load, at a stop and at the end comes in through MainWindowHooks.
// It holds the media device MCI and the video player wMP for the panels that play.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "platform/media/media_device.h"
#include "platform/video/video_player.h"
#include "player/window/play_state.h"
#include "player/window/shared_state.h"

namespace melodrix::window {

class SettingsPanel;

// The steps of the main window that other modules fill. Each may be left empty; optional
// steps run with their failures ignored, required ones let melodrix::FileError through.
struct MainWindowHooks {
    // The defaults (set by the window) do what the window itself asks of MCI and wMP; a
    // panel that replaces one takes that over.
    // Load: apply the settings record just read to the text style panel, the font list and
    // the moving picture (required step).
    std::function<void()> applySettings;
    // Load and full-screen mode: prepare PIC.BMP in the user data folder for the window size.
    std::function<void(QSize)> prepareBackground;
    // The client area changed size: the video player follows it (parked out of sight).
    // Default: wMP takes the width and height.
    std::function<void(QSize)> resizeVideoPlayer;
    // Source switch: lay out the content of the chosen source, each source through its own
    // hook. Returns false when it turned the switch itself (which ran the handling again), so
    // this run must stop. Defaults: the disc's turns the switch to the karaoke files when the
    // disc image is missing or empty; the karaoke files' does nothing.
    std::function<bool()> prepareDiscSource;
    std::function<bool()> prepareKaraokeSource;
    // Stop request: stop and close the media device, stop and park the video player, switch
    // the slide timer off, play state Stop. Failures are ignored by the caller. Default: all but
    // the timer.
    std::function<void()> stopPlayback;
    // Stop request while the panel is hidden: clear what the lyric screen shows.
    std::function<void()> clearScreen;
    // End Program and window end: the media device's "Exit" (the default).
    std::function<void()> exitDevice;
    // A key pressed while a song plays (the panel down, or the song on the singers' screen):
    // true when it changed the key or the tempo of the song, which then takes the key press.
    // Empty: no such keys.
    std::function<bool(int qtKey)> singerKey;
    // Ends the program at once. Default: leave the event loop with status 0.
    std::function<void()> endProgram;
    // Paths handed in from outside, the first one counting: dropped on the window (`dropped`;
    // the window lets only a file the browser lists or a folder be dropped) or given to the
    // program (its command line, a later start). The karaoke files' side plays a file as a
    // double-click in the browser does and shows a dropped folder.
    std::function<void(const std::vector<std::filesystem::path>& paths, bool dropped)> openPaths;
};

// The two platform controls the window holds outside frmParam. The application gives the
// real ones; left empty, the window makes the simulated ones (widget tests: no sound, a test
// clock).
struct PlaybackDevices {
    std::unique_ptr<media::MediaDevice> MCI;
    std::unique_ptr<video::VideoPlayer> wMP;
};

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // The video player starts parked out of sight.
    MainWindow(SharedState& state, std::filesystem::path programDataFolder,
               PlaybackDevices devices = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    SettingsPanel& panel() { return *frmParam; }
    MainWindowHooks& hooks() { return m_hooks; }
    // Settings files that the load found larger than their layout (damaged) and wrote back at
    // their true size: the program tells the user once.
    const std::vector<std::string>& cutSettingsFiles() const { return m_cutSettingsFiles; }
    // The program's data folder: templates, Image, Video, ImageRev.
    const std::filesystem::path& programDataFolder() const { return m_programData; }
    // The media device and the video player; they live as long as the window.
    media::MediaDevice& MCI() { return *m_devices.MCI; }
    video::VideoPlayer& wMP() { return *m_devices.wMP; }
    // 1 while the media device's Done handling runs (set there).
    int deviceDone = 0;
    // The play state as the playback control last announced it (Wait before any song). A click
    // or Esc stops only while a song plays or the screen says it could not be played; the
    // singer's keys count only while a song plays.
    PlayState playState() const { return m_playState; }
    void followPlayState(PlayState state);
    const QRegion& redrawRegion() const { return m_redrawRegion; }

    // The window's picture, drawn from the top left corner under everything.
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }

    // The karaoke screen is on a monitor of its own (`area`, its size) or back on this window:
    // the lyric area and the video player follow it, and the panel stays up while songs play.
    void setSingersScreenShown(bool shown, QSize area = {});
    bool singersScreenShown() const { return m_singersScreenShown; }

    // A panel's own set-up at the load, after the settings are read and the window has laid out
    // its own controls (the busy flag is set meanwhile, so nothing is saved). The steps run in
    // the order they were added, each as an optional step named `what`.
    void addLoadStep(std::string what, std::function<void()> step);

    // The handlers, named after their control and event.
    void Form_Load();
    void Form_Activate();
    void Form_Click();
    void Form_KeyDown(int keyCode);
    // The singer's key and tempo keys (hooks().singerKey) while a song plays; true when the key
    // changed the song and is taken. The singers' screen hands its keys in here.
    bool singerKey(int qtKey);
    // Stops what plays as Esc does, so that another song can start at once: the lyric screen
    // is cleared but the panel stays down (the next song would hide it in the same moment).
    // False, doing nothing, while the busy flag is set or the device's Done handling runs.
    bool stopPlaying();
    void Form_Unload();
    void cmdLeft_Click(int index);
    void cmdRight_Click(int index);
    void Check1_Click(int index);
    void cmdAbout_Click();
    void cmdAboutClose_Click();
    void cmdControl_Click();
    void cmdControlClose_Click();
    void CmdExit_Click();
    void cmdScreen_Click();
    void cmdFixSource_Click();

signals:
    void pictureChanged();
    // The window's size changed while it holds the lyric area (a full-screen answer that
    // comes after the song started, a window manager's resize).
    void lyricAreaResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectControls();
    void setDefaultHooks();
    void setUpGrid();
    // The stop request's steps; `showPanel` false leaves the panel down.
    void stopPlaybackSteps(bool showPanel = true);
    // A drag of files from outside over any widget of this window; false when it brings
    // nothing the player opens, so the widget handles it as its own.
    bool dragFromOutside(QEvent* event);
    // Prepares a background for the window's size and makes PIC.BMP the window's picture;
    // returns that picture (null when PIC.BMP cannot be loaded).
    QPixmap prepareWindowPicture();
    // The window's layout for the size it has now (the window system's answer to a mode
    // change): the lyric area, the video player, the panel's place; after a mode change also
    // the screen cleared and, in full-screen mode once the size has come, the new picture.
    void followClientSize(bool modeChanged);
    void fillScreenWithoutWindowManager();
    QString userFile(const char* name) const;
    QString programSubfolder(const char* name) const;

    SharedState& m_state;
    std::filesystem::path m_programData;
    PlaybackDevices m_devices;
    MainWindowHooks m_hooks;
    std::vector<std::string> m_cutSettingsFiles;
    SettingsPanel* frmParam;
    QPixmap m_picture;
    QRegion m_redrawRegion;
    int m_leftGuard = 0;
    int m_rightGuard = 0;
    bool m_ended = false;
    QSize m_laidOutSize;
    bool m_fullScreenPictureDue = false;
    QTimer m_fullScreenFallback;
    QElapsedTimer m_fullScreenAsked;  // for the log: how long the window system took
    // The karaoke screen is shown on a monitor of its own: the lyric area is that window's.
    bool m_singersScreenShown = false;
    PlayState m_playState = PlayState::Wait;
    std::vector<std::pair<std::string, std::function<void()>>> m_loadSteps;
};

}  // namespace melodrix::window
