#include "player/shell/panel_wiring.h"

#include <string>

#include "player/backgrounds/backgrounds_panel.h"
#include "player/disc/ui/disc_panel.h"
#include "player/files/ui/files_panel.h"
#include "player/files/ui/files_wiring.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/playback_control.h"
#include "player/shell/open_files.h"
#include "player/sources/play_switches.h"
#include "player/window/main_window.h"
#include "player/window/shared_state.h"

namespace melodrix::shell {

void attachPanels(window::MainWindow& window, window::SharedState& state) {
    // The disc songs: grid, play lists, search, lyric text; the disc side of the source switch.
    auto* disc = new disc::DiscPanel(window, state);
    // The program's one settings save, which also stores the grid row of the list shown.
    auto save = [disc] { disc->saveSettings(); };
    // The lyric screen, the text style panel and the moving picture.
    auto* screen = new playback::KaraokeScreen(window, state, save);
    // The slide show and the clips of wMP, shown on the lyric screen's background layer.
    auto* backgrounds = new backgrounds::BackgroundsPanel(window, state, save);
    backgrounds->showOn(screen->widget());
    // The one playback control, on the window's media device MCI and video player wMP; both
    // sources' sequencings run through it.
    auto* control =
        new playback::PlaybackControl(window, state, window.MCI(), *screen, &window.wMP());
    control->setSlideTimer = [backgrounds](bool on) { backgrounds->setSlideTimer(on); };
    control->slideTimerEnabled = [backgrounds] { return backgrounds->slideTimerEnabled(); };
    control->nextClipStep = [backgrounds] { backgrounds->nextClipStep(); };
    disc->setPlayback(control);
    // The karaoke files: browser, search, play and sequencing, play-list folders; the karaoke
    // hook of the source switch. Its previews go into the lyric text box both sources share.
    files::FilesPanel* files = files::attachFilesPanel(window, state);
    files->setPlayback(control);
    // Files from outside (a drop, the command line, a later start) play through the browser.
    window.hooks().openPaths = [&window, files, &state](
                                   const std::vector<std::filesystem::path>& paths, bool dropped) {
        openOnMainWindow(window, *files, state, paths, dropped);
    };
    // The four linked play switches of both sources.
    new sources::PlaySwitches(window.panel(), state, &window);
}

}  // namespace melodrix::shell
