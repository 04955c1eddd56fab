// The component model through the real control libraries: self-registration, creation by
// identifier, the unload test, and the errors a host reports.
#include "platform/components/control_host.h"

#include "platform/base/file_error.h"
#include "platform/components/component_abi.h"
#include "tests/support/registry_scope.h"
#include "tests/support/write_fault.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <memory>

namespace melodrix::components {
namespace {

// The control libraries must lie in the test program's own folder, which is also where a default
// ControlHost looks.
QString libraryBesideTest(const QString& file) {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(file);
}

// The caller names the function type, and nothing checks it against the library's real signature.
// A missing entry point is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value; tests therefore assert the pointer before calling it.
template <typename Function>
Function entryPoint(const QString& libraryFile, const char* name) {
    QLibrary library(libraryBesideTest(libraryFile));  // never unloaded: no unload() call
    auto function = reinterpret_cast<Function>(library.resolve(name));
    EXPECT_NE(function, nullptr) << name << " in " << libraryFile.toStdString() << ": "
                                 << library.errorString().toStdString();
    return function;
}

TEST(ComponentRegistry, RecordsReplacesAndRemovesWithoutRegardToCase) {
    RegistryScope scope;
    ComponentRegistry registry;
    // Shows that a default registry really follows the scope, on which the other tests rely to
    // stay out of the user's own file.
    EXPECT_EQ(registry.path(), scope.path());
    EXPECT_FALSE(registry.lookup("A.b"));

    ASSERT_TRUE(registry.add("A.b", "/one/libA.so"));
    ASSERT_TRUE(registry.add("C.d", "/two/libC.so"));
    // Differs from the first record only in case. Were it appended as a second record, lookup()
    // would stop at the older one and give "/one/libA.so".
    ASSERT_TRUE(registry.add("a.B", "/three/libA.so"));
    EXPECT_EQ(registry.lookup("A.B"), QString("/three/libA.so"));
    EXPECT_EQ(registry.lookup("c.d"), QString("/two/libC.so"));

    ASSERT_TRUE(registry.remove("A.b"));
    EXPECT_FALSE(registry.lookup("a.b"));
    EXPECT_EQ(registry.lookup("C.d"), QString("/two/libC.so"));
    // Removing what was never there counts as success.
    EXPECT_TRUE(registry.remove("never.there"));
}

// The registry is written whole through a temporary file: a kill at any moment leaves every
// record there, and a full disk makes add() report failure with the old file kept.
TEST(ComponentRegistry, KilledOrOutOfDiskKeepsEveryRecord) {
    RegistryScope scope;
    ComponentRegistry registry;
    // Makes the file far larger than the limit used below. Lines take 148, 169 or 190 bytes for
    // one-, two- and three-digit numbers: 10 * 148 + 90 * 169 + 100 * 190 = 35690 bytes.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(registry.add(QStringLiteral("Kept.%1").arg(i),
                                 QStringLiteral("/lib/%1/").arg(i).repeated(20)));
    }
    auto checkKept = [&] {
        // Samples records 0, 37, 74, 111, 148 and 185, from the first to near the end, so a
        // registry cut short would show.
        for (int i = 0; i < 200; i += 37) {
            EXPECT_TRUE(registry.lookup(QStringLiteral("Kept.%1").arg(i))) << i;
        }
    };
    faults::killWhileWriting(
        10, std::chrono::milliseconds(30),
        [&](long i) {
            // Adding and removing alternate so that a removal finds a record to drop; remove()
            // writes nothing when there is none.
            if (i % 2 == 0) {
                registry.add(QStringLiteral("Loop.x"), QStringLiteral("/lib/loop.so"));
            } else {
                registry.remove(QStringLiteral("Loop.x"));
            }
        },
        [&](int) { checkKept(); });

    // Whether "Loop.x" is present depends on where the last kill fell, so the bytes are captured
    // here instead of being compared with a fixed text.
    QFile file(scope.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const auto result = faults::writeWithFileSizeLimit(1000, [&] {
        // add() reports failure by its return value, while the result examined below tells of a
        // FileError; this turns one into the other.
        if (!registry.add(QStringLiteral("New.one"), QStringLiteral("/lib/new.so"))) {
            throw FileError(scope.path().toStdString(), "add refused");
        }
    });
    EXPECT_TRUE(result.threwFileError) << result.reason;
    // Opened again by name, because a committed write would have put a new file at this path.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    checkKept();
}

TEST(ComponentRegistry, SelfRegistrationRecordsTheLibrarysAbsolutePath) {
    // A registry scope per library keeps the records of one from satisfying the check of another.
    for (const QString& file : ControlHost::bundledLibraryFiles()) {
        SCOPED_TRACE(file.toStdString());
        RegistryScope scope;
        auto registerServer = entryPoint<DllRegisterServerFunction>(file, "DllRegisterServer");
        auto unregisterServer =
            entryPoint<DllUnregisterServerFunction>(file, "DllUnregisterServer");
        ASSERT_TRUE(registerServer && unregisterServer);

        ASSERT_EQ(registerServer(), kResultOk);
        QFile registryFile(scope.path());
        ASSERT_TRUE(registryFile.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(registryFile.readAll());
        // The library is expected to record its path with symbolic links resolved, so the expected
        // path is resolved as well.
        const QString expected = QFileInfo(libraryBesideTest(file)).canonicalFilePath();
        // The "=" and the line end pin the whole value, so a longer path that merely contains the
        // expected one does not pass.
        EXPECT_TRUE(text.contains("=" + expected + "\n")) << text.toStdString();

        ASSERT_EQ(unregisterServer(), kResultOk);
        ASSERT_TRUE(registryFile.seek(0));
        registryFile.close();
        // The file is opened anew, so the check reads what is now at that path even if
        // unregistering replaced the file.
        ASSERT_TRUE(registryFile.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QString::fromUtf8(registryFile.readAll()).contains(expected));
    }
}

TEST(ControlHost, CreatesEveryControlByIdentifierRegisteringTheBundledLibraries) {
    struct Case {
        const char* progId;
        const char* className;
        QSize size;  // height only when the width follows the caption
    };
    const Case cases[] = {
        {kPushButtonId, "cmdButt", {79, 24}},
        {kTwoPictureButtonId, "cmdButtCheck", {70, 24}},
        {kCheckBoxId, "Check", {-1, 19}},
        {kRainbowId, "Rainbow", {-1, -1}},
    };
    RegistryScope scope;  // empty: the host must register what lies beside it
    ControlHost host;
    QWidget window;
    // All cases share one registry. The first create() makes the host register every bundled
    // library, and the later ones find their records already there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        ControlHandle control = host.create(c.progId, &window);
        ASSERT_TRUE(control);
        EXPECT_EQ(control.widget()->parent(), &window);
        EXPECT_EQ(control.className().toStdString(), c.className);
        // No case expects 300 x 200, so a control that accepted the new size fails the checks
        // below.
        control.widget()->resize(300, 200);  // hosts cannot change a face control's size
        // A -1 switches a check off: Check is tested for its height of 19 only, and Rainbow for
        // neither dimension.
        if (c.size.width() > 0) {
            EXPECT_EQ(control.widget()->width(), c.size.width());
        }
        if (c.size.height() > 0) {
            EXPECT_EQ(control.widget()->height(), c.size.height());
        }
        // create() can also succeed without a record by asking the libraries directly, so only
        // this shows that registration worked.
        EXPECT_TRUE(ComponentRegistry().lookup(c.progId));
    }
}

TEST(ControlHost, UnloadTestCountsLiveControls) {
    RegistryScope scope;
    ControlHost host;
    // Position 2 follows the order of bundledLibraryFiles(). The library loaded here is the same
    // one the host uses, so both see one count of live controls.
    auto canUnloadNow = entryPoint<DllCanUnloadNowFunction>(
        ControlHost::bundledLibraryFiles().at(2), "DllCanUnloadNow");  // Mirello
    ASSERT_TRUE(canUnloadNow);
    // Held by pointer so that the window, and with it both check boxes, can be destroyed in the
    // middle of the test.
    auto window = std::make_unique<QWidget>();
    host.createCheckBox(window.get());
    host.createCheckBox(window.get());
    EXPECT_EQ(canUnloadNow(), kResultFalse);
    window.reset();
    // Both destructions must have been counted; had only one been, the library would still answer
    // kResultFalse.
    EXPECT_EQ(canUnloadNow(), kResultOk);
}

TEST(ControlHost, ClassObjectAnswersOnlyForItsClassAndFactoryInterface) {
    auto getClassObject = entryPoint<DllGetClassObjectFunction>(
        ControlHost::bundledLibraryFiles().at(0), "DllGetClassObject");  // Dorvane
    ASSERT_TRUE(getClassObject);
    // Starts as a non-null dummy, so the null check below proves that a refusal clears the
    // pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject("Mirello.Check", kClassFactoryInterface, &object), kClassNotAvailable);
    EXPECT_EQ(object, nullptr);
    // The class is right here and only the interface is wrong, which must give a different code
    // from an unknown class.
    EXPECT_EQ(getClassObject("cmdDorvane.cmdButt", "some.Other/1", &object), kNoInterface);
    // The library itself has to ignore case, because create() passes on the identifier as its
    // caller wrote it.
    EXPECT_EQ(getClassObject("CMDDORVANE.CMDBUTT", kClassFactoryInterface, &object), kResultOk);
    EXPECT_NE(object, nullptr);
}

TEST(ControlHost, ReportsWhatIsMissingWithThePathAndTheIdentifier) {
    struct Case {
        const char* name;
        QString registeredPath;  // empty: nothing registered
        const char* progId;
        std::string expectedInReason;
    };
    // An existing file given by an absolute path gets past the first two checks of classFactory(),
    // so the error comes from the load itself.
    const QString notALibrary = QDir(QCoreApplication::applicationDirPath())
                                    .absoluteFilePath(QStringLiteral("components_test"));
    // The rows stop at different steps: no record found in create(), then the file check, the
    // absolute path check and the load in classFactory(). The relative path must be refused as
    // such before anyone asks whether the file exists.
    const Case cases[] = {
        {"unknown identifier", {}, "Nobody.Serves", "no control library is registered"},
        {"library file missing", "/nowhere/libDorvane.so", kPushButtonId, "is missing"},
        {"relative path", "libDorvane.so", kPushButtonId, "absolute path"},
        {"file is no library", notALibrary, kPushButtonId, "cannot load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryScope scope;
        if (!c.registeredPath.isEmpty()) {
            ASSERT_TRUE(ComponentRegistry().add(c.progId, c.registeredPath));
        }
        // No bundled libraries to fall back on.
        QTemporaryDir emptyProgramFolder;
        ControlHost host(emptyProgramFolder.path());
        QWidget window;
        try {
            host.create(c.progId, &window);
            // Records the failure and lets the remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            // With nothing registered there is no library to name, so the error must point at the
            // registry file.
            const std::string expectedPath = c.registeredPath.isEmpty()
                                                 ? scope.path().toStdString()
                                                 : c.registeredPath.toStdString();
            EXPECT_EQ(error.path().string(), expectedPath);
            EXPECT_NE(error.reason().find(c.expectedInReason), std::string::npos) << error.reason();
            // The identifier must appear in the message, as the path alone does not tell which
            // control was wanted.
            EXPECT_NE(error.reason().find(c.progId), std::string::npos) << error.reason();
        }
    }
}

// A configuration folder that cannot be written keeps no registry: the program's own
// libraries serve their controls all the same.
TEST(ControlHost, AnUnwritableRegistryStillGivesTheBundledControls) {
    QTemporaryDir home;
    // With a plain file in its place the folder cannot be created, so every write to this registry
    // fails, whatever rights the user running the test has.
    QFile blocker(home.filePath(QStringLiteral("config")));  // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray previous = qgetenv(ComponentRegistry::kRegistryVariable);
    qputenv(ComponentRegistry::kRegistryVariable,
            home.filePath(QStringLiteral("config/Melodrix/components.reg")).toUtf8());
    {
        ControlHost host;
        QWidget window;
        // The lookup finds nothing and self-registration leaves no record, so the control can only
        // come from asking the bundled libraries directly.
        EXPECT_EQ(host.createButton(&window).className(), QStringLiteral("cmdButt"));
        EXPECT_EQ(host.createCheckBox(&window).className(), QStringLiteral("Check"));
        EXPECT_FALSE(ComponentRegistry().lookup(kPushButtonId)) << "nothing could be recorded";
    }
    // If the variable was unset before, it becomes empty here, which defaultPath() treats the same
    // way.
    qputenv(ComponentRegistry::kRegistryVariable, previous);
}

TEST(ControlHost, ARecordOfARemovedLibraryIsRepairedFromTheBundledOnes) {
    RegistryScope scope;
    // The record exists but its file does not, which sends create() to register the bundled
    // libraries before it looks again.
    ASSERT_TRUE(ComponentRegistry().add(kPushButtonId, "/nowhere/libDorvane.so"));
    ControlHost host;
    QWidget window;
    EXPECT_EQ(host.create(kPushButtonId, &window).className(), QStringLiteral("cmdButt"));
    // The old record must have been replaced on disk, so that a later start finds the library at
    // once.
    EXPECT_EQ(ComponentRegistry().lookup(kPushButtonId),
              QFileInfo(libraryBesideTest(QStringLiteral("libDorvane.so"))).canonicalFilePath());
}

TEST(ControlHandle, RefusesPropertiesTheControlLacks) {
    RegistryScope scope;
    ControlHost host;
    QWidget window;
    RainbowHandle rainbow = host.createRainbow(&window);
    EXPECT_THROW(rainbow.property("Caption"), std::invalid_argument);
    // The missing signal has to be reported when the handler is attached, not passed over so that
    // the handler never runs.
    EXPECT_THROW(rainbow.onClick([] {}), std::invalid_argument);
    // Asks the widget directly: an invalid value means that the refused calls left no dynamic
    // property of that name behind.
    EXPECT_FALSE(rainbow.widget()->property("Caption").isValid());
}

}  // namespace
}  // namespace melodrix::components
