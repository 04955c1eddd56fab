#include "panel_wiring.h"

#include "karaoke_screen.h"
#include "main_window.h"
#include "shared_state.h"

namespace melodrix::shell {

void attachPanels(MainWindow& window, SharedState& state) {
    // The disc songs (grid, play lists, search, lyric text), the karaoke files (browser,
    // play-list folders), playback (media device, lyric screen, text style) and the
    // backgrounds (slide show, clips, moving picture) attach here as they are built.
    // The lyric screen, the text style panel and the moving picture; owned by the window.
    new playback::KaraokeScreen(window, state);
}

}  // namespace melodrix::shell
