// Joins the karaoke-file panel to the main window: its controls, the load's list of play-list
// folders and the source switch's karaoke side. The panel is owned by the window.
#pragma once

namespace melodrix::shell {
class MainWindow;
struct SharedState;
}  // namespace melodrix::shell

namespace melodrix::files {

class FilesPanel;

FilesPanel* attachFilesPanel(shell::MainWindow& window, shell::SharedState& state);

}  // namespace melodrix::files
