// Paths handed to the player from outside the browser — the command line, a later start of the
// program, a drop on the main window — opened one way: a karaoke file plays through the
// browser as a double-click there plays it, a dropped folder is shown in the browser, anything
// else is told in one message.
#pragma once

#include <filesystem>
#include <vector>

#include <QString>

#include "player/files/open_target.h"

namespace melodrix::window {
class MainWindow;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::files {
class FilesPanel;
}

namespace melodrix::shell {

// The message for a path the player does not open; empty for a karaoke file.
QString openProblem(files::OpenTarget target, const std::filesystem::path& path);

// On the assembled main window: the first of `paths` plays after what plays has been stopped;
// a folder is shown in the browser when it was `dropped`, told as a problem otherwise. While a
// search runs or a song is being prepared, the search is asked to end and the paths wait for
// the busy flag to clear.
void openOnMainWindow(window::MainWindow& window, files::FilesPanel& files,
                      window::SharedState& state, const std::vector<std::filesystem::path>& paths,
                      bool dropped);

}  // namespace melodrix::shell
