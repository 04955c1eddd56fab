/*
 * Drives the start-folder chooser through its lists, buttons and keys on folders made for each
 * case, then checks the shared state, the status line, the callbacks and the stored files. Fixture
 * supplies a prepared user data folder, a state that points at it and a chooser whose callbacks
 * only set flags. The usual order is open(), then a path for the folder list, then OK, because
 * open() itself points the lists at the stored folder and would replace an earlier choice. Tests
 * that need a restart or a failure build further choosers on the same user data folder, whose
 * files carry the choice over.
 */
#include "player/shell/start_folder_chooser.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include "platform/grid/folder_lists.h"
#include "player/disc/song_index.h"
#include "player/settings/exact_text.h"
#include "player/settings/record_file.h"
#include "tests/support/window_test_support.h"
#include "tests/support/write_fault.h"

namespace melodrix::shell {
namespace {

namespace fs = std::filesystem;

// Only the size matters to the callers, and 0 gives an empty file. The parent folder must exist
// already, as a failed open is not reported.
void writeFile(const fs::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out << std::string(size, 'x');
}

// True when the status line shows pixels of `colour` (text drawn on the dark backdrop).
bool shows(QLabel* label, const QColor& colour) {
    const QImage image = label->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only an exact match counts: letter edges blended with the backdrop are passed over,
            // and one fully covered pixel is enough.
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// The song index of a user data folder, where the disc folder is stored (paths here are ASCII).
disc::SongIndexFile songIndex(const std::string& userDataFolder) {
    return disc::SongIndexFile(fs::path(userDataFolder) / disc::kSongIndexFileName);
}

// The chooser is declared last so that it is destroyed first: it holds a reference to the state,
// and its callbacks write to the flags.
struct Fixture {
    TestFolder home;
    window::SharedState state;
    bool mainOpened = false;
    bool ended = false;
    std::unique_ptr<StartFolderChooser> chooser;

    Fixture() {
        // Qt needs the application object before any widget is built.
        testApplication();
        // The folder must be in the state before open(), which reads the stored disc folder from
        // there.
        state.userDataFolder = test_support::makeUserDataFolder(home);
        chooser = std::make_unique<StartFolderChooser>(
            state, test_support::templatesFolder(), [this] { mainOpened = true; },
            [this] { ended = true; });
    }
};

TEST(StartFolderChooser, StatusLineTellsWhetherTheFolderHoldsADiscImage) {
    struct Case {
        const char* name;
        int imageSize;  // -1: no image
        const char* imageName;
        bool green;
    };
    const Case cases[] = {
        {"non-empty image", 1000, "rmidi.img", true},
        {"image named in capitals", 1000, "RMIDI.IMG", true},
        {"empty image", 0, "rmidi.img", false},
        {"no image", -1, "rmidi.img", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.chooser->open();
        const fs::path folder = f.home.path() / "disc";
        fs::create_directories(folder);
        // An ordinary file is present in each case, so the case without an image also proves that
        // the file list counts only the image and not just any file.
        writeFile(folder / "song.kar", 10);
        if (c.imageSize >= 0) {
            writeFile(folder / c.imageName, static_cast<std::size_t>(c.imageSize));
        }
        // Taken after open(), which sets the current folder itself.
        const std::string before = f.state.currentFolder;
        // The checks below rely on this raising Change, which runs Dir1_Change.
        f.chooser->Dir1->setPath(QString::fromStdString(folder.string()));
        EXPECT_EQ(f.chooser->Label1->text(),
                  c.green ? StartFolderChooser::kDiscFound : StartFolderChooser::kNoDisc);
        EXPECT_TRUE(shows(f.chooser->Label1,
                          c.green ? StartFolderChooser::kGreen : StartFolderChooser::kRed));
        // An empty image is still listed, so its folder becomes current although the status is
        // red. With no image the list is empty and Dir1_Change returns before it touches the
        // state.
        if (c.imageSize < 0) {
            EXPECT_EQ(f.state.currentFolder, before);  // not changed without an image
        } else {
            EXPECT_EQ(f.state.currentFolder, folder.string() + "/");
        }
    }
}

TEST(StartFolderChooser, OkStoresTheFolderWithTheSeparatorAndIsTheNextStartFolder) {
    for (const bool root : {false, true}) {
        SCOPED_TRACE(root ? "root folder" : "disc folder");
        Fixture f;
        f.chooser->open();
        const fs::path folder = f.home.path() / "disc";
        fs::create_directories(folder);
        writeFile(folder / "rmidi.img", 100);
        // The root already ends in the separator, so it must stay "/" and not become "//".
        const std::string expected = root ? "/" : folder.string() + "/";
        f.chooser->Dir1->setPath(QString::fromStdString(root ? "/" : folder.string()));
        QTest::mouseClick(f.chooser->cmdButt1.widget(), Qt::LeftButton);

        EXPECT_TRUE(f.mainOpened);
        EXPECT_FALSE(f.chooser->isVisible());
        EXPECT_EQ(f.state.currentFolder, expected);
        EXPECT_EQ(f.state.discImagePath, expected + "rmidi.img");
        EXPECT_EQ(f.state.previousFolder, expected);
        // The path is read back from the index file, which shows that OK wrote it to disk and not
        // just to the state.
        EXPECT_EQ(songIndex(f.state.userDataFolder).discFolder(), expected);

        // The next start opens on it (the root holds files on every machine we run on only
        // sometimes, so the check is for the disc folder).
        if (!root) {
            // A new state knows only the user data folder, so the disc folder can reach it only
            // through the stored files.
            window::SharedState next;
            next.userDataFolder = f.state.userDataFolder;
            StartFolderChooser again(next, test_support::templatesFolder(), {}, {});
            again.open();
            EXPECT_EQ(next.currentFolder, expected);
            EXPECT_EQ(again.Label1->text(), StartFolderChooser::kDiscFound);
        }
    }
}

TEST(StartFolderChooser, AStoredFolderWithoutFilesFallsBackToTheUserDataFolder) {
    Fixture f;
    // The folder is never created: listing it fails, which open() treats like a folder without
    // files.
    const fs::path gone = f.home.path() / "gone";
    songIndex(f.state.userDataFolder).writeDiscFolder(gone.string() + "/");
    f.chooser->open();
    EXPECT_EQ(f.state.currentFolder, f.state.userDataFolder);
    // The list gives its path without a closing separator, while the user data folder is kept with
    // one.
    EXPECT_EQ(f.chooser->Dir1->path().toStdString() + "/", f.state.userDataFolder);
    EXPECT_EQ(f.chooser->Label1->text(), StartFolderChooser::kNoDisc);
}

TEST(StartFolderChooser, AnUnreadableDriveLeadsBackToTheUserDataFolderDriveOnce) {
    Fixture f;
    f.chooser->open();
    f.chooser->Drive1->addItem(QStringLiteral("/no/such/volume"));
    f.chooser->Drive1->setCurrentIndex(f.chooser->Drive1->count() - 1);
    // Calling the handler directly means the test does not depend on whether selecting an item
    // from code raises Change.
    f.chooser->Drive1_Change();
    EXPECT_EQ(f.state.currentFolder, f.state.userDataFolder);
    EXPECT_NE(f.chooser->Drive1->drive(), QStringLiteral("/no/such/volume"));
    // The list now stands on the drive, which may lie well above the user data folder, so only a
    // prefix is compared. The added separator makes it end at a whole folder name: "/home/" does
    // not match "/homework/".
    EXPECT_TRUE(QString::fromStdString(f.state.userDataFolder)
                    .startsWith(grid::withSeparator(f.chooser->Dir1->path())));
}

// OK on a folder whose song index cannot be put in place (here: none in use, none beside the
// disc, no template) says so, naming the file, and the chooser stays for another choice.
TEST(StartFolderChooser, AnIndexThatCannotBeTakenIsToldAndTheChooserStays) {
    Fixture f;
    TestFolder noTemplates;
    QStringList told;
    StartFolderChooser chooser(f.state, noTemplates.path(), [&] { f.mainOpened = true; }, {});
    // Replaces the default message box, so the text can be checked and no dialog opens during the
    // test.
    chooser.tell = [&](const QString& text) { told << text; };
    fs::remove(fs::path(f.state.userDataFolder) / disc::kSongIndexFileName);
    chooser.open();
    const fs::path folder = f.home.path() / "disc";
    fs::create_directories(folder);
    writeFile(folder / "rmidi.img", 100);
    chooser.Dir1->setPath(QString::fromStdString(folder.string()));
    QTest::mouseClick(chooser.cmdButt1.widget(), Qt::LeftButton);
    ASSERT_EQ(told.size(), 1);
    // The file named is the missing template, the last place an index could have come from.
    EXPECT_TRUE(told[0].contains(
        QString::fromStdString((noTemplates.path() / disc::kSongIndexFileName).string())));
    EXPECT_FALSE(f.mainOpened);
    EXPECT_TRUE(chooser.isVisible());
    // OK fills in the disc paths only after the index is accepted, so a refusal leaves them empty.
    EXPECT_TRUE(f.state.discImagePath.empty());
    EXPECT_TRUE(f.state.discFolder.empty());
    EXPECT_FALSE(fs::exists(fs::path(f.state.userDataFolder) / disc::kSongIndexFileName));
}

// A full disk: OK on the folder chosen last time writes nothing and the start goes on; OK on
// another folder cannot store it, says so once, and the start goes on with the old files.
TEST(StartFolderChooser, AFullDiskIsToldOnceAndTheStartGoesOnWithTheOldFiles) {
    Fixture f;
    // A letter cp1251 lacks: the folder is kept whole beside the index as well.
    const fs::path folder = f.home.path() / "Диск \u03A9";
    const fs::path other = f.home.path() / "other";
    for (const auto& dir : {folder, other}) {
        fs::create_directories(dir);
        writeFile(dir / "rmidi.img", 100);
    }
    // Each call stands for one start of the program: state and chooser are new, and only the files
    // in the user data folder remain from the call before.
    const auto choose = [&](const fs::path& dir, QStringList& told) {
        window::SharedState state;
        state.userDataFolder = f.state.userDataFolder;
        bool opened = false;
        StartFolderChooser chooser(state, test_support::templatesFolder(), [&] { opened = true; },
                                   {});
        chooser.tell = [&](const QString& text) { told << text; };
        chooser.open();
        chooser.Dir1->setPath(QString::fromStdString(dir.string()));
        QTest::mouseClick(chooser.cmdButt1.widget(), Qt::LeftButton);
        EXPECT_TRUE(opened);
        // The running program uses the folder just picked, even when it could not be stored for
        // the next start.
        EXPECT_EQ(state.currentFolder, dir.string() + "/");
    };
    QStringList told;
    // Done while writing still works, so that both the index and the exact-name file exist before
    // the limit is set.
    choose(folder, told);
    EXPECT_TRUE(told.isEmpty());
    const fs::path user(f.state.userDataFolder);
    const auto index = settings::readWholeFile(user / disc::kSongIndexFileName);
    const auto names = settings::readWholeFile(user / settings::kExactTextFileName);
    {
        // Files cannot grow past the limit inside this block, so a rewrite of either file fails
        // while reading still works.
        const faults::FileSizeLimitScope fullDisk(1);
        choose(folder, told);
        EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral("|")).toStdString();
        choose(other, told);
    }
    // One message, not two: once the index write has failed, the exact name is not attempted.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("прежним файлом")));
    // Both files must keep their old bytes together; if only one changed, they would name
    // different folders.
    EXPECT_EQ(settings::readWholeFile(user / disc::kSongIndexFileName), index);
    EXPECT_EQ(settings::readWholeFile(user / settings::kExactTextFileName), names);
}

// A disc folder's own index that is damaged is not taken: the user's stays, and the message
// names the damaged file.
TEST(StartFolderChooser, ADamagedIndexInTheDiscFolderIsNamedAndTheUsersStays) {
    Fixture f;
    QStringList told;
    f.chooser->tell = [&](const QString& text) { told << text; };
    const fs::path user(f.state.userDataFolder);
    const auto before = disc::SongIndexFile(user / disc::kSongIndexFileName).load().songs;
    // Without songs to begin with, the last comparison would pass on two empty lists and prove
    // nothing.
    ASSERT_FALSE(before.empty());
    f.chooser->open();
    const fs::path folder = f.home.path() / "disc";
    fs::create_directories(folder);
    writeFile(folder / "rmidi.img", 100000);
    settings::writeFileAtomically(folder / disc::kSongIndexFileName,
                                  std::vector<std::uint8_t>(20 * disc::kSongRecordSize, 0));
    f.chooser->Dir1->setPath(QString::fromStdString(folder.string()));
    QTest::mouseClick(f.chooser->cmdButt1.widget(), Qt::LeftButton);
    // A refused disc index is only reported. The user's own index still serves, so the start goes
    // on.
    EXPECT_TRUE(f.mainOpened);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(
        told[0].contains(QString::fromStdString((folder / disc::kSongIndexFileName).string())));
    // Both texts for a damaged index contain this word and the one for an oversized index does
    // not, so either kind of damage passes.
    EXPECT_TRUE(told[0].contains(QStringLiteral("повреждён")));
    EXPECT_EQ(disc::SongIndexFile(user / disc::kSongIndexFileName).load().songs, before);
}

TEST(StartFolderChooser, EndProgramAndTheWindowManagersCloseEndOkAndGivingWayDoNot) {
    enum class Way { EndProgram, WindowManagerClose, Ok, GiveWay };
    const struct {
        Way way;
        bool ended;
        bool mainOpened;
    } cases[] = {
        {Way::EndProgram, true, false},
        {Way::WindowManagerClose, true, false},  // Alt+F4, the close button
        {Way::Ok, false, true},
        {Way::GiveWay, false, false},  // files handed over: the program opens them instead
    };
    for (const auto& c : cases) {
        // Each way out needs its own chooser, since leaving closes the window and sets a flag that
        // is not cleared again.
        Fixture f;
        f.chooser->open();
        EXPECT_EQ(f.chooser->windowType(), Qt::Window);  // not a parentless tool window
        switch (c.way) {
            case Way::EndProgram:
                QTest::mouseClick(f.chooser->cmdButt2.widget(), Qt::LeftButton);
                break;
            case Way::WindowManagerClose: {
                QCloseEvent close;
                // The event goes to the native window's object, as a real close request does, and
                // Qt passes it on to closeEvent. That object exists only once the chooser has been
                // shown by open().
                QCoreApplication::sendEvent(f.chooser->windowHandle(), &close);
                break;
            }
            case Way::Ok:
                QTest::mouseClick(f.chooser->cmdButt1.widget(), Qt::LeftButton);
                break;
            case Way::GiveWay:
                // The leaving flag is set before the window closes, which keeps closeEvent from
                // ending the program.
                f.chooser->giveWay();
                break;
        }
        EXPECT_EQ(f.ended, c.ended) << static_cast<int>(c.way);
        EXPECT_EQ(f.mainOpened, c.mainOpened) << static_cast<int>(c.way);
    }
}

// The keyboard alone: the folder list has the focus, Enter on another folder opens it, Enter on
// the open one (or anywhere else) is OK, Esc is End Program.
TEST(StartFolderChooser, EnterOpensTheChosenFolderThenConfirmsAndEscEnds) {
    Fixture f;
    f.chooser->open();
    f.chooser->activateWindow();
    // Qt reports no focus widget until the window is active, so the focus check has to wait for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.chooser.get()));
    ASSERT_EQ(QApplication::focusWidget(), f.chooser->Dir1);
    // A folder with subfolders.
    f.chooser->Dir1->setPath(QString::fromStdString(f.state.userDataFolder));
    const QString start = f.chooser->Dir1->path();
    QTest::keyClick(f.chooser->Dir1, Qt::Key_Down);  // the first subfolder
    // The list uses this Enter itself to open the subfolder, so it must not reach the chooser as
    // OK.
    QTest::keyClick(f.chooser->Dir1, Qt::Key_Return);
    EXPECT_NE(f.chooser->Dir1->path(), start);
    EXPECT_FALSE(f.mainOpened);
    // The selected folder is now the open one, so the list leaves the key to the chooser, whose
    // keyPressEvent clicks OK.
    QTest::keyClick(f.chooser->Dir1, Qt::Key_Return);
    EXPECT_TRUE(f.mainOpened);
    EXPECT_EQ(f.state.currentFolder, f.chooser->Dir1->path().toStdString() + "/");

    // The first chooser has closed after OK, so Esc is tried on a new one.
    Fixture other;
    other.chooser->open();
    // The key is sent to the drive list, not the chooser: it has to travel up from a child control
    // to count as End Program.
    QTest::keyClick(other.chooser->Drive1, Qt::Key_Escape);
    EXPECT_TRUE(other.ended);
    EXPECT_FALSE(other.mainOpened);
}

}  // namespace
}  // namespace melodrix::shell
