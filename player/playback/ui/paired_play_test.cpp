// MP3+G and LRC songs through the playback control: the picture and the words follow the heard
// position in ms, moved by the song's offset keys and the sound device's offset.
#include <gtest/gtest.h>

#include <fstream>

#include <QSpinBox>
#include <QTest>

#include "platform/media/simulated_media_device.h"
#include "player/playback/lrc_tables.h"
#include "player/playback/ui/cdg_view.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/playback_control.h"
#include "player/playback/ui/song_offset.h"
#include "player/settings/song_choices.h"
#include "player/songs/lrc_reader.h"
#include "player/window/main_window.h"
#include "tests/support/cdg_stream.h"
#include "tests/support/window_test_support.h"

namespace melodrix::playback {
namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);

// A window with the karaoke screen and a simulated device playing a 3-second "audio" file whose
// picture is red until packet 300 (1 s), green from there on.
struct AudioPlayer {
    QApplication& app = testApplication();
    TestFolder home;
    window::SharedState state;
    std::unique_ptr<window::MainWindow> window;
    KaraokeScreen* screen = nullptr;
    media::SimulatedMediaDevice device;
    std::unique_ptr<PlaybackControl> control;
    std::vector<std::uint8_t> cdg;
    std::filesystem::path audioFile;
    std::string identity = "file-5242880-cbf29ce484222325";

    AudioPlayer() {
        state.userDataFolder = test_support::makeUserDataFolder(home);
        state.currentFolder = state.userDataFolder;
        state.discImagePath = state.currentFolder + "rmidi.img";
        window = std::make_unique<window::MainWindow>(state, test_support::templatesFolder());
        screen = new KaraokeScreen(*window, state);
        control = std::make_unique<PlaybackControl>(*window, state, device, *screen);
        window->Form_Load();
        window->Form_Activate();
        window->resize(640, 480);
        audioFile = state.userDataFolder + "midiFile.WAV";
        std::ofstream(audioFile, std::ios::binary) << "RIFF";

        std::array<std::array<std::uint8_t, 3>, 16> table{};
        table[1] = {15, 0, 0};
        table[2] = {0, 15, 0};
        test::CdgStream stream;
        stream.colours(table).memoryPreset(1);
        stream.empty(300 - stream.bytes.size() / 24);
        stream.memoryPreset(2).empty(600);
        cdg = stream.bytes;
    }

    sources::SongToStart mp3g() const {
        return {.file = audioFile,
                .name = "song.mp3",
                .identity = identity,
                .source = sources::Source::KaraokeFiles,
                .graphics = &cdg,
                .timedInMs = true};
    }

    QRgb middle() const {
        const CdgView* view = screen->widget().cdg();
        return view == nullptr ? 0 : view->picture().pixel(144, 96);
    }

    void stop() {
        window->Form_Click();
        QCoreApplication::processEvents();  // Done(4)
    }
};

TEST(AudioSongs, TheCdgPictureFollowsTheHeardPositionAndGoesAtTheEnd) {
    AudioPlayer t;
    t.control->startPlayback(t.mp3g());
    EXPECT_EQ(t.device.updateInterval(), 10) << "a picture without words gets reports";
    ASSERT_TRUE(t.screen->widget().hasCdg());
    t.device.advance(500);
    EXPECT_EQ(t.middle(), kRed);
    t.device.advance(480);  // 980 ms: packet 294
    EXPECT_EQ(t.middle(), kRed);
    t.device.advance(60);  // 1040 ms: packet 312
    EXPECT_EQ(t.middle(), kGreen);
    EXPECT_EQ(t.device.updateInterval(), 10) << "the reports go on while the song plays";
    t.device.advance(3000);  // the end
    EXPECT_FALSE(t.screen->widget().hasCdg());
}

TEST(AudioSongs, TheOffsetKeysMoveThePictureSayItAndAreRememberedPerSong) {
    AudioPlayer t;
    t.control->startPlayback(t.mp3g());
    t.device.advance(980);
    ASSERT_EQ(t.middle(), kRed);
    QTest::keyClick(t.window.get(), Qt::Key_BracketLeft);  // 50 ms sooner: 1030 shown
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Сдвиг −50 мс"));
    t.device.advance(10);
    EXPECT_EQ(t.middle(), kGreen);
    t.stop();
    const auto kept = settings::loadSongChoices(std::filesystem::path(t.state.userDataFolder) /
                                                settings::kSongChoicesFileName);
    ASSERT_TRUE(kept.choices.find(t.identity).has_value());
    EXPECT_EQ(kept.choices.find(t.identity)->offsetMs, -50);

    // The next start of the song takes it back and says so.
    t.control->startPlayback(t.mp3g());
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Сдвиг −50 мс"));
    t.device.advance(960);  // 1010 shown
    EXPECT_EQ(t.middle(), kGreen);
    QTest::keyClick(t.window.get(), Qt::Key_BracketRight);
    QTest::keyClick(t.window.get(), Qt::Key_BracketRight);
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Сдвиг +50 мс"));
    t.stop();
    EXPECT_EQ(settings::loadSongChoices(std::filesystem::path(t.state.userDataFolder) /
                                        settings::kSongChoicesFileName)
                  .choices.find(t.identity)
                  ->offsetMs,
              50);

    // Another song starts without it; Backspace forgets it with the key and tempo.
    t.identity = "file-7340032-0123456789abcdef";
    t.control->startPlayback(t.mp3g());
    EXPECT_TRUE(t.control->keyTempoLabel().isHidden());
    t.device.advance(980);
    EXPECT_EQ(t.middle(), kRed);
    t.stop();
}

// With a singers' screen the panel stays up while a song plays, so the host can start another
// one from it: the Done that the new song's Open gives the old one must not end the new one.
TEST(AudioSongs, ASongStartedOverAPlayingOnePlaysOn) {
    AudioPlayer t;
    t.control->startPlayback(t.mp3g());
    t.device.advance(1500);
    ASSERT_EQ(t.middle(), kGreen);
    t.control->startPlayback(t.mp3g());
    QCoreApplication::processEvents();  // the replaced song's Done(2)
    EXPECT_EQ(t.device.mode(), media::MediaDevice::Mode::Playing);
    EXPECT_EQ(t.control->playState(), window::PlayState::Play);
    ASSERT_TRUE(t.screen->widget().hasCdg()) << "the new song's picture stays";
    t.device.advance(500);
    EXPECT_EQ(t.middle(), kRed) << "the new song's picture from its start";
    t.device.advance(540);
    EXPECT_EQ(t.middle(), kGreen);
    t.device.advance(3000);  // its own end still ends it
    EXPECT_FALSE(t.screen->widget().hasCdg());
    EXPECT_NE(t.control->playState(), window::PlayState::Play);
}

TEST(AudioSongs, TheSoundDevicesOffsetAddsToTheSongs) {
    AudioPlayer t;
    settings::rememberSoundOffset(t.state.userDataFolder, -100);
    t.control->startPlayback(t.mp3g());
    t.device.advance(920);  // 1020 shown
    EXPECT_EQ(t.middle(), kGreen);
    QTest::keyClick(t.window.get(), Qt::Key_BracketRight);
    QTest::keyClick(t.window.get(), Qt::Key_BracketRight);  // 920 + 100 - 100
    t.device.advance(10);
    EXPECT_EQ(t.middle(), kRed) << "the picture goes back with the position shown";
    t.stop();
}

TEST(AudioSongs, TheSoundDevicesOffsetIsSetOnTheTextStylePanelInSteps) {
    AudioPlayer t;
    auto* box = t.window->findChild<QSpinBox*>(QStringLiteral("spnSoundOffset"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->value(), 0);
    box->setValue(130);  // kept as the nearest step
    EXPECT_EQ(box->value(), 150);
    EXPECT_EQ(settings::readSoundOffset(t.state.userDataFolder), 150);
    t.control->startPlayback(t.mp3g());
    t.device.advance(1130);  // the sound is heard 150 ms late: 980 shown
    EXPECT_EQ(t.middle(), kRed);
    t.device.advance(60);
    EXPECT_EQ(t.middle(), kGreen);
    t.stop();
    box->setValue(-40);
    EXPECT_EQ(settings::readSoundOffset(t.state.userDataFolder), -50);
}

TEST(AudioSongs, OffsetKeysAreNotTakenForAMidiSong) {
    AudioPlayer t;
    sources::SongToStart song = t.mp3g();
    song.graphics = nullptr;
    song.timedInMs = false;
    t.control->startPlayback(song);
    EXPECT_FALSE(t.control->singerKey(Qt::Key_BracketLeft));
    EXPECT_TRUE(t.control->keyTempoLabel().isHidden());
}

TEST(AudioSongs, AnLrcSongFillsItsWordsByTheHeardPosition) {
    AudioPlayer t;
    const std::string text = "[00:00.50]Hello world\n[00:01.00]Second line\n";
    const auto lrc = songs::readLrc(std::vector<std::uint8_t>(text.begin(), text.end()));
    const LrcTables words = buildLrcTables(lrc.lines);
    t.screen->layOutRows(words.longest);
    t.control->startPlayback({.file = t.audioFile,
                              .identity = t.identity,
                              .events = &words.events,
                              .rows = &words.rows,
                              .source = sources::Source::KaraokeFiles,
                              .timedInMs = true});
    EXPECT_EQ(t.device.updateInterval(), 10);
    t.device.advance(400);
    const int before = t.screen->tick().currentEvent();
    t.device.advance(200);  // past 500 ms: the first line starts filling
    EXPECT_GT(t.screen->tick().currentEvent(), before);
    // Half a second sooner: the second line's time is shown at 500 ms heard.
    for (int i = 0; i < 10; ++i) QTest::keyClick(t.window.get(), Qt::Key_BracketLeft);
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Сдвиг −500 мс"));
    t.device.advance(1000);
    EXPECT_EQ(t.device.updateInterval(), 0) << "the words have all been sung by 1.6 s heard";
}

TEST(AudioSongs, TheOffsetLabelReadsItsSign) {
    const struct {
        int ms;
        const char16_t* text;
    } cases[] = {{-150, u"Сдвиг −150 мс"}, {50, u"Сдвиг +50 мс"}, {0, u"Сдвиг 0 мс"}};
    for (const auto& c : cases) {
        EXPECT_EQ(offsetText(c.ms), QString::fromUtf16(c.text)) << c.ms;
    }
    EXPECT_EQ(offsetStepForKey(Qt::Key_BracketLeft), -50);
    EXPECT_EQ(offsetStepForKey(0x042A), 50);
    EXPECT_EQ(offsetStepForKey(Qt::Key_Up), std::nullopt);
}

}  // namespace
}  // namespace melodrix::playback
