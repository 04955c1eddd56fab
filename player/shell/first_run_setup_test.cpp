/*
 * Drives the setup window with real mouse, key and close events, then checks the files it leaves
 * and which callback ran. Further tests start whole Application objects to see whether a start
 * leads to the setup, past it, or nowhere. Each test calls testApplication() before it makes a
 * widget and works in temporary folders, so the shared templates are only read. Callbacks are
 * lambdas that set local flags, which the expectations then compare.
 */
#include "player/shell/first_run_setup.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "platform/base/file_error.h"
#include "player/disc/song_index.h"
#include "player/settings/record_file.h"
#include "player/settings/settings_file.h"
#include "player/shell/application.h"
#include "player/shell/start_folder_chooser.h"
#include "player/window/main_window.h"
#include "tests/support/window_test_support.h"

namespace melodrix::shell {
namespace {

namespace fs = std::filesystem;
using test_support::templatesFolder;

// One click on Continue is followed through to its results on disk: the subfolders, the write
// permission of each copied file, the start folder in the index, and the settings record byte by
// byte.
TEST(FirstRunSetup, ContinueCreatesTheFolderCopiesTheTemplatesAndRecordsTheFolder) {
    testApplication();
    TestFolder home;
    // Templates that come read-only, as from a disc.
    const fs::path program = home.path() / "program";
    fs::copy(templatesFolder(), program);
    for (const auto& entry : fs::directory_iterator(program)) {
        // Replaces the whole mode, leaving the owner nothing but read. The demo folder is created
        // after this loop and so keeps the permissions needed to enter it and write into it.
        fs::permissions(entry.path(), fs::perms::owner_read, fs::perm_options::replace);
    }
    // The delivered demo disc: the first start folder, whatever the index template stores.
    fs::create_directories(program / "demo" / "disc");
    settings::writeFileAtomically(program / "demo" / "disc" / "rmidi.img",
                                  std::vector<std::uint8_t>(16, 0));
    // The closing slash is part of the value: the record must give back exactly this string.
    const std::string user = (home.path() / "Melodrix Video").string() + "/";
    bool chooserOpened = false;
    FirstRunSetup setup(user, program, [&] { chooserOpened = true; });
    setup.open();
    QTest::mouseClick(setup.Command3, Qt::LeftButton);

    EXPECT_TRUE(chooserOpened);
    EXPECT_FALSE(setup.isVisible());
    for (const char* folder : {"NewTxt", "PlayLists"}) {
        EXPECT_TRUE(fs::is_directory(fs::path(user) / folder)) << folder;
    }
    // These must be writable although their sources are not, so a copy that merely kept the
    // source's permissions would fail here.
    for (const char* name : {"NewpList.lst", "NewList.lst", "Param.prm"}) {
        const auto perms = fs::status(fs::path(user) / name).permissions();
        EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none) << name;
    }
    // The two set files are the opposite case: their copies must stay without the owner's write
    // permission.
    for (const char* name : {"set.set", "setkar.set"}) {
        const auto perms = fs::status(fs::path(user) / name).permissions();
        EXPECT_EQ(perms & fs::perms::owner_write, fs::perms::none) << name;
    }
    EXPECT_EQ(disc::SongIndexFile(fs::path(user) / "NewList.lst").discFolder(),
              (program / "demo" / "disc").string() + "/");
    // Param.prm: the template's record with only dataFolder changed.
    const auto copied = settings::readWholeFile(fs::path(user) / "Param.prm");
    const auto original = settings::readWholeFile(templatesFolder() / "Param.prm");
    // An assertion, not an expectation: the loop below indexes both buffers by the size of the
    // first.
    ASSERT_EQ(copied.size(), original.size());
    const auto record = settings::SettingsFile(fs::path(user) / "Param.prm").load();
    EXPECT_EQ(record.dataFolderTrimmed(), user);
    // The stored field keeps its full width even though the trimmed folder name is shorter.
    EXPECT_EQ(record.dataFolder.size(), settings::SettingsRecord::kDataFolderWidth);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        // Only bytes 146 to 255, 110 in all, may differ from the template; bytes 145 and 256 must
        // still match.
        if (i < 146 || i >= 256) {
            ASSERT_EQ(copied[i], original[i]) << "byte " << i;
        }
    }
}

// The window manager's close (Alt+F4, its close button) reaches the window as a close event
// of its native window.
void closeByWindowManager(QWidget& window) {
    QCloseEvent close;
    // windowHandle() is null until the widget has a native window, so open() has to come first.
    // sendEvent returns after the event has been handled, and the caller can check the outcome
    // directly.
    QCoreApplication::sendEvent(window.windowHandle(), &close);
}

// Runs both ways of closing against the same expectations: exactly one of the two flags may be
// set, `ended` for the window manager's close and `chooserOpened` for Continue.
TEST(FirstRunSetup, ClosedByTheWindowManagerEndsTheProgramContinueDoesNot) {
    testApplication();
    for (const bool byContinue : {false, true}) {
        TestFolder home;
        const std::string user = (home.path() / "Melodrix Video").string() + "/";
        bool chooserOpened = false;
        bool ended = false;
        FirstRunSetup setup(
            user, templatesFolder(), [&] { chooserOpened = true; }, [&] { ended = true; });
        setup.open();
        // A window of its own that every window system shows, not a parentless tool window.
        EXPECT_EQ(setup.windowType(), Qt::Window);
        if (byContinue) {
            QTest::mouseClick(setup.Command3, Qt::LeftButton);
        } else {
            closeByWindowManager(setup);
        }
        EXPECT_FALSE(setup.isVisible());
        EXPECT_EQ(ended, !byContinue) << "by Continue: " << byContinue;
        EXPECT_EQ(chooserOpened, byContinue) << "by Continue: " << byContinue;
    }
}

TEST(FirstRunSetup, EnterContinues) {
    testApplication();
    TestFolder home;
    bool chooserOpened = false;
    FirstRunSetup setup((home.path() / "Melodrix Video").string() + "/", templatesFolder(),
                        [&] { chooserOpened = true; });
    setup.open();
    // The key is sent to the window itself and not to the button, so this exercises keyPressEvent.
    QTest::keyClick(&setup, Qt::Key_Return);
    EXPECT_TRUE(chooserOpened);
    EXPECT_FALSE(setup.isVisible());
}

TEST(FirstRunSetup, AMissingTemplateFailsAfterTheFolderExists) {
    testApplication();
    TestFolder home;
    const fs::path program = home.path() / "program";
    fs::copy(templatesFolder(), program);
    fs::remove(program / "Param.prm");
    const std::string user = (home.path() / "Melodrix Video").string() + "/";
    // Called directly, without the window, so that the exception reaches the test instead of the
    // guarded slot of the button.
    EXPECT_THROW(window::createUserDataFolder(user, program), FileError);
    EXPECT_TRUE(fs::is_directory(user));  // the next start goes to the chooser
}

// What counts is whether something of that name exists, not what it is: an empty folder and even a
// plain file both keep the setup from opening.
TEST(StartProcedure, OpensTheSetupOrTheChooserAsTheUserDataFolderExists) {
    testApplication();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*prepare)(const fs::path& base);
        bool setupExpected;
    };
    const Case cases[] = {
        {"nothing yet", [](const fs::path&) {}, true},
        {"an empty folder",
         [](const fs::path& base) { fs::create_directories(base / "Melodrix Video"); }, false},
        {"a plain file of that name",
         [](const fs::path& base) {
             fs::create_directories(base);
             settings::writeFileAtomically(base / "Melodrix Video", std::vector<std::uint8_t>{1});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder base;
        // The folder's state has to be ready before start() looks at it.
        c.prepare(base.path());
        // Name and base folder both differ from case to case, so no case can be taken for a second
        // copy of another.
        Application app(base.path(), templatesFolder(),
                        "melodrix-shell-test-" + std::string(c.name), test_support::kSilentSynth);
        if (c.setupExpected) {
            ASSERT_TRUE(app.start());
            ASSERT_NE(app.setupWindow(), nullptr);
            EXPECT_TRUE(app.setupWindow()->isVisible());
            EXPECT_EQ(app.setupWindow()->size(), QSize(438, 373));
            EXPECT_EQ(app.chooser(), nullptr);
        } else {
            // The chooser's way in: no setup window. (Beneath a plain file the index cannot
            // be read, which the chooser reports as a file error.)
            try {
                app.start();
            } catch (const FileError&) {
            }
            // Checked whether start() returned or threw; its return value plays no part here.
            EXPECT_EQ(app.setupWindow(), nullptr);
        }
    }
}

// `first` lives until the end of the test, so it is still running when the other two start. Same
// name and same base folder make `second` give way; `elsewhere` shares only the name and starts.
TEST(StartProcedure, ASecondCopyEndsWithoutAWindow) {
    testApplication();
    TestFolder base;
    Application first(base.path(), templatesFolder(), "melodrix-shell-test-twice",
                      test_support::kSilentSynth);
    Application second(base.path(), templatesFolder(), "melodrix-shell-test-twice",
                       test_support::kSilentSynth);
    ASSERT_TRUE(first.start());
    EXPECT_FALSE(second.start());
    EXPECT_EQ(second.setupWindow(), nullptr);
    EXPECT_EQ(second.chooser(), nullptr);
    // A copy with a data home of its own (a test run beside the user's player) starts.
    TestFolder otherBase;
    Application elsewhere(otherBase.path(), templatesFolder(), "melodrix-shell-test-twice",
                          test_support::kSilentSynth);
    EXPECT_TRUE(elsewhere.start());
}

}  // namespace
}  // namespace melodrix::shell
