#include "panel_wiring.h"

#include "backgrounds_panel.h"
#include "main_window.h"
#include "shared_state.h"

namespace melodrix::shell {

void attachPanels(MainWindow& window, SharedState& state) {
    // The disc songs (grid, play lists, search, lyric text), the karaoke files (browser,
    // play-list folders), playback (media device, lyric screen, text style) and the
    // backgrounds (slide show, clips, moving picture) attach here as they are built.
    // The slide show, the clips and wMP; owned by the window. It adds its video and timer
    // steps to the stop hook, so it attaches after the playback control.
    new backgrounds::BackgroundsPanel(window, state);
}

}  // namespace melodrix::shell
