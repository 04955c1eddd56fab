// The program's side of the component model: creates a control by its programmatic
// identifier (registry lookup, library loaded by absolute path, class factory) and hands back
// a typed handle. Control libraries are never unloaded, so no control outlives its code.
//
// Typical use in a window:
//     ControlHost host;                                  // once per program
//     ButtonHandle ok = host.createButton(panel);        // "cmdDorvane.cmdButt", 79 x 24
//     ok.setCaption("OK");
//     ok.widget()->move(10, 10);
//     ok.onClick([&] { cmdButt1_Click(); });
//     CheckBoxHandle bold = host.createCheckBox(panel);
//     bold.setRadio(true); bold.setCaption("Полужирный");
// Or from a saved description: create(...) then readProperties(bag). Note the loading rules:
// a name missing from the bag reads as false/0/empty (so a button loaded without "Enabled"
// ignores the mouse); writeProperties() of a configured control gives a complete bag.
#pragma once

#include "platform/components/component_registry.h"
#include "platform/components/control_handle.h"

#include <QHash>
#include <QString>
#include <optional>

namespace melodrix::components {

class ClassFactory;

inline constexpr char kPushButtonId[] = "cmdDorvane.cmdButt";
inline constexpr char kTwoPictureButtonId[] = "cmdTessaly.cmdButtCheck";
inline constexpr char kCheckBoxId[] = "Mirello.Check";
inline constexpr char kRainbowId[] = "Rainbows.Rainbow";

class ControlHost {
public:
    // Libraries beside the program (QCoreApplication::applicationDirPath()); the registry at
    // ComponentRegistry::defaultPath(), which the libraries' self-registration also uses.
    ControlHost();
    // `programFolder`: where the bundled control libraries lie.
    explicit ControlHost(QString programFolder);

    // Creates the control registered under `progId` as a child of `parent` (which owns it).
    // When the identifier is not registered, or its registered library file is gone, first
    // registers the libraries lying in the program folder, as an installer would. Throws
    // melodrix::FileError naming the registry or the library when the identifier stays unknown or
    // the library is missing, cannot be loaded or does not serve the class.
    ControlHandle create(const QString& progId, QWidget* parent);

    ButtonHandle createButton(QWidget* parent);  // cmdButt
    ButtonHandle createSwitch(QWidget* parent);  // cmdButtCheck
    CheckBoxHandle createCheckBox(QWidget* parent);
    RainbowHandle createRainbow(QWidget* parent);

    // Calls DllRegisterServer of every bundled library found in the program folder; returns
    // how many registered. Failures are skipped: the later lookup reports what is missing.
    int registerBundledLibraries() const;

    // File names of the bundled libraries on this platform ("libDorvane.so", ...).
    static QStringList bundledLibraryFiles();

private:
    ClassFactory* classFactory(const QString& progId, const QString& libraryPath);
    // The bundled library in the program folder that serves `progId`, asked directly.
    std::optional<QString> bundledLibraryServing(const QString& progId) const;

    QString m_programFolder;
    QHash<QString, ClassFactory*> m_factories;  // by identifier, lower case
};

}  // namespace melodrix::components
