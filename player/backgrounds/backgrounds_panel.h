// The backgrounds of the main window: the panel frmL(1)'s switch between slide show and video
// clip (cmdClipImg), the clip and picture lists, the period selector, the slide timer tmrImg and
// clips of the window's video player wMP, whose frames go to the lyric screen's background
// layer. The playback control plays, stops and parks wMP and switches tmrImg; the sequencings
// call the clip step below.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QSize>
#include <QTimer>

#include "platform/components/control_handle.h"
#include "platform/system/program_random.h"
#include "platform/video/video_player.h"
#include "player/backgrounds/background_picture.h"
#include "player/window/shared_state.h"

namespace melodrix::window {
class MainWindow;
class SettingsPanel;
}  // namespace melodrix::window

namespace melodrix::playback {
class LyricScreenWidget;
}

namespace melodrix::backgrounds {

class BackgroundLayer;

class BackgroundsPanel : public QObject {
    Q_OBJECT
public:
    // Connects to the controls of the window's settings panel and to its video player wMP, and
    // fills the window's prepareBackground hook. `save` is the program's settings save (empty:
    // the record alone, skipped while busy).
    BackgroundsPanel(window::MainWindow& window, window::SharedState& state,
                     std::function<void()> save = {});
    ~BackgroundsPanel() override;

    // The lyric screen's background layer (not owned; may be null: frames are then dropped).
    void setLayer(BackgroundLayer* layer);
    // The same over the lyric screen widget, which must outlive this panel. The switch
    // "Фон за CD+G" then acts on its CD+G picture.
    void showOn(playback::LyricScreenWidget& screen);

    QTimer& tmrImg() { return m_tmrImg; }
    BackgroundPicture& picture() { return m_picture; }

    // Handlers, named after their control and event.
    void cmdClipImg_Click();
    void File2_Click();
    void File3_Click();
    void ComboTimer_Click();
    void tmrImg_Timer();
    void chkCdgBackground_Click();

    // "Фон за CD+G": the chosen picture, slide show or video shows through a CD+G picture's
    // transparent colour. Off at start.
    const components::CheckBoxHandle& chkCdgBackground() const { return m_chkCdgBackground; }
    bool cdgBackground() const { return m_chkCdgBackground.value(); }

    // The whole preparation for a client area of `clientSize` pixels (load, full screen): the
    // state is left at prepared. A picture that cannot be loaded leaves PIC.BMP as it was, a
    // failed write leaves none; the window keeps the picture it shows either way.
    void prepareBackground(QSize clientSize);

    // --- For the playback control and the two sequencings ---
    // Video clip mode (cmdClipImg on).
    bool videoClipMode() const;
    // The playback control's switch of tmrImg (on at start playback in slide show mode, off at
    // the end of play and at a stop).
    void setSlideTimer(bool enabled);
    bool slideTimerEnabled() const { return m_tmrImg.isActive(); }
    // The next-clip step of both sequencings: in video clip mode with the clip flag clear (the
    // clip ran out during the song) the next clip of File2 is selected, wrapping to the first,
    // which loads it into wMP, and the clip flag is set. A clip still running is kept.
    void nextClipStep();

private:
    window::SettingsPanel& panel() const;
    bool videoOnScreen() const;
    void showFrame(const QImage& frame);
    void clipFailed(const QString& message);
    void saveSettings();

    window::MainWindow& m_window;
    window::SharedState& m_state;
    std::function<void()> m_save;
    video::VideoPlayer& m_player;
    platform::ProgramRandom m_random;
    BackgroundPicture m_picture;
    QTimer m_tmrImg;
    BackgroundLayer* m_layer = nullptr;
    playback::LyricScreenWidget* m_screen = nullptr;
    components::CheckBoxHandle m_chkCdgBackground;
    std::unique_ptr<BackgroundLayer> m_ownLayer;
};

}  // namespace melodrix::backgrounds
