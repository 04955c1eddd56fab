#include "application.h"

#include <QMessageBox>
#include <QWidget>

#include "file_error.h"
#include "first_run_setup.h"
#include "main_window.h"
#include "panel_wiring.h"
#include "single_instance.h"
#include "start_decision.h"
#include "start_folder_chooser.h"
#include "system_services.h"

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
                         std::string instanceKey)
    : m_userDataBase(std::move(userDataBase)),
      m_programData(std::move(programData)),
      m_instanceKey(std::move(instanceKey)) {}

Application::~Application() = default;

bool Application::start() {
    m_instance = std::make_unique<platform::SingleInstance>(m_instanceKey);
    if (!m_instance->isFirst()) {
        return false;
    }
    // Activating the copy's own window by its title finds nothing this early: no window of
    // this process is open yet, and another copy has already ended this one.
    platform::raiseProcessPriority();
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
    m_main = std::make_unique<MainWindow>(m_state, m_programData);
    m_main->hooks().endProgram = [this] { endProgram(); };
    attachPanels(*m_main, m_state);
    m_main->Form_Load();
    m_main->activateWindow();
    m_main->Form_Activate();
}

void Application::endProgram() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    QCoreApplication::exit(0);
}

}  // namespace melodrix::shell
