#include "player/playback/ui/singers_screen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "player/playback/ui/lyric_screen_widget.h"
#include "player/window/main_window.h"
#include "player/window/save_failure.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/singers_screen_setting.h"
#include "player/window/slot_guard.h"
#include "player/window/window_log.h"
#include "player/window/window_placement.h"

namespace melodrix::playback {

namespace {
constexpr int kEscape = 27;
}

SingersScreen::SingersScreen(window::MainWindow& window, window::SharedState& state,
                             LyricScreenWidget& screen)
    : QWidget(nullptr), m_window(window), m_state(state), m_screen(screen) {
    setObjectName(QStringLiteral("singersScreen"));
    setWindowTitle(QStringLiteral("Melodrix"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    QComboBox* list = window.panel().cmbSingersScreen;
    connect(list, &QComboBox::activated, this,
            window::guarded([this](int) { cmbSingersScreen_Click(); }));
    // A monitor plugged in or out: the list follows, and a gone monitor gives the screen back.
    const auto monitorsChanged = window::guarded([this] {
        listMonitors();
        apply();
    });
    connect(qApp, &QGuiApplication::screenAdded, this, monitorsChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, monitorsChanged);
    connect(&window, &window::MainWindow::pictureChanged, this, [this] { update(); });
}

std::vector<std::string> SingersScreen::monitorNames() const {
    std::vector<std::string> names;
    for (const QScreen* screen : QGuiApplication::screens()) {
        names.push_back(screen->name().toStdString());
    }
    return names;
}

void SingersScreen::listMonitors() {
    QComboBox* list = m_window.panel().cmbSingersScreen;
    m_listing = true;
    list->clear();
    list->addItem(QStringLiteral("нет"));
    for (const std::string& name : monitorNames()) {
        list->addItem(QString::fromStdString(name));
    }
    // A gone monitor shows as "нет" but stays stored: it is used again once it is back.
    const int chosen = window::singersScreenIndex(m_choice, monitorNames());
    list->setCurrentIndex(chosen + 1);
    // With one monitor there is nothing to choose: everything stays on the main window.
    list->setEnabled(QGuiApplication::screens().size() >= 2);
    m_listing = false;
}

void SingersScreen::load() {
    m_choice = window::readSingersScreen(m_state.userDataFolder);
    listMonitors();
    apply();
}

void SingersScreen::cmbSingersScreen_Click() {
    if (m_listing) {
        return;
    }
    const QComboBox* list = m_window.panel().cmbSingersScreen;
    m_choice = list->currentIndex() <= 0 ? std::string() : list->currentText().toStdString();
    window::saveOrTell(
        std::filesystem::path(m_state.userDataFolder) / window::kSingersScreenFileName,
        [&] { window::rememberSingersScreen(m_state.userDataFolder, m_choice); });
    apply();
}

void SingersScreen::apply() {
    const int index = window::singersScreenIndex(m_choice, monitorNames());
    QScreen* monitor = index < 0 ? nullptr : QGuiApplication::screens().at(index);
    if (monitor == m_monitor) {
        return;
    }
    m_monitor = monitor;
    if (m_monitor == nullptr) {
        giveScreenBack();
    } else {
        takeScreen();
    }
}

void SingersScreen::takeScreen() {
    qCInfo(logPlayback) << "singers' screen on" << m_monitor->name();
    // Placed on its monitor before it is shown: X11 maps it there, and on Wayland the
    // full-screen request names that monitor's output.
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    if (isVisible()) {
        hide();
    }
    setScreen(m_monitor);
    setGeometry(m_monitor->geometry());
    m_screen.setParent(this);
    m_screen.setGeometry(rect());
    m_screen.show();
    showFullScreen();
    m_window.setSingersScreenShown(true, size());
    areaChanged();
    if (songInSight()) {
        // A monitor taken mid-song: the host gets the panel, as for a song started there.
        m_window.panel().show();
        m_window.panel().raise();
    }
    // The main window keeps to the other monitor where the window system lets a program
    // place its windows.
    if (m_window.screen() == m_monitor) {
        for (QScreen* other : QGuiApplication::screens()) {
            if (other != m_monitor) {
                const QRect area = other->geometry();
                m_window.move(area.left() + window::centredOffset(area.width(), m_window.width()),
                              area.top() + window::centredOffset(area.height(), m_window.height()));
                break;
            }
        }
    }
}

void SingersScreen::giveScreenBack() {
    qCInfo(logPlayback) << "karaoke screen on the main window";
    hide();
    m_screen.setParent(&m_window);
    m_screen.setGeometry(m_window.rect());
    m_screen.lower();  // under the settings panel
    m_screen.show();
    m_window.setSingersScreenShown(false);
    areaChanged();
    if (songInSight()) {
        // The monitor gone mid-song: the song goes on over the whole window, as on one monitor.
        m_window.panel().hide();
    }
}

bool SingersScreen::songInSight() const {
    const window::PlayState state = m_window.playState();
    return state == window::PlayState::Play || state == window::PlayState::Unplayable;
}

void SingersScreen::paintEvent(QPaintEvent*) {
    // The main window's picture, stretched, shows through where the karaoke screen has none.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QPixmap& picture = m_window.picture();
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), picture);
    }
}

void SingersScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_monitor == nullptr) {
        return;
    }
    // The size the window system gave, not the one asked for.
    m_screen.setGeometry(rect());
    m_window.setSingersScreenShown(true, size());
    areaChanged();
}

void SingersScreen::areaChanged() {
    if (m_areaChanged) {
        m_areaChanged();
    }
}

void SingersScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        window::runGuarded([this] { m_window.Form_KeyDown(kEscape); });
        return;
    }
    // The singer's key and tempo keys: this window shows nothing else that takes keys.
    if (m_window.singerKey(event->key())) {
        return;
    }
    QWidget::keyPressEvent(event);
}

void SingersScreen::mouseReleaseEvent(QMouseEvent* event) {
    // A click on the singers' screen is the stop request, as on the main window's screen.
    window::runGuarded([this] { m_window.Form_Click(); });
    QWidget::mouseReleaseEvent(event);
}

void SingersScreen::closeEvent(QCloseEvent* event) {
    // Closed by the window manager: the karaoke screen comes back to the main window for this
    // run; the stored choice stays.
    event->accept();
    if (m_monitor != nullptr) {
        m_monitor = nullptr;
        giveScreenBack();
    }
}

}  // namespace melodrix::playback
