// Where the library, playback and background panels join the main window: called once, after
// the window and its controls exist and before its load. Each module creates its panel object
// here (owned by the window), connects it to the controls of frmParam and fills the window's
// hooks.
#pragma once

namespace melodrix::window {
class MainWindow;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::shell {

void attachPanels(window::MainWindow& window, window::SharedState& state);

}  // namespace melodrix::shell
