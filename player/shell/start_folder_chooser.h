// lgForm, the start-folder chooser: the user picks the folder with the disc image rmidi.img
// (or any folder of karaoke files); a status line says whether the folder shown holds a usable
// disc image. OK makes it the current folder and the stored disc folder and opens the main
// window; "End Program" ends the program.
#pragma once

#include <filesystem>
#include <functional>

#include <QWidget>

#include "player/sources/source_dialogs.h"
#include "player/window/control_factory.h"
#include "player/window/shared_state.h"

class QLabel;

namespace melodrix::grid {
class DriveList;
class FileList;
class FolderList;
}  // namespace melodrix::grid

namespace melodrix::window {
class LabelDrag;
}

namespace melodrix::shell {

class StartFolderChooser : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 275;
    static constexpr int kHeight = 285;
    static const QColor kGreen;
    static const QColor kRed;
    static const QString kDiscFound;
    static const QString kNoDisc;

    // `programDataFolder` holds the template index; `openMainWindow` runs after OK;
    // `endProgram` on "End Program".
    StartFolderChooser(window::SharedState& state, std::filesystem::path programDataFolder,
                       std::function<void()> openMainWindow, std::function<void()> endProgram,
                       QWidget* parent = nullptr);

    // Reads the stored disc folder, picks the start folder, points the lists at it, centres
    // and shows the window. A missing or unreadable NewList.lst throws melodrix::FileError.
    void open();

    void Dir1_Change();
    void Drive1_Change();
    void cmdButt1_Click();
    void cmdButt2_Click();

    QLabel* Label1;
    grid::DriveList* Drive1;
    grid::FolderList* Dir1;
    grid::FileList* File1;
    window::ButtonHandle cmdButt1;
    window::ButtonHandle cmdButt2;

    // Tells why OK could not take the chosen folder; tests replace it.
    sources::Tell tell = sources::messageBox(this);

    // Gives way to the main window without ending the program (files handed to the program).
    void giveWay();

protected:
    // Enter is OK, Esc is End Program, wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The window manager's close (Alt+F4, its close button) is End Program.
    void closeEvent(QCloseEvent* event) override;

private:
    void showStatus(bool discFound);

    window::SharedState& m_state;
    std::filesystem::path m_programData;
    std::function<void()> m_openMainWindow;
    std::function<void()> m_endProgram;
    window::LabelDrag* m_drag;
    bool m_inDriveFallback = false;
    bool m_leaving = false;  // closed by OK or to give way: the program goes on
};

}  // namespace melodrix::shell
