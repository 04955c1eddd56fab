#include "files_wiring.h"

#include "files_panel.h"
#include "main_window.h"
#include "settings_panel.h"
#include "shared_state.h"

namespace melodrix::files {

FilesPanel* attachFilesPanel(shell::MainWindow& window, shell::SharedState& state) {
    auto* files = new FilesPanel(window.panel(), state, &window);
    shell::MainWindowHooks& hooks = window.hooks();
    hooks.readFileSys = [files](const std::string& folder) { files->readFileSys(folder); };
    // The disc side of the switch stays with the hook found here (the disc panel's, or the
    // window's own fall-back to the karaoke files).
    hooks.prepareSource = [files, discSide = std::move(hooks.prepareSource)](bool karaoke) {
        if (karaoke) {
            files->showKaraokeSource();
            return true;
        }
        return discSide ? discSide(false) : true;
    };
    return files;
}

}  // namespace melodrix::files
