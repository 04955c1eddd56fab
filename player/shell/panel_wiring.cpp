#include "panel_wiring.h"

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
    // The lyric screen, the text style panel and the moving picture; owned by the window.
    // Their settings saves are the program's, which also store the grid row of the list shown.
    auto* screen = new playback::KaraokeScreen(window, state, [disc] { disc->saveSettings(); });
    // The one playback control, on the window's media device and video player.
    auto* playback =
        new playback::PlaybackControl(window, state, window.MCI(), *screen, &window.wMP());
    disc->setPlayback(playback);
}

}  // namespace melodrix::shell
