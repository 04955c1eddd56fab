// The singers' screen: with two or more monitors, the karaoke screen (words, picture, slide
// show, video) on a monitor of its own, full screen, while the main window keeps its panel on
// the other so that the host chooses the next song as one plays. The choice is the settings
// panel's cmbSingersScreen, stored by monitor name; without the chosen monitor (one monitor,
// or it is gone) the karaoke screen stays on the main window as always.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QScreen;

namespace melodrix::window {
class MainWindow;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::playback {

class LyricScreenWidget;

class SingersScreen : public QWidget {
    Q_OBJECT
public:
    // `screen` is the karaoke screen's widget, a child of `window` until a monitor takes it.
    SingersScreen(window::MainWindow& window, window::SharedState& state,
                  LyricScreenWidget& screen);

    // At the main window's load: the monitors listed, the stored choice selected and, when
    // its monitor is there, the karaoke screen opened on it.
    void load();
    // The user's choice: stored, then applied.
    void cmbSingersScreen_Click();
    // The karaoke screen goes to the chosen monitor, or back to the main window.
    void apply();
    // The monitor the karaoke screen is on (null: the main window).
    QScreen* monitor() const { return m_monitor; }
    // Called whenever the lyric area changed size (the screen moved, or its window resized).
    void setAreaChanged(std::function<void()> changed) { m_areaChanged = std::move(changed); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void listMonitors();
    std::vector<std::string> monitorNames() const;
    void takeScreen();
    void giveScreenBack();
    // A song plays (or says it cannot): the karaoke screen is what the singers look at.
    bool songInSight() const;
    void areaChanged();

    window::MainWindow& m_window;
    window::SharedState& m_state;
    LyricScreenWidget& m_screen;
    std::string m_choice;  // the stored monitor name, empty for none
    QScreen* m_monitor = nullptr;
    bool m_listing = false;
    std::function<void()> m_areaChanged;
};

}  // namespace melodrix::playback
