// MP3+G songs (beside their .cdg or zipped) and LRC songs in the karaoke-file panel: what the
// browser lists and names, and how they play through the program's playback control.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QListWidget>

#include "platform/grid/folder_lists.h"
#include "platform/media/simulated_media_device.h"
#include "player/files/ui/files_panel.h"
#include "player/files/ui/files_wiring.h"
#include "player/lyrics/file_bytes.h"
#include "player/playback/ui/cdg_view.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/playback_control.h"
#include "player/sources/play_switches.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "tests/support/cdg_stream.h"
#include "tests/support/stored_zip.h"
#include "tests/support/window_test_support.h"

namespace melodrix::files {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The temporary stream closes at the end of the statement, so the file is complete on disk before
// the next step looks at it.
void write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A picture green from 1 s on (300 packets), on black before.
Bytes greenFromOneSecond() {
    // Colour components run from 0 to 15, and the full 15 of entry 2 is read back as 255 in the
    // picture tests. The other entries stay black.
    std::array<std::array<std::uint8_t, 3>, 16> table{};
    table[2] = {0, 15, 0};
    test::CdgStream stream;
    stream.colours(table).memoryPreset(0);
    // A packet is 24 bytes and a second holds 300 packets, so this pads the first second. If the
    // commands so far took 3 packets (72 bytes), 297 empty ones follow. They must stay below 300,
    // as the subtraction is unsigned.
    stream.empty(300 - stream.bytes.size() / 24);
    // The preset to entry 2 follows packet 300, at 1 s, with another second of empty packets
    // behind it.
    stream.memoryPreset(2).empty(300);
    return stream.bytes;
}

// The program's panel, playback control and karaoke screen over a simulated device, on a folder
// of songs and their companions.
struct Player {
    // Members are destroyed in reverse order: `control` goes before the window, device and state
    // it was built on, and the folder goes last.
    TestFolder home;
    window::SharedState state;
    fs::path songs;
    media::SimulatedMediaDevice device;
    std::unique_ptr<window::MainWindow> window;
    playback::KaraokeScreen* screen = nullptr;
    std::unique_ptr<playback::PlaybackControl> control;
    FilesPanel* files = nullptr;
    // Messages the panel would show the user, gathered here so that a test can count and read
    // them.
    QStringList told;

    // The songs are written and the state's paths set before the window is built and loaded,
    // because the browser's load step reads the folder.
    explicit Player(const std::vector<std::pair<std::string, Bytes>>& folder) {
        testApplication();
        state.userDataFolder = test_support::makeUserDataFolder(home);
        songs = home.path() / "songs";
        fs::create_directories(songs);
        for (const auto& [name, bytes] : folder) write(songs / name, bytes);
        // The trailing separator matters: file names are appended directly, as in the next lines.
        state.currentFolder = songs.string() + "/";
        state.previousFolder = state.currentFolder;
        state.discImagePath = state.currentFolder + "rmidi.img";
        window = std::make_unique<window::MainWindow>(state, test_support::templatesFolder());
        screen = new playback::KaraokeScreen(*window, state);
        control = std::make_unique<playback::PlaybackControl>(*window, state, device, *screen);
        files = attachFilesPanel(*window, state);
        files->setPlayback(control.get());
        files->tell = [this](const QString& text) { told << text; };
        new sources::PlaySwitches(window->panel(), state, window.get());
        // Loading comes after attachFilesPanel, which only registers its steps, and after the
        // playback control and `tell` are in place.
        window->Form_Load();
        window->Form_Activate();
    }

    window::SettingsPanel& p() { return window->panel(); }
    // Names in row order, so an index into this list is also a row number of File1.
    QStringList listed() {
        QStringList names;
        for (int i = 0; i < p().File1->count(); ++i) names << p().File1->item(i)->text();
        return names;
    }
    // Goes through the list as a user would: select the row, then double-click it. A name that
    // isn't listed gives index -1.
    void play(const QString& name) {
        p().File1->setListIndex(listed().indexOf(name));
        p().File1->DblClick();
    }
    // Without a view this returns 0, which is transparent, while qRgb(0, 0, 0) is opaque. A
    // missing picture therefore cannot pass for a black one. One pixel is enough because a memory
    // preset fills the whole picture.
    QRgb middle() const {
        const playback::CdgView* view = screen->widget().cdg();
        return view == nullptr ? 0 : view->picture().pixel(144, 96);
    }
};

// The folder mixes pairs, lone songs and lone companions. "a.CDG" and "i.Wav" check that letter
// case is ignored, while "d.cdg" and "e.lrc" have no song beside them and must not appear.
TEST(AudioSongFiles, TheBrowserListsSongsNotTheirCompanionsAndNamesTheirKind) {
    const Bytes sound = bytesOf("ID3 sound");
    Player t({{"a.mp3", sound},
              {"a.CDG", greenFromOneSecond()},
              {"b.flac", sound},
              {"b.lrc", bytesOf("[00:01.00]words\n")},
              {"c.zip", test::storedZip({{"c.mp3", sound}, {"c.cdg", greenFromOneSecond()}})},
              {"d.cdg", greenFromOneSecond()},
              {"e.lrc", bytesOf("[00:01.00]alone\n")},
              {"f.opus", sound},
              {"g.m4a", sound},
              {"h.ogg", sound},
              {"i.Wav", sound}});
    EXPECT_EQ(t.listed(),
              (QStringList{"a.mp3", "b.flac", "c.zip", "f.opus", "g.m4a", "h.ogg", "i.Wav"}));
    // The zip gets its mark from the members inside it, and "h.ogg", having no companion, is shown
    // by its bare name.
    const struct {
        const char* name;
        const char* line;
    } cases[] = {{"a.mp3", "a.mp3 (MP3+G)"},
                 {"b.flac", "b.flac (LRC)"},
                 {"c.zip", "c.zip (MP3+G)"},
                 {"h.ogg", "h.ogg"}};
    for (const auto& c : cases) {
        t.p().File1->setListIndex(t.listed().indexOf(QString::fromUtf8(c.name)));
        t.p().File1->Click();
        EXPECT_EQ(t.p().lbTxtLyric->text(), QString::fromUtf8(c.line)) << c.name;
    }
}

// The pair differs in the case of its first letter, so finding the picture here depends on
// matching names without regard to case.
TEST(AudioSongFiles, AnMp3gPlaysItsSoundWithThePictureFollowingThePosition) {
    const Bytes sound = bytesOf("ID3 the sound of the song");
    Player t({{"Song.mp3", sound}, {"song.cdg", greenFromOneSecond()}});
    t.play("Song.mp3");
    // The extension is in capitals because workingCopyExtension turns ".mp3" into ".MP3".
    const std::string copy = t.state.userDataFolder + "midiFile.MP3";
    EXPECT_EQ(t.device.fileName().toStdString(), copy);
    EXPECT_EQ(lyrics::readFileOrEmpty(copy), sound);
    EXPECT_EQ(t.control->playState(), window::PlayState::Play);
    ASSERT_TRUE(t.screen->widget().hasCdg());
    // 900 ms is packet 270, still before the green preset at 300. The next 200 ms reach 1100 ms,
    // packet 330, which is past it.
    t.device.advance(900);
    EXPECT_EQ(t.middle(), qRgb(0, 0, 0));
    t.device.advance(200);
    EXPECT_EQ(t.middle(), qRgb(0, 255, 0));
}

// The members sit in a subfolder beside an unrelated text file, so the pair has to be found among
// other entries.
TEST(AudioSongFiles, AZippedMp3gPlaysItsMembersUnderTheWorkingCopysName) {
    const Bytes sound = bytesOf("ID3 zipped sound");
    Player t({{"pair.zip", test::storedZip({{"readme.txt", bytesOf("hello")},
                                            {"Folder/Song.mp3", sound},
                                            {"Folder/Song.cdg", greenFromOneSecond()}})}});
    t.play("pair.zip");
    // The copy is named after the sound member: the zip's own path would have given ".ZIP".
    const std::string copy = t.state.userDataFolder + "midiFile.MP3";
    EXPECT_EQ(t.device.fileName().toStdString(), copy);
    EXPECT_EQ(lyrics::readFileOrEmpty(copy), sound);
    // Neither the member's own name nor its folder may turn up in the user data folder.
    EXPECT_FALSE(fs::exists(fs::path(t.state.userDataFolder) / "Song.mp3"));
    EXPECT_FALSE(fs::exists(fs::path(t.state.userDataFolder) / "Folder"));
    t.device.advance(1100);
    EXPECT_EQ(t.middle(), qRgb(0, 255, 0));
    // The extra readme.txt must not lead to a message.
    EXPECT_TRUE(t.told.isEmpty());
}

// This zip holds a sound but no .cdg, so it is no pair. "b.mp3" is there as a playable neighbour:
// the check on the play state also shows that the panel did not move on to it.
TEST(AudioSongFiles, ARefusedZipIsToldByNameAndNothingPlays) {
    Player t({{"only sound.zip", test::storedZip({{"a.mp3", bytesOf("ID3")}})},
              {"b.mp3", bytesOf("ID3")}});
    t.play("only sound.zip");
    EXPECT_NE(t.control->playState(), window::PlayState::Play);
    // ASSERT stops the test here when no message came, since told[0] is read next.
    ASSERT_EQ(t.told.size(), 1);
    EXPECT_TRUE(t.told[0].contains(QStringLiteral("only sound.zip"))) << t.told[0].toStdString();
    EXPECT_FALSE(t.screen->widget().hasCdg());
    EXPECT_FALSE(t.p().isHidden());
}

TEST(AudioSongFiles, AnLrcSongLaysOutItsRowsAndFillsThemByThePosition) {
    Player t({{"tune.mp3", bytesOf("ID3 tune")},
              {"tune.lrc", bytesOf("[ar:Someone]\n[00:00.50]<00:00.50>Hello <00:00.90>world\n"
                                   "[00:01.50]the last line\n")}});
    t.play("tune.mp3");
    EXPECT_EQ(t.device.fileName().toStdString(), t.state.userDataFolder + "midiFile.MP3");
    EXPECT_GT(t.screen->rows().pointSize, 1);  // the layout fitted the font to the words
    EXPECT_EQ(t.device.updateInterval(), 10);
    // At 300 ms no word has begun. After 700 ms more the position is 1000 ms, past both words of
    // the first line and before the second, so both the event and the composed image must have
    // moved on.
    t.device.advance(300);
    const int before = t.screen->tick().currentEvent();
    const QImage shown = t.screen->widget().composed();
    t.device.advance(700);
    EXPECT_GT(t.screen->tick().currentEvent(), before);
    EXPECT_NE(t.screen->widget().composed(), shown);
}

}  // namespace
}  // namespace melodrix::files
