#include "player/window/main_window.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "platform/grid/folder_lists.h"
#include "platform/grid/song_grid.h"
#include "platform/media/simulated_media_device.h"
#include "platform/video/simulated_video_player.h"
#include "player/settings/exact_text.h"
#include "player/settings/settings_file.h"
#include "player/window/settings_panel.h"
#include "player/window/user_data_folder.h"
#include "player/window/window_placement.h"
#include "tests/support/window_test_support.h"

namespace melodrix::window {
namespace {

namespace fs = std::filesystem;

// A loaded and activated main window over a fresh user data folder, with its stop and end
// hooks counted.
struct Fixture {
    TestFolder home;
    SharedState state;
    std::unique_ptr<MainWindow> window;
    int stops = 0;
    int exits = 0;
    int ends = 0;

    // `ownHooks` false: the window's own stop and exit steps on its simulated devices.
    explicit Fixture(bool withDiscImage = false, bool ownHooks = true) {
        testApplication();
        state.userDataFolder = test_support::makeUserDataFolder(home);
        state.currentFolder = state.userDataFolder;
        if (withDiscImage) {
            std::ofstream(fs::path(state.userDataFolder) / "rmidi.img") << "disc";
        }
        state.discImagePath = state.currentFolder + "rmidi.img";
        window = std::make_unique<MainWindow>(state, test_support::templatesFolder());
        if (ownHooks) {
            // As the playback control's stop does: the play state becomes Stop.
            window->hooks().stopPlayback = [this] {
                ++stops;
                window->followPlayState(PlayState::Stop);
            };
            window->hooks().exitDevice = [this] { ++exits; };
        }
        window->hooks().endProgram = [this] { ++ends; };
        window->Form_Load();
        window->Form_Activate();
    }
    SettingsPanel& p() { return window->panel(); }
    media::SimulatedMediaDevice& device() {
        return dynamic_cast<media::SimulatedMediaDevice&>(window->MCI());
    }
    // Shown by its own flag (a panel inside a hidden column counts as shown).
    static bool shown(const QWidget* w) { return !w->isHidden(); }
};

TEST(MainWindow, LoadAndActivationLayOutTheMenu) {
    Fixture f(true);
    EXPECT_EQ(f.window->playState(), PlayState::Wait);
    EXPECT_FALSE(f.state.busy);
    EXPECT_EQ(f.window->size(), QSize(793, 529));
    EXPECT_EQ(f.state.lyricAreaWidth, 793);
    EXPECT_EQ(f.state.lyricAreaHeight, 529);
    EXPECT_EQ(f.p().pos(), QPoint(0, 0));
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Melodrix"));
    EXPECT_TRUE(f.window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f.state.settings.dataFolderTrimmed(), f.state.userDataFolder);
    // The controls come from the control libraries, one class of each kind.
    EXPECT_EQ(f.p().cmdLeft[0].className(), QStringLiteral("cmdButt"));
    EXPECT_EQ(f.p().cmdFixSource.className(), QStringLiteral("cmdButtCheck"));
    EXPECT_EQ(f.p().chAutoPlay.className(), QStringLiteral("Check"));
    EXPECT_EQ(f.p().rnb[0].className(), QStringLiteral("Rainbow"));

    EXPECT_TRUE(f.p().cmdLeft[0].value());
    EXPECT_FALSE(f.p().cmdLeft[1].value());
    EXPECT_TRUE(f.shown(f.p().frmL[0]));
    EXPECT_FALSE(f.shown(f.p().frmL[1]));
    EXPECT_TRUE(f.p().cmdRight[0].value());
    EXPECT_TRUE(f.shown(f.p().frmR[0]));
    EXPECT_FALSE(f.shown(f.p().frmR[1]));
    EXPECT_TRUE(f.shown(f.p().frmGrid[1]));
    EXPECT_FALSE(f.shown(f.p().frmEdit[1]));
    // With a disc image: the disc source, the grid in front.
    EXPECT_FALSE(f.p().cmdFixSource.value());
    EXPECT_TRUE(f.shown(f.p().frmInfo[1]));
    EXPECT_FALSE(f.shown(f.p().frmInfo[0]));
    EXPECT_TRUE(f.shown(f.p().frmSource[1]));

    const grid::SongGrid& g = *f.p().Grid;
    EXPECT_EQ(g.cols(), 15);
    EXPECT_EQ(g.rowHeightPixels(0), 0);
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("Название, слова, музыка"));
    EXPECT_EQ(g.colWidthPixels(5), 0);
}

TEST(MainWindow, WithoutADiscImageTheKaraokeFileSourceIsShown) {
    Fixture f(false);
    EXPECT_TRUE(f.p().cmdFixSource.value());
    EXPECT_TRUE(f.shown(f.p().frmInfo[0]));
    EXPECT_FALSE(f.shown(f.p().frmInfo[1]));
    EXPECT_TRUE(f.shown(f.p().frmSource[0]));
    EXPECT_TRUE(f.shown(f.p().frmReceiv[0]));
}

TEST(MainWindow, DisplayShowsTheTextStyleAndPicturePanelsAndAllPlayListsHidesThem) {
    Fixture f(true);
    QTest::mouseClick(f.p().cmdLeft[1].widget(), Qt::LeftButton);
    EXPECT_TRUE(f.p().cmdLeft[1].value());
    EXPECT_FALSE(f.p().cmdLeft[0].value());
    EXPECT_TRUE(f.shown(f.p().frmTXT));
    EXPECT_TRUE(f.shown(f.p().frmSetPic));
    EXPECT_TRUE(f.shown(f.p().frmL[1]));
    // frmTXT lies in front of the song grid's panel.
    EXPECT_GT(f.p().children().indexOf(f.p().frmTXT), f.p().children().indexOf(f.p().frmInfo[1]));

    QTest::mouseClick(f.p().cmdLeft[0].widget(), Qt::LeftButton);
    EXPECT_FALSE(f.shown(f.p().frmTXT));
    EXPECT_FALSE(f.shown(f.p().frmSetPic));
    EXPECT_TRUE(f.shown(f.p().frmInfo[1]));
    EXPECT_TRUE(f.shown(f.p().frmL[0]));
}

TEST(MainWindow, ColumnButtonsStayPressedWhenClickedAgain) {
    Fixture f(true);
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        QTest::mouseClick(f.p().cmdRight[1].widget(), Qt::LeftButton);
        EXPECT_TRUE(f.p().cmdRight[1].value());
        EXPECT_FALSE(f.p().cmdRight[0].value());
        EXPECT_TRUE(f.shown(f.p().frmR[1]));
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_TRUE(f.shown(f.p().frmEdit[k]));
            EXPECT_FALSE(f.shown(f.p().frmGrid[k]));
        }
    }
    // The back button returns to "Words Songs".
    QTest::mouseClick(f.p().Check1[1].widget(), Qt::LeftButton);
    EXPECT_TRUE(f.p().cmdRight[0].value());
    EXPECT_FALSE(f.p().cmdRight[1].value());
    EXPECT_TRUE(f.shown(f.p().frmR[0]));
    EXPECT_TRUE(f.shown(f.p().frmGrid[1]));
    EXPECT_FALSE(f.shown(f.p().frmEdit[1]));

    QTest::mouseClick(f.p().cmdLeft[0].widget(), Qt::LeftButton);  // already pressed
    EXPECT_TRUE(f.p().cmdLeft[0].value());
}

TEST(MainWindow, StopRequests) {
    struct Case {
        const char* name;
        PlayState state;
        bool busy;
        int deviceDone;
        bool panelHidden;
        bool byKey;
        PlayState expected;
        int stops;
    };
    const Case cases[] = {
        {"Esc in the menu only sets Stop", PlayState::Wait, false, 0, false, true, PlayState::Stop,
         1},
        {"a click while Wait does nothing", PlayState::Wait, false, 0, false, false,
         PlayState::Wait, 0},
        {"a click while Stop does nothing", PlayState::Stop, false, 0, false, false,
         PlayState::Stop, 0},
        {"a click while playing stops", PlayState::Play, false, 0, true, false, PlayState::Stop, 1},
        {"Esc while playing stops", PlayState::Play, false, 0, true, true, PlayState::Stop, 1},
        {"a click while busy is ignored", PlayState::Play, true, 0, true, false, PlayState::Play,
         0},
        {"Esc while busy is ignored", PlayState::Play, true, 0, true, true, PlayState::Play, 0},
        {"a click in the Done handling is ignored", PlayState::Play, false, 1, true, false,
         PlayState::Play, 0},
        {"Esc in the Done handling is ignored", PlayState::Play, false, 1, true, true,
         PlayState::Play, 0},
        {"a click on the line of a song that could not play stops", PlayState::Unplayable, false, 0,
         true, false, PlayState::Stop, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(true);
        f.window->show();
        // Activation lays the menu out again, so it comes before the case's state.
        QApplication::setActiveWindow(f.window.get());
        f.window->followPlayState(c.state);
        f.state.busy = c.busy;
        f.window->deviceDone = c.deviceDone;
        f.p().setVisible(!c.panelHidden);
        const bool gridShown = f.shown(f.p().frmInfo[1]);
        if (c.byKey) {
            // Wherever the focus is: a text box of the panel, or the window while it plays.
            QWidget* focus = c.panelHidden ? static_cast<QWidget*>(f.window.get()) : f.p().txtFind;
            focus->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), focus);
            QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, QPoint(2, 2));
        }
        EXPECT_EQ(f.window->playState(), c.expected);
        EXPECT_EQ(f.stops, c.stops);
        if (c.stops == 1) {
            EXPECT_FALSE(f.state.busy);
            EXPECT_TRUE(f.p().isVisible());
        } else {
            EXPECT_EQ(f.p().isVisibleTo(f.window.get()), !c.panelHidden);
        }
        EXPECT_EQ(f.shown(f.p().frmInfo[1]), gridShown);
    }
}

// Files dragged from a file manager: the window takes a local karaoke file or folder (the first
// one counts) over any of its widgets, text boxes included, refuses anything else, and hands
// the drop to its hook once the drop has returned.
TEST(MainWindow, DroppedFilesAndFoldersGoToTheOpenHook) {
    Fixture f;
    f.window->show();
    const fs::path songs = f.home.path() / "songs";
    fs::create_directories(songs);
    std::ofstream(songs / "a.kar") << "k";
    std::ofstream(songs / "notes.txt") << "t";
    std::vector<std::vector<fs::path>> opened;
    f.window->hooks().openPaths = [&](const std::vector<fs::path>& paths, bool dropped) {
        EXPECT_TRUE(dropped);
        opened.push_back(paths);
    };
    const auto local = [](const fs::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    };
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool accepted;
    };
    const Case cases[] = {
        {"a karaoke file, then another",
         {local(songs / "a.kar"), local(songs / "notes.txt")},
         true},
        {"a folder", {local(songs)}, true},
        {"another type first", {local(songs / "notes.txt"), local(songs / "a.kar")}, false},
        {"a missing file", {local(songs / "none.kar")}, false},
        {"a web address", {QUrl(QStringLiteral("https://example.org/a.kar"))}, false},
    };
    // The window itself, a text box that takes drops of its own, a list that takes none.
    QWidget* targets[] = {f.window.get(), f.p().txtFindKar, f.p().File1};
    for (const Case& c : cases) {
        for (QWidget* target : targets) {
            SCOPED_TRACE(std::string(c.name) + " on " + target->metaObject()->className());
            opened.clear();
            f.p().txtFindKar->clear();
            QMimeData data;
            data.setUrls(c.urls);
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            enter.ignore();
            QApplication::sendEvent(target, &enter);
            if (target != f.p().txtFindKar) {
                EXPECT_EQ(enter.isAccepted(), c.accepted);
            }
            if (!c.accepted) {
                continue;
            }
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            drop.ignore();
            QApplication::sendEvent(target, &drop);
            EXPECT_TRUE(drop.isAccepted());
            EXPECT_TRUE(opened.empty());  // not inside the drop
            QCoreApplication::processEvents();
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].size(), static_cast<std::size_t>(c.urls.size()));
            EXPECT_EQ(opened[0][0], fs::path(c.urls[0].toLocalFile().toStdString()));
            EXPECT_TRUE(f.p().txtFindKar->text().isEmpty());  // no address typed into it
        }
    }
}

// What a file from outside asks of the window: stop as Esc does, but not while a search runs
// or the device's Done handling does, and with the panel left down for the next song.
TEST(MainWindow, StopPlayingForAnotherSong) {
    Fixture f(true);
    int clears = 0;
    f.window->hooks().clearScreen = [&clears] { ++clears; };
    f.window->show();
    f.window->followPlayState(PlayState::Play);
    f.p().hide();
    f.state.busy = true;
    EXPECT_FALSE(f.window->stopPlaying());
    f.state.busy = false;
    f.window->deviceDone = 1;
    EXPECT_FALSE(f.window->stopPlaying());
    EXPECT_EQ(f.stops, 0);
    EXPECT_EQ(f.window->playState(), PlayState::Play);
    f.window->deviceDone = 0;
    EXPECT_TRUE(f.window->stopPlaying());
    EXPECT_EQ(f.stops, 1);
    EXPECT_EQ(f.window->playState(), PlayState::Stop);
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(f.p().isVisible());
}

TEST(MainWindow, AClickOnThePanelIsNoStopRequest) {
    Fixture f(true);
    f.window->show();
    f.window->followPlayState(PlayState::Play);
    QTest::mouseClick(&f.p(), Qt::LeftButton, {}, QPoint(400, 500));
    EXPECT_EQ(f.window->playState(), PlayState::Play);
    EXPECT_EQ(f.stops, 0);
}

TEST(MainWindow, AboutControlAndEndProgram) {
    Fixture f(true);
    QTest::mouseClick(f.p().cmdAbout.widget(), Qt::LeftButton);
    EXPECT_TRUE(f.shown(f.p().frmAbout));
    QTest::mouseClick(f.p().cmdAboutClose.widget(), Qt::LeftButton);
    EXPECT_FALSE(f.shown(f.p().frmAbout));

    QWidget* rainbow = f.p().rnb[0].widget();
    EXPECT_FALSE(rainbow->isVisibleTo(&f.p()));
    QTest::mouseClick(f.p().cmdControl.widget(), Qt::LeftButton);
    EXPECT_TRUE(f.shown(f.p().frmControl));
    EXPECT_TRUE(rainbow->isVisibleTo(&f.p()));
    EXPECT_TRUE(rainbow->property("Enabled").toBool());
    QTest::mouseClick(f.p().cmdControlClose.widget(), Qt::LeftButton);
    EXPECT_FALSE(f.shown(f.p().frmControl));
    EXPECT_FALSE(rainbow->isVisibleTo(&f.p()));
    EXPECT_FALSE(rainbow->property("Enabled").toBool());

    f.window->show();
    QTest::mouseClick(f.p().cmdControl.widget(), Qt::LeftButton);
    QTest::mouseClick(f.p().CmdExit.widget(), Qt::LeftButton);
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_GE(f.exits, 1);
    EXPECT_EQ(f.ends, 1);
}

TEST(MainWindow, FullScreenCoversTheScreenAndWindowModeComesBack) {
    Fixture f(true);
    f.window->show();
    const QSize screen = f.window->screen()->geometry().size();
    QTest::mouseClick(f.p().cmdScreen.widget(), Qt::LeftButton);
    // The window system's state; its size arrives as the system answers, and the layout
    // follows what arrives.
    EXPECT_TRUE(f.window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->size() == screen; }, 2000));
    EXPECT_EQ(f.window->pos(), QPoint(0, 0));
    EXPECT_EQ(f.p().pos(),
              QPoint(centredOffset(screen.width(), 793), centredOffset(screen.height(), 529)));
    EXPECT_EQ(f.state.lyricAreaWidth, screen.width());
    QTest::mouseClick(f.p().cmdScreen.widget(), Qt::LeftButton);
    EXPECT_FALSE(f.window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->size() == QSize(793, 529); }, 2000));
    EXPECT_EQ(f.p().pos(), QPoint(0, 0));
    EXPECT_TRUE(f.p().isVisible());
}

TEST(MainWindow, StopAndEndDriveTheMediaDeviceAndParkTheVideoPlayer) {
    Fixture f(true, false);
    video::VideoPlayer& video = f.window->wMP();
    // Parked at the load, as large as the client area.
    EXPECT_EQ(video.geometry(), QRect(0, 2000, 793, 529));
    EXPECT_FALSE(video.isVisible());

    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    f.window->followPlayState(PlayState::Play);
    f.p().hide();
    video.setTop(0);
    video.setVisible(true);
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_EQ(f.window->playState(), PlayState::Stop);
    EXPECT_EQ(f.device().commandLog(), QStringList({"Stop", "Close"}));
    EXPECT_EQ(video.top(), 2000);
    EXPECT_FALSE(video.isVisible());
    EXPECT_TRUE(f.p().isVisible());

    QTest::mouseClick(f.p().cmdControl.widget(), Qt::LeftButton);
    QTest::mouseClick(f.p().CmdExit.widget(), Qt::LeftButton);
    EXPECT_EQ(f.device().commandLog().last(), QStringLiteral("Exit"));
    EXPECT_EQ(f.device().mode(), media::MediaDevice::Mode::Exited);
    EXPECT_EQ(f.ends, 1);
}

}  // namespace
}  // namespace melodrix::window

namespace melodrix::window {
namespace {

// Every save lands in the real user data folder's Param.prm, whatever the record's 110-byte
// folder field can hold or holds: a home with letters cp1251 lacks and longer than the field,
// a field of garbage, a field naming another account.
TEST(MainWindow, SavesGoToTheRealDataFolderWhateverTheFolderFieldHolds) {
    const std::string longName = "josé-" + std::string(120, 'x');
    const std::string fields[] = {"", std::string("\x01\xFF\x80garbage\x7F", 12), "/home/other/"};
    for (const std::string& field : fields) {
        SCOPED_TRACE(field);
        testApplication();
        TestFolder home;
        const fs::path base = home.path() / longName;
        fs::create_directories(base);
        SharedState state;
        state.userDataFolder = (base / "Melodrix Video").string() + "/";
        createUserDataFolder(state.userDataFolder, test_support::templatesFolder());
        const fs::path param = fs::path(state.userDataFolder) / settings::kParamFileName;
        if (!field.empty()) {
            std::fstream out(param, std::ios::in | std::ios::out | std::ios::binary);
            out.seekp(146);
            out.write(std::string(field + std::string(110, ' ')).data(), 110);
        }
        state.currentFolder = state.userDataFolder;
        MainWindow window(state, test_support::templatesFolder());
        window.Form_Load();
        state.settings.lastDiscRow = 7;
        saveSettings(state, {});

        const settings::SettingsRecord saved = settings::SettingsFile(param).load();
        EXPECT_EQ(saved.lastDiscRow, 7);
        EXPECT_EQ(
            saved.dataFolderTrimmed(),
            settings::fieldForm(state.userDataFolder, settings::SettingsRecord::kDataFolderWidth));
        // Nothing was written beside the data home or anywhere above it.
        EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator{}), 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator{}), 1);
    }
}

}  // namespace
}  // namespace melodrix::window

namespace melodrix::window {
namespace {

TEST(WindowPlacement, CentringRoundsHalvesToEven) {
    struct Case {
        int outer, inner, offset;
    };
    const Case cases[] = {{1280, 438, 421}, {1024, 373, 326}, {1024, 529, 248}, {1280, 793, 244},
                          {1022, 373, 324}, {1000, 1000, 0},  {100, 103, -2},   {100, 105, -2}};
    for (const Case& c : cases) {
        EXPECT_EQ(centredOffset(c.outer, c.inner), c.offset) << c.outer << " " << c.inner;
    }
}

}  // namespace
}  // namespace melodrix::window

namespace melodrix::window {
namespace {

// Focus coming back from another application (or from a message box) is no new activation:
// the window keeps the column, the source and the panel the user left.
TEST(MainWindow, FocusComingBackLeavesTheWindowAsItWas) {
    Fixture f(true);
    f.p().cmdLeft[1].setValue(true);
    f.p().cmdFixSource.setValue(true);
    f.p().hide();  // as while a song plays
    QEvent deactivate(QEvent::WindowDeactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(f.window.get(), &deactivate);
    QApplication::sendEvent(f.window.get(), &activate);
    EXPECT_TRUE(f.p().cmdLeft[1].value());
    EXPECT_TRUE(f.p().cmdFixSource.value());
    EXPECT_TRUE(f.p().isHidden());
}

}  // namespace
}  // namespace melodrix::window
