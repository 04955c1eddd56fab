// The application object with the real media device and video player: the synthesizer made
// at the start and kept, the devices the main window holds, the device's problem shown once.
#include "player/shell/application.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/grid/folder_lists.h"
#include "platform/grid/song_grid.h"
#include "platform/media/sound_font_finder.h"
#include "platform/media/system_media_device.h"
#include "platform/system/single_instance.h"
#include "platform/video/system_video_player.h"
#include "player/disc/disc_image.h"
#include "player/disc/lyric_text.h"
#include "player/disc/song_grid_row.h"
#include "player/disc/song_index.h"
#include "player/disc/ui/disc_panel.h"
#include "player/files/ui/files_panel.h"
#include "player/guests/ui/guests_host.h"
#include "player/settings/cp1251.h"
#include "player/settings/record_file.h"
#include "player/settings/settings_file.h"
#include "player/shell/first_run_setup.h"
#include "player/shell/open_files.h"
#include "player/shell/start_folder_chooser.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "tests/support/window_test_support.h"

namespace melodrix::shell {
namespace {

std::vector<QMessageBox*> problemBoxes(const QString& name = QStringLiteral("deviceProblem")) {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == name && box->isVisible()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

int childrenOfClass(const QObject& parent, const char* className) {
    int count = 0;
    for (const QObject* child : parent.findChildren<QObject*>()) {
        count += std::strcmp(child->metaObject()->className(), className) == 0 ? 1 : 0;
    }
    return count;
}

TEST(Application, MainWindowPlaysOnTheRealDevicesAndShowsAMissingSoundFontOnce) {
    testApplication();
    // No SoundFont anywhere: the device stays usable and says what to install.
    const bool wasSet = qEnvironmentVariableIsSet("MELODRIX_SOUNDFONT");
    const QByteArray previous = qgetenv("MELODRIX_SOUNDFONT");
    qputenv("MELODRIX_SOUNDFONT", "");
    TestFolder base;
    window::createUserDataFolder((base.path() / "Melodrix Video").string() + "/",
                                 test_support::templatesFolder());
    Application app(base.path(), test_support::templatesFolder(), "melodrix-shell-test-devices",
                    test_support::kSilentSynth);
    ASSERT_TRUE(app.start());
    media::MidiSynth* synth = app.synth();
    ASSERT_NE(synth, nullptr);
    ASSERT_NE(app.chooser(), nullptr);

    QTest::mouseClick(app.chooser()->cmdButt1.widget(), Qt::LeftButton);
    window::MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app.synth(), synth);
    EXPECT_NE(dynamic_cast<media::SystemMediaDevice*>(&window->MCI()), nullptr);
    EXPECT_NE(dynamic_cast<video::SystemVideoPlayer*>(&window->wMP()), nullptr);
    EXPECT_EQ(window->wMP().geometry(), QRect(0, 2000, window->width(), window->height()));

    // The panels joined the window once each, around one playback control.
    for (const char* panel :
         {"melodrix::playback::PlaybackControl", "melodrix::disc::DiscPanel",
          "melodrix::files::FilesPanel", "melodrix::backgrounds::BackgroundsPanel"}) {
        EXPECT_EQ(childrenOfClass(*window, panel), 1) << panel;
    }

    QTRY_COMPARE_WITH_TIMEOUT(problemBoxes().size(), std::size_t{1}, 10000);
    QMessageBox* box = problemBoxes().front();
    EXPECT_EQ(box->text(), QString::fromStdString(media::missingSoundFontMessage()));
    EXPECT_EQ(box->parentWidget(), window);
    box->accept();
    QTest::qWait(300);
    EXPECT_TRUE(problemBoxes().empty());

    // The program's own "Exit" reaches the real device.
    window->hooks().endProgram = [] {};
    window->close();
    EXPECT_EQ(window->MCI().mode(), media::MediaDevice::Mode::Exited);
    if (wasSet) {
        qputenv("MELODRIX_SOUNDFONT", previous);
    } else {
        qunsetenv("MELODRIX_SOUNDFONT");
    }
}

// The files panel of the main window, its messages collected instead of shown.
files::FilesPanel* filesPanel(window::MainWindow& window, QStringList& told) {
    auto* files = window.findChild<files::FilesPanel*>();
    if (files) {
        files->tell = [&told](const QString& text) { told << text; };
    }
    return files;
}

QWidget* guestsWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("guestsWindow")) return w;
    }
    return nullptr;
}

std::filesystem::path demoSong(const char* name) {
    return test_support::templatesFolder() / "demo" / "karaoke" / name;
}

TEST(Application, AFileGivenAtTheStartPlaysAfterTheSetupAndLaterStartsHandTheirsOver) {
    testApplication();
    TestFolder base;  // no user data folder yet: the first-run setup comes first
    const auto songs = base.path() / "my songs";
    std::filesystem::create_directories(songs);
    for (const char* name : {"kalinka.kar", "twinkle.kar"}) {
        std::filesystem::copy_file(demoSong(name), songs / name);
    }
    const std::string key =
        "melodrix-shell-test-open-" + std::to_string(QCoreApplication::applicationPid());
    Application app(base.path(), test_support::templatesFolder(), key, test_support::kSilentSynth);
    QStringList told;
    app.tell = [&told](const QString& text) { told << text; };
    ASSERT_TRUE(app.start({songs / "kalinka.kar"}));
    ASSERT_NE(app.setupWindow(), nullptr);
    EXPECT_EQ(app.mainWindow(), nullptr);
    QTest::mouseClick(app.setupWindow()->Command3, Qt::LeftButton);

    // No chooser: the main window on the file's folder, the file selected and singing.
    EXPECT_EQ(app.chooser(), nullptr);
    window::MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(filesPanel(*window, told), nullptr);
    window::SharedState& state = app.state();
    QTRY_COMPARE_WITH_TIMEOUT(window->playState(), window::PlayState::Play, 5000);
    EXPECT_EQ(state.currentFolder, songs.string() + "/");
    EXPECT_EQ(window->panel().File1->fileName(), QStringLiteral("kalinka.kar"));
    EXPECT_TRUE(window->panel().cmdFixSource.value());
    const std::string copy = window->MCI().fileName().toStdString();
    EXPECT_EQ(copy, state.userDataFolder + "midiFile.MID");
    EXPECT_TRUE(window->panel().isHidden());
    EXPECT_TRUE(told.isEmpty());

    // A later start with another file hands it over and ends; the song changes.
    {
        Application later(base.path(), test_support::templatesFolder(), key,
                          test_support::kSilentSynth);
        EXPECT_FALSE(later.start({songs / "twinkle.kar"}));
        EXPECT_EQ(later.mainWindow(), nullptr);
    }
    QTRY_COMPARE_WITH_TIMEOUT(window->panel().File1->fileName(), QStringLiteral("twinkle.kar"),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->playState(), window::PlayState::Play, 5000);
    EXPECT_TRUE(window->panel().isHidden());
    // The stopped song's Done comes after the new song started and must not end it.
    QTest::qWait(300);
    EXPECT_EQ(window->playState(), window::PlayState::Play);
    EXPECT_EQ(window->MCI().mode(), media::MediaDevice::Mode::Playing);

    // A later start with a missing file: one message, and the song sings on.
    {
        Application later(base.path(), test_support::templatesFolder(), key,
                          test_support::kSilentSynth);
        EXPECT_FALSE(later.start({songs / "missing.kar"}));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (problemBoxes(QStringLiteral("openProblems")).size()) == (std::size_t{1}); },
        5000));
    QMessageBox* problems = problemBoxes(QStringLiteral("openProblems")).front();
    EXPECT_TRUE(problems->text().contains(QStringLiteral("missing.kar")));
    EXPECT_EQ(problems->parentWidget(), window);
    problems->accept();
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(window->playState(), window::PlayState::Play);
    EXPECT_EQ(window->panel().File1->fileName(), QStringLiteral("twinkle.kar"));

    // A drop while a search runs: the search is asked to end, and the file waits for it.
    state.busy = true;
    window->hooks().openPaths({songs / "kalinka.kar"}, true);
    QTest::qWait(250);
    EXPECT_TRUE(state.searchAbort);
    EXPECT_EQ(window->panel().File1->fileName(), QStringLiteral("twinkle.kar"));
    state.busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(window->panel().File1->fileName(), QStringLiteral("kalinka.kar"),
                              5000);
    QTest::qWait(300);
    EXPECT_EQ(window->playState(), window::PlayState::Play);

    // A dropped folder is shown in the browser; the song sings on.
    const auto other = base.path() / "other";
    std::filesystem::create_directories(other);
    std::filesystem::copy_file(demoSong("ey_uhnem.kar"), other / "ey_uhnem.kar");
    window->hooks().openPaths({other}, true);
    EXPECT_EQ(state.currentFolder, other.string() + "/");
    EXPECT_EQ(window->panel().File1->item(0)->text(), QStringLiteral("ey_uhnem.kar"));
    EXPECT_EQ(window->playState(), window::PlayState::Play);
    EXPECT_TRUE(told.isEmpty());

    // The working copy itself is not played: the song stops and the panel comes back.
    window->hooks().openPaths({std::filesystem::path(copy)}, false);
    QTRY_VERIFY_WITH_TIMEOUT(window->panel().isVisible(), 5000);
    EXPECT_EQ(window->playState(), window::PlayState::Stop);

    window->hooks().endProgram = [] {};
    window->close();
}

TEST(Application, ALaterStartWithGuestsTurnsThemOnInTheRunningCopy) {
    testApplication();
    TestFolder base;
    window::createUserDataFolder((base.path() / "Melodrix Video").string() + "/",
                                 test_support::templatesFolder());
    const std::string key =
        "melodrix-shell-test-guests-" + std::to_string(QCoreApplication::applicationPid());
    Application app(base.path(), test_support::templatesFolder(), key, test_support::kSilentSynth);
    ASSERT_TRUE(app.start());
    QTest::mouseClick(app.chooser()->cmdButt1.widget(), Qt::LeftButton);
    window::MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    auto* box = window->panel().findChild<QCheckBox*>(QStringLiteral("guestsSwitch"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(app.guestsHost(), nullptr);

    // Twice: the second finds the guests on and keeps their address.
    QString address;
    for (int start = 0; start < 2; ++start) {
        {
            Application later(base.path(), test_support::templatesFolder(), key,
                              test_support::kSilentSynth);
            later.guestsPort = 0;
            EXPECT_FALSE(later.start());
        }
        QTRY_VERIFY_WITH_TIMEOUT(app.guestsHost() && app.guestsHost()->running(), 5000);
        EXPECT_TRUE(box->isChecked()) << start;
        ASSERT_NE(guestsWindow(), nullptr);
        EXPECT_TRUE(guestsWindow()->isVisible());
        if (start == 0) address = app.guestsHost()->address();
        EXPECT_EQ(app.guestsHost()->address(), address) << start;
        QTest::qWait(100);
    }
    // The switch turns them off as before.
    box->click();
    EXPECT_FALSE(app.guestsHost()->running());

    window->hooks().endProgram = [] {};
    window->close();
}

TEST(Application, AStartWithGuestsShowsTheHostsWindowWithTheMainWindow) {
    testApplication();
    TestFolder base;
    window::createUserDataFolder((base.path() / "Melodrix Video").string() + "/",
                                 test_support::templatesFolder());
    const std::string key =
        "melodrix-shell-test-guests-start-" + std::to_string(QCoreApplication::applicationPid());
    Application app(base.path(), test_support::templatesFolder(), key, test_support::kSilentSynth);
    app.guestsPort = 0;
    ASSERT_TRUE(app.start());
    ASSERT_NE(app.guestsHost(), nullptr);
    EXPECT_TRUE(app.guestsHost()->running());
    QTest::mouseClick(app.chooser()->cmdButt1.widget(), Qt::LeftButton);
    window::MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    auto* box = window->panel().findChild<QCheckBox*>(QStringLiteral("guestsSwitch"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    ASSERT_NE(guestsWindow(), nullptr);
    EXPECT_TRUE(guestsWindow()->isVisible());

    window->hooks().endProgram = [] {};
    window->close();
}

TEST(Application, FilesHandedOverDuringTheSetupOpenWhenItEnds) {
    testApplication();
    TestFolder base;
    const auto songs = base.path() / "songs";
    std::filesystem::create_directories(songs);
    std::filesystem::copy_file(demoSong("twinkle.kar"), songs / "twinkle.kar");
    const std::string key =
        "melodrix-shell-test-setup-" + std::to_string(QCoreApplication::applicationPid());
    Application app(base.path(), test_support::templatesFolder(), key, test_support::kSilentSynth);
    ASSERT_TRUE(app.start());
    ASSERT_NE(app.setupWindow(), nullptr);
    {
        Application later(base.path(), test_support::templatesFolder(), key,
                          test_support::kSilentSynth);
        EXPECT_FALSE(later.start({songs / "twinkle.kar"}));
    }
    QTest::qWait(200);
    EXPECT_EQ(app.mainWindow(), nullptr);  // the setup is not cut short
    QTest::mouseClick(app.setupWindow()->Command3, Qt::LeftButton);
    EXPECT_EQ(app.chooser(), nullptr);
    ASSERT_NE(app.mainWindow(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(app.mainWindow()->playState(), window::PlayState::Play, 5000);
    EXPECT_EQ(app.mainWindow()->panel().File1->fileName(), QStringLiteral("twinkle.kar"));
    app.mainWindow()->hooks().endProgram = [] {};
    app.mainWindow()->close();
}

TEST(Application, AFileThePlayerCannotOpenIsToldAndTheChooserFollows) {
    testApplication();
    TestFolder base;
    window::createUserDataFolder((base.path() / "Melodrix Video").string() + "/",
                                 test_support::templatesFolder());
    const auto songs = base.path() / "songs";
    std::filesystem::create_directories(songs);
    std::filesystem::copy_file(demoSong("kalinka.kar"), songs / "kalinka.kar");
    std::ofstream(songs / "notes.txt") << "not a song";
    const std::string key =
        "melodrix-shell-test-bad-" + std::to_string(QCoreApplication::applicationPid());

    struct Case {
        const char* name;
        std::filesystem::path path;
        const char* says;
    } cases[] = {
        {"missing", songs / "missing.kar", "не найден"},
        {"a folder", songs, "папка"},
        {"another type", songs / "notes.txt", ".kar, .mid, .wav и .mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application app(base.path(), test_support::templatesFolder(), key,
                        test_support::kSilentSynth);
        QStringList told;
        app.tell = [&told](const QString& text) { told << text; };
        ASSERT_TRUE(app.start({c.path, songs / "kalinka.kar"}));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QString::fromUtf8(c.says))) << told[0].toStdString();
        ASSERT_NE(app.chooser(), nullptr);
        EXPECT_TRUE(app.chooser()->isVisible());
        EXPECT_EQ(app.mainWindow(), nullptr);

        // While the chooser is open, a later start's file takes its place.
        {
            Application later(base.path(), test_support::templatesFolder(), key,
                              test_support::kSilentSynth);
            EXPECT_FALSE(later.start({songs / "kalinka.kar"}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(app.mainWindow() != nullptr, 5000);
        EXPECT_FALSE(app.chooser()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(app.mainWindow()->playState(), window::PlayState::Play, 5000);
        EXPECT_EQ(app.mainWindow()->panel().File1->fileName(), QStringLiteral("kalinka.kar"));
        app.mainWindow()->hooks().endProgram = [] {};
        app.mainWindow()->close();
    }
}

// What a killed or damaged earlier run left: its writes' temporaries go at the start (the
// user's own files stay), a settings file grown beyond its layout is said to be damaged once,
// over the window, and kept at its true size.
TEST(Application, AStartClearsLeftoversAndTellsAnOversizedSettingsFileOnce) {
    testApplication();
    TestFolder base;
    const auto data = base.path() / "Melodrix Video";
    window::createUserDataFolder(data.string() + "/", test_support::templatesFolder());
    std::filesystem::create_directories(data / "PlayLists" / "Вечер");
    std::ofstream(data / "NewTxt" / "kalinka.txt") << "words";
    const std::filesystem::path left[] = {
        data / ".~melodrix-NewpList.lst.tmp898067",
        data / "NewTxt" / ".~melodrix-kalinka.txt.tmp12",
        data / "PlayLists" / "Вечер" / ".~melodrix-kalinka.kar.tmp7"};
    // Names a user may well give: never taken for leftovers.
    const std::filesystem::path kept[] = {data / "PlayLists" / "Вечер" / "kalinka.kar",
                                          data / "NewTxt" / "notes.tmp",
                                          data / "NewTxt" / "notes.tmp42",
                                          data / "backup.tmp2024",
                                          data / "NewpList.lst.tmp898067",
                                          data / "PlayLists" / "Вечер" / "kalinka.kar.tmp7"};
    for (const auto& file : left) std::ofstream(file) << "half";
    for (const auto& file : kept) std::ofstream(file) << "the user's";
    std::filesystem::resize_file(data / "Param.prm", 3 * settings::kMaxSettingsFileSize);

    const std::string key =
        "melodrix-shell-test-left-" + std::to_string(QCoreApplication::applicationPid());
    Application app(base.path(), test_support::templatesFolder(), key, test_support::kSilentSynth);
    ASSERT_TRUE(app.start());
    for (const auto& file : left) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;

    QTest::mouseClick(app.chooser()->cmdButt1.widget(), Qt::LeftButton);
    ASSERT_NE(app.mainWindow(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(problemBoxes(QStringLiteral("settingsDamaged")).size(),
                              std::size_t{1}, 5000);
    QMessageBox* box = problemBoxes(QStringLiteral("settingsDamaged")).front();
    EXPECT_TRUE(box->text().contains(QString::fromStdString((data / "Param.prm").string())));
    EXPECT_EQ(box->parentWidget(), app.mainWindow());
    EXPECT_EQ(std::filesystem::file_size(data / "Param.prm"), settings::kMaxSettingsFileSize);
    box->accept();
    app.mainWindow()->hooks().endProgram = [] {};
    app.mainWindow()->close();
}

// A disc folder carries its own index (kantiqo-disc writes one beside the image): chosen in the
// start-folder chooser, its songs are shown and play; a folder without one brings the user's
// own index back. Each chosen folder is one run of the program.
TEST(Application, AChosenDiscFolderIsPlayedWithItsOwnIndex) {
    namespace fs = std::filesystem;
    testApplication();
    TestFolder base;
    const std::string user = (base.path() / "Melodrix Video").string() + "/";
    const fs::path demoDisc = test_support::templatesFolder() / "demo" / "disc";
    // Another disc: three demo songs in another order, so every record points elsewhere.
    const fs::path other = base.path() / "other disc";
    const fs::path tool = test_support::templatesFolder().parent_path() / "kantiqo-disc";
    ASSERT_EQ(QProcess::execute(QString::fromStdString(tool.string()),
                                {QStringLiteral("build"), QStringLiteral("--out"),
                                 QString::fromStdString(other.string()),
                                 QString::fromStdString(demoSong("yankee_doodle.kar").string()),
                                 QString::fromStdString(demoSong("kalinka.kar").string()),
                                 QString::fromStdString(demoSong("twinkle.kar").string())}),
              0);
    const fs::path bare = base.path() / "image alone";
    fs::create_directories(bare);
    fs::copy_file(demoDisc / disc::kDiscImageFileName, bare / disc::kDiscImageFileName);
    const std::string key =
        "melodrix-shell-test-disc-" + std::to_string(QCoreApplication::applicationPid());

    struct Case {
        const char* name;
        std::vector<fs::path> chosen;  // one run each
        fs::path songsOf;              // the disc whose index is shown at the end
        bool ownKept;
    } cases[] = {
        {"a disc with its own index", {other}, other, true},
        {"then a folder without one", {other, bare}, demoDisc, false},
        {"then the demo disc again", {other, demoDisc}, demoDisc, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user);
        window::createUserDataFolder(user, test_support::templatesFolder());
        for (const fs::path& folder : c.chosen) {
            Application app(base.path(), test_support::templatesFolder(), key,
                            test_support::kSilentSynth);
            ASSERT_TRUE(app.start());
            ASSERT_NE(app.chooser(), nullptr);
            app.chooser()->Dir1->setPath(QString::fromStdString(folder.string()));
            QTest::mouseClick(app.chooser()->cmdButt1.widget(), Qt::LeftButton);
            window::MainWindow* window = app.mainWindow();
            ASSERT_NE(window, nullptr);
            auto* discPanel = window->findChild<disc::DiscPanel*>();
            ASSERT_NE(discPanel, nullptr);
            QStringList told;
            discPanel->tell = [&told](const QString& text) { told << text; };
            QCoreApplication::processEvents();
            EXPECT_EQ(app.state().discImagePath, folder.string() + "/rmidi.img");

            const auto songs =
                disc::SongIndexFile(c.songsOf / disc::kSongIndexFileName).load().songs;
            grid::SongGrid& grid = *window->panel().Grid;
            if (folder == c.chosen.back()) {
                ASSERT_EQ(grid.rows(), static_cast<int>(songs.size()) + 1);
                for (std::size_t i = 0; i < songs.size(); ++i) {
                    EXPECT_EQ(settings::utf8ToCp1251(
                                  grid.textMatrix(static_cast<int>(i) + 1, disc::kTitleColumn)
                                      .toStdString()),
                              songs[i].title);
                }
                // The words and the song of a row are this disc's.
                grid.setRow(2);
                const disc::DiscImage image(folder / disc::kDiscImageFileName);
                EXPECT_EQ(discPanel->lyricText(),
                          disc::lyricPanelText(image, songs[1], app.state().table));
                emit grid.DblClick();
                QTest::qWait(200);
                EXPECT_EQ(app.mainWindow()->playState(), window::PlayState::Play);
                ASSERT_TRUE(discPanel->currentSong().has_value());
                EXPECT_EQ(disc::songRecordFromRow(discPanel->gridRow(2)), songs[1]);
                // The music played is this song's bytes of the image.
                const auto whole = settings::readWholeFile(folder / disc::kDiscImageFileName);
                const auto played =
                    settings::readWholeFile(discPanel->currentSong()->work.files.midi);
                const auto start = whole.begin() + (songs[1].midiStart - 1);
                ASSERT_GE(played.size(), static_cast<std::size_t>(songs[1].midiLength));
                EXPECT_TRUE(std::equal(start, start + songs[1].midiLength, played.begin()));
                EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
                EXPECT_EQ(fs::exists(fs::path(user) / disc::kOwnSongIndexFileName), c.ownKept);
            }
            window->hooks().endProgram = [] {};
            window->close();
        }
    }
}

// A later start's raw message on the running copy's channel, as any program of the user could
// send it; false when nobody listens. With `close` false the connection stays open (a writer
// that never finishes) and is returned in `open`.
bool sendRaw(const std::string& key, const std::filesystem::path& base, const std::string& bytes,
             bool close = true, int* open = nullptr) {
    const std::string name =
        platform::dataFolderClaimKey(key, base) + "-" + std::to_string(getuid());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 ||
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return false;
    }
    if (close) {
        ::close(fd);
    } else {
        *open = fd;
    }
    return true;
}

int visibleMessageBoxes() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        count += qobject_cast<QMessageBox*>(widget) && widget->isVisible() ? 1 : 0;
    }
    return count;
}

// A flood of later starts with files that are not there: one box that lists the first few and
// counts the rest, never a box over a box (each waiting for its own click).
TEST(Application, AFloodOfHandedOverMissingFilesIsToldInOneBox) {
    testApplication();
    TestFolder base;
    window::createUserDataFolder((base.path() / "Melodrix Video").string() + "/",
                                 test_support::templatesFolder());
    const std::string key =
        "melodrix-shell-test-flood-" + std::to_string(QCoreApplication::applicationPid());
    Application app(base.path(), test_support::templatesFolder(), key, test_support::kSilentSynth);
    ASSERT_TRUE(app.start());
    ASSERT_NE(app.chooser(), nullptr);

    // Watches the boxes; any box besides the one fold is closed, so that boxes that each run
    // their own loop unwind and the test ends either way.
    int mostBoxes = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&mostBoxes] {
        mostBoxes = std::max(mostBoxes, visibleMessageBoxes());
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible() && box->objectName() != QStringLiteral("openProblems")) {
                box->done(0);
            }
        }
    });
    watch.start(5);

    constexpr int kCount = 300;
    std::atomic<int> sent = 0;
    std::thread sender([&] {
        for (int i = 0; i < kCount; ++i) {
            const std::string path = (base.path() / ("missing-" + std::to_string(i) + ".kar"));
            sent += sendRaw(key, base.path(), path + std::string(1, '\0')) ? 1 : 0;
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent == kCount; }, 60000));
    sender.join();
    const QString counted =
        QStringLiteral("Не удалось открыть ещё файлов: %1").arg(kCount - OpenProblemBox::kListed);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !problemBoxes(QStringLiteral("openProblems")).empty() &&
                   problemBoxes(QStringLiteral("openProblems")).front()->text().endsWith(counted);
        },
        30000));
    QMessageBox* box = problemBoxes(QStringLiteral("openProblems")).front();
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Файл не найден:")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("missing-0.kar")));
    EXPECT_EQ(box->text().count(QStringLiteral("Файл не найден:")), OpenProblemBox::kListed);
    EXPECT_EQ(mostBoxes, 1);
    watch.stop();
    // Over the chooser, not a box of its own somewhere on the desktop.
    EXPECT_EQ(box->parentWidget(), app.chooser());

    // Closed, the next problem opens a box of its own; the chooser is still there.
    box->accept();
    ASSERT_TRUE(sendRaw(key, base.path(), (base.path() / "again.kar").string() + '\0'));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (problemBoxes(QStringLiteral("openProblems")).size()) == (std::size_t{1}); },
        5000));
    EXPECT_TRUE(problemBoxes(QStringLiteral("openProblems"))
                    .front()
                    ->text()
                    .endsWith(QStringLiteral("again.kar")));
    problemBoxes(QStringLiteral("openProblems")).front()->accept();
    EXPECT_TRUE(app.chooser()->isVisible());

    // The program's other problems told while the chooser is up open over it as well.
    QWidget* toldOver = nullptr;
    QTimer::singleShot(0, [&toldOver] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            toldOver = box->parentWidget();
            box->close();
        }
    });
    app.tell(QStringLiteral("Не удалось сохранить файл"));
    EXPECT_EQ(toldOver, app.chooser());
}

// Later starts that connect and never finish writing leave the window's loop running, and a
// hand-over that comes meanwhile is heard.
TEST(Application, SlowWritersOnTheChannelDoNotHoldTheWindow) {
    testApplication();
    TestFolder base;
    window::createUserDataFolder((base.path() / "Melodrix Video").string() + "/",
                                 test_support::templatesFolder());
    const std::string key =
        "melodrix-shell-test-slow-" + std::to_string(QCoreApplication::applicationPid());
    Application app(base.path(), test_support::templatesFolder(), key, test_support::kSilentSynth);
    ASSERT_TRUE(app.start());
    std::vector<int> slow(8, -1);
    for (int& fd : slow) {
        ASSERT_TRUE(sendRaw(key, base.path(), "/a.kar", false, &fd));
    }
    // True while no slow writer has been dropped: the window is not waiting out their time.
    const auto allConnected = [&slow] {
        for (const int fd : slow) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) != 0) return false;
        }
        return true;
    };
    int ticksWhileConnected = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileConnected += allConnected(); });
    tick.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticksWhileConnected >= 5; }, 20000));
    ASSERT_TRUE(sendRaw(key, base.path(), (base.path() / "gone.kar").string() + '\0'));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (problemBoxes(QStringLiteral("openProblems")).size()) == (std::size_t{1}); },
        20000));
    EXPECT_TRUE(allConnected());
    tick.stop();
    problemBoxes(QStringLiteral("openProblems")).front()->accept();
    for (const int fd : slow) {
        close(fd);
    }
}

}  // namespace
}  // namespace melodrix::shell
