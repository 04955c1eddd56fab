#include "player/shell/application.h"

#include "player/settings/record_file.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include "platform/base/file_error.h"
#include "platform/media/system_media_device.h"
#include "platform/system/single_instance.h"
#include "platform/system/start_decision.h"
#include "platform/system/system_services.h"
#include "platform/video/system_video_player.h"
#include "player/disc/disc_image.h"
#include "player/disc/ui/disc_panel.h"
#include "player/files/open_target.h"
#include "player/guests/ui/guest_turns.h"
#include "player/guests/ui/guests_host.h"
#include "player/guests/ui/guests_screen_code.h"
#include "player/guests/ui/guests_window.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/playback_control.h"
#include "player/settings/record_file.h"
#include "player/shell/first_run_setup.h"
#include "player/shell/loudness_memory.h"
#include "player/shell/open_files.h"
#include "player/shell/panel_wiring.h"
#include "player/shell/start_folder_chooser.h"
#include "player/window/main_window.h"
#include "player/window/message_box.h"
#include "player/window/save_failure.h"
#include "player/window/settings_panel.h"
#include "player/window/window_log.h"

namespace melodrix::shell {

void afterActivation(QWidget& window, std::function<void()> step) {
    // The window's load and activation have run by now; the step follows once the events they
    // posted (a stopped song's Done among them) are handled.
    QTimer::singleShot(0, &window, std::move(step));
}

void activateWithPermission(QWidget& window, const std::string& activationToken) {
    // A compositor raises a window only for a token from the process the user acted on; Qt's
    // Wayland shell takes it from the environment at the next activation request and clears it.
    const bool wayland = QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    if (wayland && !activationToken.empty()) {
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    }
    window.activateWindow();
    if (wayland) {
        // Not used (the window was not ready to ask): it must not outlive this request.
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
}

void reportFileErrorAndEnd(const std::exception& error) {
    QString text = QStringLiteral("Ошибка при работе с файлом.");
    if (const auto* fileError = dynamic_cast<const FileError*>(&error)) {
        text += QStringLiteral("\n\n%1\n%2")
                    .arg(QString::fromStdString(fileError->path().string()),
                         QString::fromStdString(fileError->reason()));
    } else {
        text += QStringLiteral("\n\n") + QString::fromLocal8Bit(error.what());
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    QMessageBox::critical(nullptr, QStringLiteral("Melodrix"), text);
    QCoreApplication::exit(1);
}

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kantiqo"));
    // The windows follow one another; only the program's own ends end it.
    setQuitOnLastWindowClosed(false);
}

bool ShellApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const FileError& error) {
        reportFileErrorAndEnd(error);
    }
    return false;
}

Application::Application(std::filesystem::path userDataBase, std::filesystem::path programData,
                         std::string instanceKey, media::MidiSynth::Options synthOptions)
    : m_userDataBase(std::move(userDataBase)),
      m_programData(std::move(programData)),
      m_instanceKey(std::move(instanceKey)),
      m_synthOptions(synthOptions) {}

LaunchActivation launchActivationFromEnvironment() {
    return {qEnvironmentVariable("XDG_ACTIVATION_TOKEN").toStdString(),
            qEnvironmentVariable("DESKTOP_STARTUP_ID").toStdString()};
}

Application::~Application() {
    // The channel's thread posts to the context: it ends first.
    m_instance.reset();
}

void removeLeftTemporaries(const std::string& userDataFolder) {
    // This copy holds the one-copy claim: no write of ours is under way there, so whatever
    // temporary an atomic write left is an earlier run's, cut off by a kill or a crash.
    const std::filesystem::path data(userDataFolder);
    std::vector<std::filesystem::path> folders = {data, data / "NewTxt", data / "PlayLists"};
    std::error_code ec;
    for (std::filesystem::directory_iterator it(data / "PlayLists", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code entry;
        if (it->is_directory(entry)) folders.push_back(it->path());
    }
    for (const auto& folder : folders) {
        for (const auto& name : settings::removeStaleTemporaries(folder, {})) {
            qCInfo(logShell) << "removed an interrupted write's leftover" << name.c_str() << "in"
                             << folder.c_str();
        }
    }
}

bool Application::start(std::vector<std::filesystem::path> openFiles) {
    // One copy per user, told apart by the user's data folder as well: copies that run with
    // another data home (a test run beside the user's own player) do not stop each other.
    m_instance = std::make_unique<platform::SingleInstance>(
        platform::dataFolderClaimKey(m_instanceKey, m_userDataBase));
    if (!m_instance->isFirst()) {
        // The running copy plays them; this start ends silently, with files or without.
        if (!openFiles.empty() || guestsPort) {
            platform::HandOver handOver{
                {}, launchActivation.activationToken, launchActivation.startupId};
            for (const auto& path : openFiles) {
                if (!path.empty()) handOver.paths.push_back(path.string());
            }
            if (guestsPort) {
                handOver.guests = *guestsPort < 0 ? "default" : std::to_string(*guestsPort);
            }
            const bool handed = m_instance->handOver(handOver);
            qCInfo(logShell) << "another copy runs; files handed over:" << handed;
            if (guestsPort) {
                // The address is made by the running copy: this start cannot print it.
                std::fputs(handed ? "Kantiqo: the player already runs; the guests are turned on "
                                    "there and its Гости window shows the address\n"
                                  : "Kantiqo: the player already runs and did not answer; the "
                                    "guests are not turned on\n",
                           stdout);
                std::fflush(stdout);
            }
        }
        return false;
    }
    m_handOverContext = std::make_unique<QObject>();
    m_openProblems = std::make_unique<OpenProblemBox>([this] { return frontWindow(); });
    m_instance->startReceiving([this] {
        QMetaObject::invokeMethod(
            m_handOverContext.get(), [this] { takeHandOver(); }, Qt::QueuedConnection);
    });
    // A save that fails while the program runs is told over the main window and the program
    // goes on; before the main window opens, in a box of its own.
    window::setSaveFailureHandler([this](const FileError& error) {
        const QString message = QStringLiteral("Не удалось сохранить файл:\n%1\n%2")
                                    .arg(QString::fromStdString(error.path().string()),
                                         QString::fromStdString(error.reason()));
        if (m_main) {
            showOnWindow(QStringLiteral("saveFailed"), message);
        } else {
            tell(message);
        }
    });
    m_pending = std::move(openFiles);
    // Activating the copy's own window by its title finds nothing this early: no window of
    // this process is open yet, and another copy has already ended this one.
    platform::raiseProcessPriority();
    m_synth = std::make_unique<media::MidiSynth>(m_synthOptions);
    m_state.userDataFolder = platform::userDataFolder(m_userDataBase);
    removeLeftTemporaries(m_state.userDataFolder);
    if (guestsPort && !startGuests(*guestsPort)) {
        std::fprintf(stderr, "Kantiqo: the guests' server cannot listen on port %d\n", *guestsPort);
    }
    if (platform::decideStart(m_state.userDataFolder) == platform::StartRoute::FirstRunSetup) {
        m_setup = std::make_unique<FirstRunSetup>(
            m_state.userDataFolder, m_programData, [this] { openChooserOrFile(); },
            [this] { endProgram(); });
        m_setup->open();
    } else {
        openChooserOrFile();
    }
    return true;
}

void Application::openChooserOrFile() {
    const std::vector<std::filesystem::path> pending = std::exchange(m_pending, {});
    if (!pending.empty() && playable(pending.front())) {
        openMainWindowOn(pending.front());
        return;
    }
    openChooser();
}

bool Application::playable(const std::filesystem::path& path) {
    const files::OpenTarget target = files::classifyOpenTarget(path);
    if (target == files::OpenTarget::KaraokeFile) {
        return true;
    }
    qCInfo(logShell) << "not opened:" << QString::fromStdString(path.string());
    tell(openProblem(target, path));
    return false;
}

void Application::openMainWindowOn(const std::filesystem::path& file) {
    // The file's folder as if it had been chosen in the chooser; it is not stored as the disc
    // folder, which the user did not confirm.
    m_state.currentFolder = file.parent_path().string() + "/";
    m_state.discImagePath = m_state.currentFolder + disc::kDiscImageFileName;
    m_state.previousFolder = m_state.currentFolder;
    openMainWindow();
    afterActivation(*m_main, [this, file] { openOnWindow({file}); });
}

void Application::openFiles(std::vector<std::filesystem::path> paths) {
    if (paths.empty()) {
        return;
    }
    qCInfo(logShell) << "files handed over:" << paths.size();
    if (m_main) {
        // Plays once the window has settled (it has come forward).
        afterActivation(*m_main, [this, paths] { openOnWindow(paths); });
        return;
    }
    if (m_chooser && m_chooser->isVisible()) {
        if (playable(paths.front())) {
            m_chooser->giveWay();
            openMainWindowOn(paths.front());
        }
        return;
    }
    // The first-run setup is still open: it ends in these files instead of the chooser.
    m_pending = std::move(paths);
}

void Application::openOnWindow(const std::vector<std::filesystem::path>& paths) {
    if (m_main && m_main->hooks().openPaths) {
        m_main->hooks().openPaths(paths, false);
    }
}

void Application::takeHandOver() {
    // A loop run inside the handling (a box's) leaves the next message waiting.
    if (m_takingHandOver) {
        return;
    }
    const auto message = m_instance->takeMessage();
    if (!message) {
        return;
    }
    m_takingHandOver = true;
    handleHandOver(*message);
    m_takingHandOver = false;
    // One at a time: the window's own events come between two hand-overs.
    QMetaObject::invokeMethod(
        m_handOverContext.get(), [this] { takeHandOver(); }, Qt::QueuedConnection);
}

void Application::handleHandOver(const platform::HandOver& handOver) {
    if (!handOver.guests.empty()) {
        const auto port = handOver.guests == "default"
                              ? std::optional<int>(-1)
                              : guestsPortOption("--guests=" + handOver.guests);
        // The host's window opens over the main window that came forward.
        if (handOver.paths.empty()) comeForward(handOver);
        if (port) turnGuestsOn(*port);
    }
    if (handOver.paths.empty()) {
        return;
    }
    const std::filesystem::path first(handOver.paths.front());
    const files::OpenTarget target = files::classifyOpenTarget(first);
    if (target != files::OpenTarget::KaraokeFile) {
        qCInfo(logShell) << "handed over, not opened:" << QString::fromStdString(first.string());
        // The window comes forward before a new box opens over it, not over the box.
        if (m_openProblems->box() == nullptr || !m_openProblems->box()->isVisible()) {
            comeForward(handOver);
        }
        m_openProblems->add(openProblem(target, first));
        return;
    }
    comeForward(handOver);
    openFiles(std::vector<std::filesystem::path>(handOver.paths.begin(), handOver.paths.end()));
}

QWidget* Application::frontWindow() const {
    if (m_main) {
        return m_main.get();
    }
    if (m_chooser && m_chooser->isVisible()) {
        return m_chooser.get();
    }
    if (m_setup && m_setup->isVisible()) {
        return m_setup.get();
    }
    return nullptr;
}

void Application::comeForward(const platform::HandOver& handOver) {
    QWidget* window = frontWindow();
    if (window == nullptr) {
        return;
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    activateWithPermission(*window, handOver.activationToken);
}

void Application::openChooser() {
    m_chooser = std::make_unique<StartFolderChooser>(
        m_state, m_programData, [this] { openMainWindow(); }, [this] { endProgram(); });
    m_chooser->open();
}

void Application::openMainWindow() {
    window::PlaybackDevices devices;
    auto device = std::make_unique<media::SystemMediaDevice>(*m_synth);
    device->enableLoudnessLeveling(std::make_shared<FileLoudnessMemory>(
        std::filesystem::path(m_state.userDataFolder) / settings::kLoudnessFileName));
    QObject::connect(device.get(), &media::MediaDevice::problem,
                     [this](const QString& message) { showDeviceProblem(message); });
    devices.MCI = std::move(device);
    devices.wMP = std::make_unique<video::SystemVideoPlayer>();
    m_main = std::make_unique<window::MainWindow>(m_state, m_programData, std::move(devices));
    m_main->hooks().endProgram = [this] { endProgram(); };
    attachPanels(*m_main, m_state);
    addGuestsSwitch();
    attachGuestsToWindow();
    // Started with --guests: the host's window comes with the main window.
    if (m_guests && m_guests->running()) showGuestsWindow();
    m_main->Form_Load();
    m_main->activateWindow();
    m_main->Form_Activate();
    for (const auto& name : m_main->cutSettingsFiles()) {
        const QString path =
            QString::fromStdString((std::filesystem::path(m_state.userDataFolder) / name).string());
        showOnWindow(QStringLiteral("settingsDamaged"),
                     QStringLiteral("Файл настроек повреждён: он длиннее, чем может быть.\n%1\n"
                                    "Прочитано то, что в нём может быть; лишнее отброшено.")
                         .arg(path));
    }
}

void Application::showDeviceProblem(const QString& message) {
    if (m_problemShown || message.isEmpty()) {
        return;
    }
    m_problemShown = true;
    showOnWindow(QStringLiteral("deviceProblem"), message);
}

void Application::showOnWindow(const QString& name, const QString& message) {
    // Window-modal and without a nested event loop: songs still play (on the null output).
    auto* box = window::makeMessageBox(QMessageBox::Warning, QStringLiteral("Melodrix"), message,
                                       QMessageBox::Ok, m_main.get())
                    .release();
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Application::endProgram() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    QCoreApplication::exit(0);
}

std::optional<int> guestsPortOption(std::string_view option) {
    if (option == "--guests") return -1;
    const std::string_view value = option.substr(std::string_view("--guests=").size());
    if (value.empty() || value.size() > 5) return std::nullopt;
    int port = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    return port;
}

bool Application::startGuests(int port) {
    if (!m_guests) {
        m_guests = std::make_unique<guests::GuestsHost>(m_state.userDataFolder, [this] {
            return guests::GuestSongSources{m_state.userDataFolder, m_state.currentFolder};
        });
    }
    const QString address =
        m_guests->start(port < 0 ? guests::readGuestSettings(m_state.userDataFolder).port
                                 : static_cast<unsigned short>(port));
    if (address.isEmpty()) {
        return false;
    }
    attachGuestsToWindow();
    // The one line a script or the host reads: the address to give the guests.
    std::printf("%s\n", address.toUtf8().constData());
    std::fflush(stdout);
    return true;
}

void Application::attachGuestsToWindow() {
    if (!m_guests || !m_main || m_screenCode) return;
    // The lyric screen's widget through its owner: the singers' screen may have taken the
    // widget to a window of its own.
    auto* screen = m_main->findChild<playback::KaraokeScreen*>();
    auto* control = m_main->findChild<playback::PlaybackControl*>();
    if (screen == nullptr || control == nullptr) return;
    m_screenCode = new guests::GuestsScreenCode(*m_guests, screen->widget());
    m_screenCode->setSongPlaying(m_main->playState() == window::PlayState::Play);
    QObject::connect(control, &playback::PlaybackControl::playStateChanged, m_screenCode,
                     [code = m_screenCode](window::PlayState state) {
                         if (code) code->setSongPlaying(state == window::PlayState::Play);
                     });

    auto* disc = m_main->findChild<disc::DiscPanel*>();
    m_turns = new guests::GuestTurns(
        *m_guests, *m_main,
        [this, disc](const guests::GuestSongPlace& place) {
            if (place.disc) return disc != nullptr && disc->playSongNumber(place.discNumber);
            if (!m_main->hooks().openPaths) return false;
            m_main->hooks().openPaths({place.file}, false);
            return true;
        },
        [control] { control->endSequence(); });
    m_turns->singersView = [screen] { return &screen->widget(); };
    control->takeTurn = [turns = m_turns] { return turns && turns->take(); };
    QObject::connect(&m_main->MCI(), &media::MediaDevice::done, m_turns,
                     [turns = m_turns] { turns->songEnded(); });
}

void Application::turnGuestsOn(int port) {
    if (!(m_guests && m_guests->running()) && !startGuests(port)) {
        if (m_main) {
            showOnWindow(QStringLiteral("guestsFailed"),
                         QStringLiteral("Не удалось открыть доступ для гостей: порт занят."));
        }
        return;
    }
    if (!m_main) return;  // the switch shows it when the main window opens
    if (auto* box = m_main->panel().findChild<QCheckBox*>(QStringLiteral("guestsSwitch"))) {
        const QSignalBlocker blocker(box);
        box->setChecked(true);
    }
    showGuestsWindow();
}

void Application::showGuestsWindow() {
    if (!m_guestsWindow) {
        m_guestsWindow = std::make_unique<guests::GuestsWindow>(*m_guests);
    }
    m_guestsWindow->show();
    m_guestsWindow->raise();
}

void Application::addGuestsSwitch() {
    // On the panel's bottom row, beside Control: seen whenever no song plays.
    auto* box = new QCheckBox(QStringLiteral("Гости"), &m_main->panel());
    box->setObjectName(QStringLiteral("guestsSwitch"));
    box->setToolTip(QStringLiteral("Гости заказывают песни с телефонов"));
    box->setStyleSheet(QStringLiteral("QCheckBox { color: #dde3ec; }"));
    box->adjustSize();
    box->move(214, 493);
    box->show();
    box->setChecked(m_guests && m_guests->running());
    QObject::connect(box, &QCheckBox::toggled, box, [this, box](bool on) {
        if (on) {
            if (!startGuests(-1)) {
                const QSignalBlocker blocker(box);
                box->setChecked(false);
                showOnWindow(QStringLiteral("guestsFailed"),
                             QStringLiteral("Не удалось открыть доступ для гостей: порт занят."));
                return;
            }
            showGuestsWindow();
        } else {
            if (m_guests) m_guests->stop();
            if (m_guestsWindow) m_guestsWindow->hide();
        }
    });
}

}  // namespace melodrix::shell
