#include "panel_wiring.h"

#include "backgrounds_panel.h"
#include "disc_panel.h"
#include "karaoke_screen.h"
#include "main_window.h"
#include "playback_control.h"
#include "shared_state.h"

namespace melodrix::shell {

void attachPanels(MainWindow& window, SharedState& state) {
    // The disc songs (grid, play lists, search, lyric text), the karaoke files (browser,
    // play-list folders), playback (media device, lyric screen, text style) and the
    // backgrounds (slide show, clips, moving picture) attach here as they are built.
    auto* disc = new disc::DiscPanel(window, state);
    // The program's settings save, which also stores the grid row of the list shown.
    auto save = [disc] { disc->saveSettings(); };
    // The lyric screen, the text style panel and the moving picture; owned by the window.
    auto* screen = new playback::KaraokeScreen(window, state, save);
    // The slide show and the clips of wMP, shown on the lyric screen's background layer.
    auto* backgrounds = new backgrounds::BackgroundsPanel(window, state, save);
    backgrounds->showOn(screen->widget());
    // The one playback control, on the window's media device and video player.
    auto* playback =
        new playback::PlaybackControl(window, state, window.MCI(), *screen, &window.wMP());
    playback->setSlideTimer = [backgrounds](bool on) { backgrounds->setSlideTimer(on); };
    playback->slideTimerEnabled = [backgrounds] { return backgrounds->slideTimerEnabled(); };
    playback->nextClipStep = [backgrounds] { backgrounds->nextClipStep(); };
    disc->setPlayback(playback);
}

}  // namespace melodrix::shell
