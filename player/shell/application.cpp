#include "player/shell/application.h"

#include <functional>
#include <string>

#include <QMessageBox>
#include <QWidget>

#include "platform/base/file_error.h"
#include "player/shell/first_run_setup.h"
#include "player/window/main_window.h"
#include "player/shell/panel_wiring.h"
#include "platform/system/single_instance.h"
#include "platform/system/start_decision.h"
#include "player/shell/start_folder_chooser.h"
#include "platform/media/system_media_device.h"
#include "platform/system/system_services.h"
#include "platform/video/system_video_player.h"

namespace melodrix::shell {

void reportFileErrorAndEnd(const std::exception& error) {
    QString text = QStringLiteral("Ошибка при работе с файлом.");
    if (const auto* fileError = dynamic_cast<const FileError*>(&error)) {
        text += QStringLiteral("\n\n%1\n%2").arg(QString::fromStdString(fileError->path().string()),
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
    setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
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

Application::~Application() = default;

bool Application::start() {
    // One copy per user, told apart by the user's data folder as well: copies that run with
    // another data home (a test run beside the user's own player) do not stop each other.
    m_instance = std::make_unique<platform::SingleInstance>(
        platform::dataFolderClaimKey(m_instanceKey, m_userDataBase));
    if (!m_instance->isFirst()) {
        return false;
    }
    // Activating the copy's own window by its title finds nothing this early: no window of
    // this process is open yet, and another copy has already ended this one.
    platform::raiseProcessPriority();
    m_synth = std::make_unique<media::MidiSynth>(m_synthOptions);
    m_state.userDataFolder = platform::userDataFolder(m_userDataBase);
    if (platform::decideStart(m_state.userDataFolder) == platform::StartRoute::FirstRunSetup) {
        m_setup = std::make_unique<FirstRunSetup>(m_state.userDataFolder, m_programData,
                                                  [this] { openChooser(); });
        m_setup->open();
    } else {
        openChooser();
    }
    return true;
}

void Application::openChooser() {
    m_chooser = std::make_unique<StartFolderChooser>(
        m_state, [this] { openMainWindow(); }, [this] { endProgram(); });
    m_chooser->open();
}

void Application::openMainWindow() {
    window::PlaybackDevices devices;
    auto device = std::make_unique<media::SystemMediaDevice>(*m_synth);
    QObject::connect(device.get(), &media::MediaDevice::problem,
                     [this](const QString& message) { showDeviceProblem(message); });
    devices.MCI = std::move(device);
    devices.wMP = std::make_unique<video::SystemVideoPlayer>();
    m_main = std::make_unique<window::MainWindow>(m_state, m_programData, std::move(devices));
    m_main->hooks().endProgram = [this] { endProgram(); };
    attachPanels(*m_main, m_state);
    m_main->Form_Load();
    m_main->activateWindow();
    m_main->Form_Activate();
}

void Application::showDeviceProblem(const QString& message) {
    if (m_problemShown || message.isEmpty()) {
        return;
    }
    m_problemShown = true;
    // Window-modal and without a nested event loop: songs still play (on the null output).
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Melodrix"), message,
                                QMessageBox::Ok, m_main.get());
    box->setObjectName(QStringLiteral("deviceProblem"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Application::endProgram() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    QCoreApplication::exit(0);
}

}  // namespace melodrix::shell
