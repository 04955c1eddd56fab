#include "files_wiring.h"

#include <filesystem>
#include <system_error>

#include "files_panel.h"
#include "main_window.h"
#include "settings_panel.h"
#include "shared_state.h"

namespace melodrix::files {

FilesPanel* attachFilesPanel(shell::MainWindow& window, shell::SharedState& state) {
    auto* files = new FilesPanel(window.panel(), state, &window);
    shell::MainWindowHooks& hooks = window.hooks();
    hooks.readFileSys = [files](const std::string& folder) { files->readFileSys(folder); };
    // The disc side of the switch stays with whoever attached it; without a disc panel a
    // missing or empty disc image turns the switch over to the karaoke files.
    hooks.prepareSource = [files, disc = hooks.prepareSource, &window, &state](bool karaoke) {
        if (karaoke) {
            files->showKaraokeSource();
            return true;
        }
        if (disc) {
            return disc(false);
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(state.discImagePath, ec);
        if (ec || size == 0) {
            window.panel().cmdFixSource.setValue(true);
            return false;
        }
        return true;
    };
    return files;
}

}  // namespace melodrix::files
