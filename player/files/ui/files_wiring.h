// Joins the karaoke-file panel to the main window: its controls, its part of the load (the
// browser on the current folder, the list of play-list folders) and the source switch's karaoke
// hook. The panel is owned by the window.
#pragma once

namespace melodrix::window {
class MainWindow;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::files {

class FilesPanel;

FilesPanel* attachFilesPanel(window::MainWindow& window, window::SharedState& state);

}  // namespace melodrix::files
