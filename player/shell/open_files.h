// Paths handed to the player from outside the browser — the command line, a later start of the
// program, a drop on the main window — opened one way: a karaoke file plays through the
// browser as a double-click there plays it, a dropped folder is shown in the browser, anything
// else is told in one message.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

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

// Problems with paths handed over by later starts, told in one box however many come: while
// the box is open, later ones are added to it (the first few listed, the rest counted), so a
// flood of hand-overs never stacks boxes.
class OpenProblemBox {
public:
    // Problems listed in full; later ones are counted.
    static constexpr int kListed = 5;
    // How soon the open box shows what was added to it.
    static constexpr int kTextDelayMs = 100;

    // `parent` names the window the box opens over (none: a box of its own).
    explicit OpenProblemBox(std::function<QWidget*()> parent);
    ~OpenProblemBox();
    OpenProblemBox(const OpenProblemBox&) = delete;
    OpenProblemBox& operator=(const OpenProblemBox&) = delete;

    // Tells `message`; true when that opened a new box, false when it was added to the open
    // one (a message already in it is not told twice).
    bool add(const QString& message);
    // The open box, if any.
    QMessageBox* box() const { return m_box; }

private:
    std::function<QWidget*()> m_parent;
    QPointer<QMessageBox> m_box;
    QStringList m_listed;
    int m_more = 0;
    bool m_textPending = false;
};

// The text of the box that lists `listed` and counts `more` besides.
QString foldedOpenProblems(const QStringList& listed, int more);

}  // namespace melodrix::shell
