#include "panel_wiring.h"

#include "files_wiring.h"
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
    // The karaoke files: browser, search, play and sequencing, play-list folders. Songs start
    // once the playback control is given to it (FilesPanel::setPlayback).
    files::attachFilesPanel(window, state);
}

}  // namespace melodrix::shell
