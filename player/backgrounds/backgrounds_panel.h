// The backgrounds of the main window: the panel frmL(1)'s switch between slide show and video
// clip (cmdClipImg), the clip and picture lists, the period selector, the slide timer tmrImg and
// the video player wMP, whose frames go to the lyric screen's background layer. The playback
// control and the two sequencings call the steps below at start, end and stop of play; the
// display tick's page turn asks takeReadyPicture().
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QSize>
#include <QTimer>

#include "background_picture.h"
#include "program_random.h"
#include "shared_state.h"
#include "video_player.h"

namespace melodrix::shell {
class MainWindow;
class SettingsPanel;
}  // namespace melodrix::shell

namespace melodrix::backgrounds {

class BackgroundLayer;

class BackgroundsPanel : public QObject {
    Q_OBJECT
public:
    // Connects to the controls of the window's settings panel and fills the window's
    // prepareBackground and resizeVideoPlayer hooks; the stopPlayback hook gets the video and
    // timer steps after whatever it did before. `player` (the real one when null) becomes wMP.
    // `save` is the program's settings save (empty: the record alone, skipped while busy).
    BackgroundsPanel(shell::MainWindow& window, shell::SharedState& state,
                     std::unique_ptr<video::VideoPlayer> player = {},
                     std::function<void()> save = {});
    ~BackgroundsPanel() override;

    // The lyric screen's background layer (not owned; may be null: frames are then dropped).
    void setLayer(BackgroundLayer* layer);

    video::VideoPlayer& wMP() { return *m_player; }
    QTimer& tmrImg() { return m_tmrImg; }
    BackgroundPicture& picture() { return m_picture; }

    // Handlers, named after their control and event.
    void cmdClipImg_Click();
    void File2_Click();
    void File3_Click();
    void ComboTimer_Click();
    void tmrImg_Timer();

    // The whole preparation for a client area of `clientSize` pixels (load, full screen): the
    // state is left at prepared. Failures leave PIC.BMP and the shown picture as they were.
    void prepareBackground(QSize clientSize);

    // --- Called by the playback control and the sequencings ---
    // Video clip mode (cmdClipImg on) and whether File2 has a clip selected.
    bool videoClipMode() const;
    bool clipSelected() const;
    // Start playback: the selected clip plays on screen, or in slide show mode tmrImg runs.
    void startPlayback();
    // End of play (Done): the clip stops where it is (still shown); tmrImg off.
    void endOfPlay();
    // Stop by the user: the clip stops and is parked out of sight, tmrImg off; every step runs
    // even if an earlier one failed.
    void stopByUser();
    // End of a sequence: slide show mode stops tmrImg; video clip mode hides and parks the clip.
    void endSequence();
    // The next-clip step of both sequencings: in video clip mode with the clip flag clear (the
    // clip ran out during the song) the next clip of File2 is selected, wrapping to the first,
    // which loads it into wMP, and the clip flag is set. A clip still running is kept.
    void nextClipStep();
    // The display tick's page turn: true when the slide show's ready picture is to be shown now
    // (slide show mode, state ready); the state is then idle and the slide show goes on.
    bool takeReadyPicture();

private:
    shell::SettingsPanel& panel() const;
    bool videoOnScreen() const;
    void showFrame(const QImage& frame);
    void saveSettings();

    shell::MainWindow& m_window;
    shell::SharedState& m_state;
    std::function<void()> m_save;
    std::unique_ptr<video::VideoPlayer> m_player;
    platform::ProgramRandom m_random;
    BackgroundPicture m_picture;
    QTimer m_tmrImg;
    BackgroundLayer* m_layer = nullptr;
};

}  // namespace melodrix::backgrounds
