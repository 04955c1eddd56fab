#include "player/files/ui/files_wiring.h"

#include "player/files/ui/files_panel.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"

namespace melodrix::files {

FilesPanel* attachFilesPanel(window::MainWindow& window, window::SharedState& state) {
    auto* files = new FilesPanel(window.panel(), state, &window);
    window::MainWindowHooks& hooks = window.hooks();
    hooks.readFileSys = [files](const std::string& folder) { files->readFileSys(folder); };
    hooks.prepareKaraokeSource = [files] {
        files->showKaraokeSource();
        return true;
    };
    return files;
}

}  // namespace melodrix::files
