// lForm, the first-run setup: a borderless window that creates the user data folder with its
// subfolders, copies the templates from the program's data folder into it, records the folder
// in the settings record and hands over to the start-folder chooser.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QWidget>

class QPushButton;

namespace melodrix::window {
class LabelDrag;
}

namespace melodrix::shell {

class FirstRunSetup : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 438;
    static constexpr int kHeight = 373;

    // `endProgram` runs when the window is closed other than by Continue (the window
    // manager's close): the program has nothing else to show then.
    FirstRunSetup(std::string userDataFolder, std::filesystem::path programDataFolder,
                  std::function<void()> openChooser, std::function<void()> endProgram = {},
                  QWidget* parent = nullptr);

    // Centres the window on the screen and shows it.
    void open();
    void Command3_Click();

    QPushButton* Command3;

protected:
    // Enter is Continue; Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::string m_userDataFolder;
    std::filesystem::path m_programData;
    std::function<void()> m_openChooser;
    std::function<void()> m_endProgram;
    bool m_continued = false;
    window::LabelDrag* m_drag;
};

}  // namespace melodrix::shell
