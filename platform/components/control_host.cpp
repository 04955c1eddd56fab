/*
 * Turns a programmatic identifier into a live control. create() takes the class factory from its
 * cache or finds the library in three steps: the registry, the registry again after the bundled
 * libraries have registered themselves, and last a direct question to each of those libraries.
 * classFactory() then checks and loads the library found and asks it for the factory. Only
 * successes are cached, so an identifier that failed is looked up again at the next call.
 */
#include "platform/components/control_host.h"

#include "platform/base/file_error.h"
#include "platform/components/component_abi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace melodrix::components {

namespace {

// The control libraries delivered with the program.
constexpr const char* kBundledLibraries[] = {"Dorvane", "Tessaly", "Mirello", "Rainbow"};

// The path tells the user what to look at: the registry when no library was found, otherwise the
// library itself.
[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw FileError(path.toStdString(), reason.toStdString());
}

// The cast to unsigned keeps negative codes readable: kClassNotAvailable prints as 0x80040111, not
// as a minus sign and other digits.
QString hex(std::int32_t code) {
    return QStringLiteral("0x%1").arg(static_cast<quint32>(code), 8, 16, QLatin1Char('0'));
}

// Loads a library by its absolute path and keeps it loaded for the rest of the run: a
// QLibrary only unloads on an explicit unload(), which we never call.
QLibrary* loadForever(const QString& path, QString* error) {
    // Loading one path several times, as create() may do while registering, asking and fetching
    // the factory, reaches the same loaded library.
    auto* library = new QLibrary(path);
    if (!library->load()) {
        *error = library->errorString();
        // The error text has to be copied out before this, as it is read from the object.
        delete library;
        return nullptr;
    }
    return library;
}

}  // namespace

// applicationDirPath() needs the QCoreApplication object, so a host made this way must be created
// after it.
ControlHost::ControlHost() : ControlHost(QCoreApplication::applicationDirPath()) {}

ControlHost::ControlHost(QString programFolder) : m_programFolder(std::move(programFolder)) {}

// The files come in the order of kBundledLibraries; callers that pick one by position depend on
// that order.
QStringList ControlHost::bundledLibraryFiles() {
    QStringList files;
    for (const char* name : kBundledLibraries) {
#if defined(_WIN32)
        files << QString::fromLatin1(name) + QStringLiteral(".dll");
#elif defined(__APPLE__)
        files << QStringLiteral("lib") + QString::fromLatin1(name) + QStringLiteral(".dylib");
#else
        files << QStringLiteral("lib") + QString::fromLatin1(name) + QStringLiteral(".so");
#endif
    }
    return files;
}

int ControlHost::registerBundledLibraries() const {
    int registered = 0;
    for (const QString& file : bundledLibraryFiles()) {
        const QString path = QDir(m_programFolder).absoluteFilePath(file);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QString error;
        QLibrary* library = loadForever(path, &error);
        if (library == nullptr) {
            continue;
        }
        auto registerServer =
            reinterpret_cast<DllRegisterServerFunction>(library->resolve("DllRegisterServer"));
        // The library writes the record itself, at ComponentRegistry::defaultPath(). The count is
        // informative only; create() learns the outcome by looking the identifier up again.
        if (registerServer != nullptr && registerServer() == kResultOk) {
            ++registered;
        }
    }
    return registered;
}

// Asks the libraries in order and stops at the first that hands out a factory for the class. Those
// asked before it stay loaded.
std::optional<QString> ControlHost::bundledLibraryServing(const QString& progId) const {
    const QByteArray classId = progId.toUtf8();
    for (const QString& file : bundledLibraryFiles()) {
        const QString path = QDir(m_programFolder).absoluteFilePath(file);
        QString error;
        QLibrary* library = QFileInfo::exists(path) ? loadForever(path, &error) : nullptr;
        auto getClassObject =
            library != nullptr
                ? reinterpret_cast<DllGetClassObjectFunction>(library->resolve("DllGetClassObject"))
                : nullptr;
        // Starts as null so that a library reporting success without storing a factory is still
        // passed over.
        void* object = nullptr;
        if (getClassObject != nullptr &&
            getClassObject(classId.constData(), kClassFactoryInterface, &object) == kResultOk &&
            object != nullptr) {
            return path;
        }
    }
    return std::nullopt;
}

ClassFactory* ControlHost::classFactory(const QString& progId, const QString& libraryPath) {
    // A bare name would be searched along the library path and could load an unrelated file.
    if (!QFileInfo(libraryPath).isAbsolute()) {
        fail(libraryPath, QStringLiteral("the library registered for \"%1\" is not given by an "
                                         "absolute path")
                              .arg(progId));
    }
    // Checked apart from loading, so that a missing file and a file that is no loadable library
    // give different messages.
    if (!QFileInfo::exists(libraryPath)) {
        fail(libraryPath,
             QStringLiteral("the control library registered for \"%1\" is missing").arg(progId));
    }
    QString error;
    QLibrary* library = loadForever(libraryPath, &error);
    if (library == nullptr) {
        fail(libraryPath,
             QStringLiteral("cannot load the control library for \"%1\": %2").arg(progId, error));
    }
    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(library->resolve("DllGetClassObject"));
    if (getClassObject == nullptr) {
        fail(libraryPath, QStringLiteral("not a control library (no DllGetClassObject), "
                                         "registered for \"%1\"")
                              .arg(progId));
    }
    void* object = nullptr;
    const QByteArray classId = progId.toUtf8();
    const std::int32_t result =
        getClassObject(classId.constData(), kClassFactoryInterface, &object);
    // A success code with a null object is refused too; the message then shows result 0x00000000.
    if (result != kResultOk || object == nullptr) {
        fail(libraryPath, QStringLiteral("the library does not serve the class \"%1\" (result %2)")
                              .arg(progId, hex(result)));
    }
    // A void* carries no type, so the library must have stored exactly a ClassFactory*, not a
    // pointer to its own derived class. The interface identifier passed above stands for that
    // agreement.
    return static_cast<ClassFactory*>(object);
}

ControlHandle ControlHost::create(const QString& progId, QWidget* parent) {
    // Lower case matches the registry's comparison, so "CMDDORVANE.CMDBUTT" and
    // "cmdDorvane.cmdButt" share one cache entry. The library still receives the caller's
    // spelling.
    const QString key = progId.toLower();
    ClassFactory* factory = m_factories.value(key);
    if (factory == nullptr) {
        ComponentRegistry registry;
        std::optional<QString> libraryPath = registry.lookup(progId);
        // Registering the bundled libraries also repairs a record left by a program that has
        // since been moved or removed, which would otherwise stop every later start.
        if (!libraryPath || !QFileInfo::exists(*libraryPath)) {
            // A stale record changes only if a bundled library registers this identifier.
            // Otherwise the second lookup returns the same path, the direct question below is not
            // asked, and classFactory() reports the file as missing.
            registerBundledLibraries();
            libraryPath = registry.lookup(progId);
        }
        // A registry that cannot be written (a read-only configuration folder) keeps no
        // record: the program's own library for the class is then used without one.
        if (!libraryPath) {
            libraryPath = bundledLibraryServing(progId);
        }
        if (!libraryPath) {
            fail(registry.path(), QStringLiteral("no control library is registered for \"%1\" "
                                                 "and none beside the program in %2 serves it")
                                      .arg(progId, QDir::toNativeSeparators(m_programFolder)));
        }
        factory = classFactory(progId, *libraryPath);
        m_factories.insert(key, factory);
    }
    // A null from the factory becomes an empty handle, which throws std::invalid_argument at its
    // first use rather than here.
    return ControlHandle(factory->createInstance(parent));
}

ButtonHandle ControlHost::createButton(QWidget* parent) {
    // The typed handle just wraps the same widget again. Its class is not checked, so the
    // identifier and the handle type must be kept matched here.
    return ButtonHandle(create(QString::fromLatin1(kPushButtonId), parent).widget());
}

ButtonHandle ControlHost::createSwitch(QWidget* parent) {
    return ButtonHandle(create(QString::fromLatin1(kTwoPictureButtonId), parent).widget());
}

CheckBoxHandle ControlHost::createCheckBox(QWidget* parent) {
    return CheckBoxHandle(create(QString::fromLatin1(kCheckBoxId), parent).widget());
}

RainbowHandle ControlHost::createRainbow(QWidget* parent) {
    return RainbowHandle(create(QString::fromLatin1(kRainbowId), parent).widget());
}

}  // namespace melodrix::components
