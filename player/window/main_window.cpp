#include "player/window/main_window.h"
#include "player/disc/disc_image.h"
#include "player/settings/exact_text.h"
#include "player/window/optional_step.h"

#include <exception>
#include <system_error>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "platform/base/bgr_colour.h"
#include "platform/base/file_error.h"
#include "platform/grid/folder_lists.h"
#include "platform/grid/song_grid.h"
#include "platform/media/media_device.h"
#include "platform/media/simulated_media_device.h"
#include "platform/video/simulated_video_player.h"
#include "platform/video/video_player.h"
#include "player/files/open_target.h"
#include "player/settings/settings_file.h"
#include "player/window/settings_panel.h"
#include "player/window/slot_guard.h"
#include "player/window/window_log.h"
#include "player/window/window_placement.h"

namespace melodrix::window {

namespace {

constexpr int kEscape = 27;
// How long a window manager may take to answer the full-screen state before the window
// covers the screen by itself (an X server without one never answers).
constexpr int kFullScreenAnswerMs = 400;

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

MainWindow::MainWindow(SharedState& state, std::filesystem::path programDataFolder,
                       PlaybackDevices devices, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_programData(std::move(programDataFolder)),
      m_devices(std::move(devices)) {
    if (!m_devices.MCI) {
        m_devices.MCI = std::make_unique<media::SimulatedMediaDevice>();
    }
    if (!m_devices.wMP) {
        m_devices.wMP = std::make_unique<video::SimulatedVideoPlayer>();
    }
    m_devices.MCI->setObjectName(QStringLiteral("MCI"));
    m_devices.wMP->setObjectName(QStringLiteral("wMP"));
    m_devices.wMP->setVisible(false);
    m_devices.wMP->setTop(video::VideoPlayer::kParkedTop);
    setObjectName(QStringLiteral("sForm"));
    setWindowTitle(QStringLiteral("Melodrix"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    resize(SettingsPanel::kWidth, SettingsPanel::kHeight);
    m_laidOutSize = size();
    m_fullScreenFallback.setSingleShot(true);
    m_fullScreenFallback.setInterval(kFullScreenAnswerMs);
    connect(&m_fullScreenFallback, &QTimer::timeout, this,
            guarded([this] { fillScreenWithoutWindowManager(); }));
    frmParam = new SettingsPanel(this);
    setDefaultHooks();
    connectControls();
    // Keys reach the window before its controls, so Esc works wherever the focus is.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::setDefaultHooks() {
    m_hooks.resizeVideoPlayer = [this](QSize size) {
        wMP().setWidth(size.width());
        wMP().setHeight(size.height());
    };
    m_hooks.stopPlayback = [this] {
        MCI().command(QStringLiteral("Stop"));
        MCI().command(QStringLiteral("Close"));
        wMP().stop();
        wMP().setTop(video::VideoPlayer::kParkedTop);
        wMP().setVisible(false);
        // No playback control announces the stop: the window counts the song stopped itself.
        m_playState = PlayState::Stop;
    };
    m_hooks.prepareDiscSource = [this] {
        // Without the disc library: a missing or empty disc image leads to the file source.
        if (!disc::isUsableDiscImage(m_state.discImagePath)) {
            frmParam->cmdFixSource.setValue(true);
            return false;
        }
        return true;
    };
    m_hooks.prepareKaraokeSource = [] { return true; };
    m_hooks.exitDevice = [this] { MCI().command(QStringLiteral("Exit")); };
    m_hooks.endProgram = [] { QCoreApplication::exit(0); };
}

void MainWindow::connectControls() {
    SettingsPanel& p = *frmParam;
    for (int i = 0; i < 2; ++i) {
        p.cmdLeft[static_cast<std::size_t>(i)].onClick(
            window::guarded([this, i] { cmdLeft_Click(i); }));
        p.cmdRight[static_cast<std::size_t>(i)].onClick(
            window::guarded([this, i] { cmdRight_Click(i); }));
        p.Check1[static_cast<std::size_t>(i)].onClick(
            window::guarded([this, i] { Check1_Click(i); }));
    }
    p.cmdAbout.onClick(window::guarded([this] { cmdAbout_Click(); }));
    p.cmdAboutClose.onClick(window::guarded([this] { cmdAboutClose_Click(); }));
    p.cmdControl.onClick(window::guarded([this] { cmdControl_Click(); }));
    p.cmdControlClose.onClick(window::guarded([this] { cmdControlClose_Click(); }));
    p.CmdExit.onClick(window::guarded([this] { CmdExit_Click(); }));
    p.cmdScreen.onClick(window::guarded([this] { cmdScreen_Click(); }));
    p.cmdFixSource.onClick(window::guarded([this] { cmdFixSource_Click(); }));
}

void MainWindow::followPlayState(PlayState state) { m_playState = state; }

void MainWindow::addLoadStep(std::string what, std::function<void()> step) {
    m_loadSteps.emplace_back(std::move(what), std::move(step));
}

QString MainWindow::userFile(const char* name) const {
    return fromUtf8(m_state.userDataFolder) + QString::fromLatin1(name);
}

QString MainWindow::programSubfolder(const char* name) const {
    return QString::fromStdString((m_programData / name).string());
}

void MainWindow::setPicture(const QPixmap& picture) {
    m_picture = picture;
    update();
    emit pictureChanged();
}

void MainWindow::setSingersScreenShown(bool shown, QSize area) {
    m_singersScreenShown = shown;
    const QSize lyricArea = shown ? area : size();
    m_state.lyricAreaWidth = lyricArea.width();
    m_state.lyricAreaHeight = lyricArea.height();
    optionalStep("the video player's size", [&] {
        if (m_hooks.resizeVideoPlayer) {
            m_hooks.resizeVideoPlayer(lyricArea);
        }
    });
}

QPixmap MainWindow::prepareWindowPicture() {
    if (m_hooks.prepareBackground) {
        m_hooks.prepareBackground(size());
    }
    QPixmap background;
    if (background.load(userFile(kBackgroundPictureName))) {
        setPicture(background);
    }
    return background;
}

void MainWindow::setUpGrid() {
    grid::SongGrid& g = *frmParam->Grid;
    g.setCols(15);
    g.setRows(1);
    g.setTextMatrix(0, 0, QStringLiteral("Номер"));
    g.setTextMatrix(0, 1, QStringLiteral("Название, слова, музыка"));
    g.setRowHeight(0, 0);
    g.setColWidth(0, 530);
    g.setColWidth(1, 4700);
    for (int c = 2; c < 15; ++c) {
        g.setColWidth(c, 0);
    }
    // The header cells are centred both ways; the program's own move raises no handler of
    // the library here, which connects after the load.
    g.setRow(0);
    for (int c : {1, 0}) {
        g.setCol(c);
        g.setCellAlignment(grid::SongGrid::kAlignCenterCenter);
    }
}

void MainWindow::Form_Load() {
    if (m_state.busy) {
        return;
    }
    // Required steps: a missing or unreadable settings or translation file ends the program.
    const auto loaded = settings::loadSettingsFiles(m_state.userDataFolder, m_programData);
    m_state.table = loaded.table;
    m_state.settings = loaded.record;
    m_cutSettingsFiles = loaded.cut;
    // The record's folder field says where this data folder is, as far as its 110 cp1251 bytes
    // can; a field from elsewhere (another account, damage) is corrected at the next save.
    m_state.settings.dataFolder =
        settings::fieldForm(m_state.userDataFolder, settings::SettingsRecord::kDataFolderWidth);
    SettingsPanel& p = *frmParam;
    const QColor verse = colourFromBgr(static_cast<std::uint32_t>(m_state.settings.verseTextColor));
    const QColor active =
        colourFromBgr(static_cast<std::uint32_t>(m_state.settings.activeTextColor));
    const auto colour = [](QLabel* label, const QColor& c, const QString& extra) {
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 10px; %2").arg(c.name(), extra));
    };
    const QString sample = QStringLiteral(
        "background: transparent; border: none; font-size: 12px; "
        "font-weight: bold;");
    colour(p.lbColorTxt[0], verse, {});
    colour(p.lbColor[0], verse, sample);
    colour(p.lbColorTxt[1], active, {});
    colour(p.lbColor[1], active, sample);
    // The text style handlers style the samples whole (font, bold, slant, colour): after the
    // plain colours above, so that the stored font shows from the first moment.
    if (m_hooks.applySettings) {
        m_hooks.applySettings();
    }
    m_state.busy = true;
    p.ComboTimer->setCurrentIndex(1);

    // From here on a failing step is skipped.
    optionalStep("the background lists", [&] {
        p.File2->setPattern(QStringLiteral("*.mpv;*.mpg;*.avi"));
        p.File2->setPath(programSubfolder("Video"));
        p.File3->setPattern(QStringLiteral("*.bmp;*.jpg"));
        p.File3->setPath(programSubfolder("Image"));
    });
    optionalStep("centring the window", [&] { centreWindow(this); });
    optionalStep("the video player's size", [&] {
        if (m_singersScreenShown) {
            return;  // the singers' screen's size, set when it opened
        }
        m_state.lyricAreaWidth = width();
        m_state.lyricAreaHeight = height();
        if (m_hooks.resizeVideoPlayer) {
            m_hooks.resizeVideoPlayer(size());
        }
    });
    optionalStep("the song grid", [&] { setUpGrid(); });
    // The panels' own set-up, in the order they were attached.
    for (const auto& [what, step] : m_loadSteps) {
        optionalStep(what.c_str(), step);
    }
    m_state.busy = false;
    optionalStep("the window's picture", [&] { prepareWindowPicture(); });
    optionalStep("the countdown pictures", [&] {
        p.fileImageRev->setPattern(QStringLiteral("*.bmp;*.jpg;*.gif"));
        p.fileImageRev->setPath(programSubfolder("ImageRev"));
        p.fileImageRev->setListIndex(m_state.settings.pictureFileIndex);
    });
    show();
}

void MainWindow::Form_Activate() {
    if (m_state.busy) {
        return;
    }
    m_state.redrawRect = Rect{0, 0, 114, 114};
    m_redrawRegion = QRegion(QRect(QPoint(0, 0), QPoint(113, 113)));
    SettingsPanel& p = *frmParam;
    // Each setting raises the control's Click, which lays the window out.
    p.cmdScreen.setValue(false);
    p.cmdLeft[0].setValue(true);
    p.cmdFixSource.setValue(false);
    p.cmdRight[0].setValue(true);
    // Keyboard users start on the songs: the arrows choose one, Enter plays it.
    p.focusSongList();
}

void MainWindow::stopPlaybackSteps(bool showPanel) {
    optionalStep("stopping playback", [&] {
        if (m_hooks.stopPlayback) {
            m_hooks.stopPlayback();
        }
    });
    m_state.busy = false;
    // With a singers' screen the panel stays up while songs play; that screen is cleared.
    if (frmParam->isVisible() && !m_singersScreenShown) {
        return;
    }
    optionalStep("clearing the lyric screen", [&] {
        if (m_hooks.clearScreen) {
            m_hooks.clearScreen();
        }
    });
    update();
    if (showPanel && frmParam->isHidden()) {
        frmParam->show();
        frmParam->raise();
    }
}

void MainWindow::Form_Click() {
    // After a song that could not be played the screen says so; a click takes the user back.
    const bool stoppable = m_playState == PlayState::Play || m_playState == PlayState::Unplayable;
    if (m_state.busy || deviceDone == 1 || !stoppable) {
        return;
    }
    stopPlaybackSteps();
}

void MainWindow::Form_KeyDown(int keyCode) {
    if (keyCode != kEscape || m_state.busy || deviceDone == 1) {
        return;
    }
    stopPlaybackSteps();
}

bool MainWindow::singerKey(int qtKey) {
    if (m_playState != PlayState::Play || !m_hooks.singerKey) {
        return false;
    }
    bool taken = false;
    runGuarded([&] { taken = m_hooks.singerKey(qtKey); });
    return taken;
}

bool MainWindow::stopPlaying() {
    if (m_state.busy || deviceDone == 1) {
        return false;
    }
    stopPlaybackSteps(false);
    return true;
}

namespace {

// A column's two mode buttons: the other one released and its panel hidden, this one pressed
// and its panel shown. The buttons raise their Click inside setValue, hence the callers' guards.
template <typename Buttons, typename Panels>
void pressColumnButton(Buttons& buttons, Panels& panels, int index) {
    for (std::size_t j = 0; j < 2; ++j) {
        if (static_cast<int>(j) != index) {
            buttons[j].setValue(false);
            panels[j]->hide();
        }
    }
    buttons[static_cast<std::size_t>(index)].setValue(true);
    panels[static_cast<std::size_t>(index)]->show();
}

}  // namespace

void MainWindow::cmdLeft_Click(int index) {
    if (m_leftGuard == 1) {
        return;
    }
    m_leftGuard = 1;
    SettingsPanel& p = *frmParam;
    pressColumnButton(p.cmdLeft, p.frmL, index);
    if (index == 0) {
        p.frmTXT->hide();
        p.frmSetPic->hide();
    } else {
        p.frmSetPic->show();
        p.frmTXT->show();
        p.frmTXT->raise();
    }
    m_leftGuard = 0;
}

void MainWindow::cmdRight_Click(int index) {
    if (m_rightGuard == 1) {
        return;
    }
    m_rightGuard = 1;
    SettingsPanel& p = *frmParam;
    pressColumnButton(p.cmdRight, p.frmR, index);
    for (std::size_t k = 0; k < 2; ++k) {
        p.frmGrid[k]->setVisible(index == 0);
        p.frmEdit[k]->setVisible(index == 1);
    }
    m_rightGuard = 0;
}

void MainWindow::Check1_Click(int) {
    // Back to "Words Songs": setting the button raises its Click.
    frmParam->cmdRight[0].setValue(true);
}

void MainWindow::cmdAbout_Click() {
    frmParam->frmAbout->show();
    frmParam->frmAbout->raise();
}

void MainWindow::cmdAboutClose_Click() { frmParam->frmAbout->hide(); }

void MainWindow::cmdControl_Click() {
    for (RainbowHandle& rainbow : frmParam->rnb) {
        rainbow.setEnabled(true);
        rainbow.widget()->show();
    }
    frmParam->frmControl->show();
    frmParam->frmControl->raise();
}

void MainWindow::cmdControlClose_Click() {
    for (RainbowHandle& rainbow : frmParam->rnb) {
        rainbow.setEnabled(false);
        rainbow.widget()->hide();
    }
    frmParam->frmControl->hide();
}

void MainWindow::CmdExit_Click() {
    optionalStep("the device's exit", [&] {
        if (m_hooks.exitDevice) {
            m_hooks.exitDevice();
        }
    });
    close();
}

void MainWindow::Form_Unload() {
    if (m_ended) {
        return;
    }
    m_ended = true;
    optionalStep("the device's exit", [&] {
        if (m_hooks.exitDevice) {
            m_hooks.exitDevice();
        }
    });
    if (m_hooks.endProgram) {
        m_hooks.endProgram();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void MainWindow::cmdScreen_Click() {
    SettingsPanel& p = *frmParam;
    // The window itself stays shown while it changes size: hiding and showing an active
    // window would activate it again, and the activation sets this switch.
    p.hide();
    const bool fullScreen = p.cmdScreen.value();
    m_fullScreenPictureDue = fullScreen;
    m_fullScreenFallback.stop();
    if (fullScreen) {
        // The window system's full-screen state, on the screen the window is on: the size
        // comes back as a resize (on Wayland, or from a window manager, a moment later), and
        // the layout follows that size rather than the one asked for.
        setWindowState(windowState() | Qt::WindowFullScreen);
        m_fullScreenFallback.start();
        m_fullScreenAsked.start();
    } else {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        resize(SettingsPanel::kWidth, SettingsPanel::kHeight);
        centreWindow(this);  // ignored where the compositor places windows
    }
    followClientSize(true);
    p.show();
    p.raise();
}

void MainWindow::fillScreenWithoutWindowManager() {
    // An X server without a window manager leaves the full-screen state unanswered: the
    // window then covers its screen by its own size and place, as X11 lets a client do.
    if (!frmParam->cmdScreen.value() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (geometry() != screen->geometry()) {
        qCInfo(logWindow) << "full-screen state unanswered; covering the screen" << screen->name();
        setGeometry(screen->geometry());
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    followClientSize(false);
    // After the text layer was cleared for the new size: a song under way prints anew there.
    if (!m_singersScreenShown && event->size() != event->oldSize()) emit lyricAreaResized();
}

void MainWindow::followClientSize(bool modeChanged) {
    if (!modeChanged && size() == m_laidOutSize) {
        return;
    }
    m_laidOutSize = size();
    SettingsPanel& p = *frmParam;
    if (!m_singersScreenShown) {
        m_state.lyricAreaWidth = width();
        m_state.lyricAreaHeight = height();
    }
    optionalStep("the video player's size", [&] {
        if (m_hooks.resizeVideoPlayer && !m_singersScreenShown) {
            m_hooks.resizeVideoPlayer(size());
        }
    });
    p.move(centredOffset(width(), p.width()), centredOffset(height(), p.height()));
    if (!modeChanged && !m_fullScreenPictureDue) {
        return;
    }
    // The new size gets no leftovers of the text layer under the panel.
    optionalStep("clearing the lyric screen", [&] {
        if (m_hooks.clearScreen && !m_singersScreenShown) {
            m_hooks.clearScreen();
        }
    });
    // The full-screen picture is made once, at the size the window system gave: at once when
    // the window already has it, else at the resize that brings it.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize windowMode(SettingsPanel::kWidth, SettingsPanel::kHeight);
    const bool sizeArrived = size() != windowMode || size() == screen->geometry().size();
    QPixmap background;
    if (m_fullScreenPictureDue && sizeArrived) {
        m_fullScreenPictureDue = false;
        m_fullScreenFallback.stop();
        qCInfo(logWindow) << "full screen" << width() << "x" << height() << "after"
                          << m_fullScreenAsked.elapsed() << "ms";
        optionalStep("the full-screen picture", [&] { background = prepareWindowPicture(); });
    }
    optionalStep("the settings panel's preview picture", [&] {
        if (background.isNull()) {
            background.load(userFile(kBackgroundPictureName));
        }
        if (!background.isNull()) {
            p.imgTxt->setPixmap(background);
        }
    });
}

void MainWindow::cmdFixSource_Click() {
    SettingsPanel& p = *frmParam;
    for (std::size_t k = 0; k < 2; ++k) {
        p.frmSource[k]->hide();
        p.frmReceiv[k]->hide();
        p.frmInfo[k]->hide();
    }
    const bool karaoke = p.cmdFixSource.value();
    const auto& prepare = karaoke ? m_hooks.prepareKaraokeSource : m_hooks.prepareDiscSource;
    if (prepare && !prepare()) {
        return;
    }
    const std::size_t k = karaoke ? 0 : 1;
    p.frmSource[k]->show();
    p.frmReceiv[k]->show();
    p.frmInfo[k]->show();
    p.frmInfo[k]->raise();
}

namespace {

// The local files and folders of a drag, in its order.
std::vector<std::filesystem::path> localPaths(const QMimeData* data) {
    std::vector<std::filesystem::path> paths;
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return paths;
}

}  // namespace

bool MainWindow::dragFromOutside(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);
    std::vector<std::filesystem::path> paths = localPaths(drag->mimeData());
    if (paths.empty()) {
        return false;
    }
    const files::OpenTarget first = files::classifyOpenTarget(paths.front());
    if (first != files::OpenTarget::KaraokeFile && first != files::OpenTarget::Folder) {
        return false;
    }
    drag->acceptProposedAction();
    if (event->type() == QEvent::Drop && m_hooks.openPaths) {
        // After the drop has returned: the dragging program waits for it, and opening may
        // show a message box.
        QTimer::singleShot(0, this, [this, paths = std::move(paths)] {
            if (m_hooks.openPaths) {
                m_hooks.openPaths(paths, true);
            }
        });
    }
    return true;
}

namespace {

// Controls where the arrows and Backspace do their own work: moving in a list or the grid,
// editing text, choosing from a drop-down list.
bool usesArrowKeys(const QWidget* focus) {
    return qobject_cast<const QAbstractScrollArea*>(focus) ||
           qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QComboBox*>(focus) ||
           qobject_cast<const QAbstractSpinBox*>(focus) ||
           qobject_cast<const QAbstractSlider*>(focus);
}

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        // Over any widget of the window, text boxes included: files are the window's.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && dragFromOutside(event)) {
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && isVisible()) {
        // The first delivery of a key goes to the focus widget (or the window without one);
        // parents see the same event again while it propagates, so only the first counts.
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool first = focus ? widget == focus : widget == this;
        if (first && widget && widget->window() == this) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // With the song on the singers' screen the panel stays up: the keys still reach the
            // song, except in the controls that move or edit with them (the grid, the lists,
            // the text boxes), where the host chooses the next song.
            const bool screenInFront =
                frmParam->isHidden() || (m_singersScreenShown && !usesArrowKeys(focus));
            if (screenInFront && key != Qt::Key_Escape && singerKey(key)) {
                return true;
            }
            Form_KeyDown(key == Qt::Key_Escape ? kEscape : key);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Clicks on the panel's controls never reach here; only the window outside the panel.
    Form_Click();
    QWidget::mouseReleaseEvent(event);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_picture.isNull()) {
        painter.drawPixmap(0, 0, m_picture);
    }
}

}  // namespace melodrix::window
