/*
 * Creates the panel as the window's child, then registers two load steps and a hook that all use
 * that one pointer.
 */
#include "player/files/ui/files_wiring.h"

#include "player/files/ui/files_panel.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"

namespace melodrix::files {

FilesPanel* attachFilesPanel(window::MainWindow& window, window::SharedState& state) {
    auto* files = new FilesPanel(window.panel(), state, &window);
    window.addLoadStep("the karaoke-file browser", [files] { files->showStartFolder(); });
    // The path is put together when the step runs, so `state` must still be alive by then.
    window.addLoadStep("the play-list folders",
                       [files, &state] { files->readFileSys(state.userDataFolder + "PlayLists"); });
    window::MainWindowHooks& hooks = window.hooks();
    hooks.prepareKaraokeSource = [files] {
        files->showKaraokeSource();
        return true;
    };
    return files;
}

}  // namespace melodrix::files
