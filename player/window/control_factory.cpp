#include "player/window/control_factory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/components/control_host.h"

namespace melodrix::window {

namespace {

// The bundled libraries lie beside the program in the build tree and in a private library
// folder once installed.
QString controlLibraryFolder() {
    const QDir program(QCoreApplication::applicationDirPath());
    const QString first = components::ControlHost::bundledLibraryFiles().value(0);
    if (QFileInfo::exists(program.absoluteFilePath(first))) {
        return program.absolutePath();
    }
    const QString installed =
        QDir::cleanPath(program.absoluteFilePath(QStringLiteral(MELODRIX_INSTALLED_CONTROLS)));
    return QFileInfo::exists(QDir(installed).absoluteFilePath(first)) ? installed
                                                                      : program.absolutePath();
}

}  // namespace

components::ControlHost& controlHost() {
    // Never destroyed: its class factories live in libraries that are never unloaded.
    static auto* host = new components::ControlHost(controlLibraryFolder());
    return *host;
}

ButtonHandle createPushButton(QWidget* parent) { return controlHost().createButton(parent); }

ButtonHandle createSwitch(QWidget* parent) { return controlHost().createSwitch(parent); }

CheckBoxHandle createCheckBox(QWidget* parent) { return controlHost().createCheckBox(parent); }

RainbowHandle createRainbow(QWidget* parent) { return controlHost().createRainbow(parent); }

}  // namespace melodrix::window
