#include "player/playback/ui/playback_control.h"

#include <gtest/gtest.h>

#include <fstream>

#include <QTest>

#include "platform/media/simulated_media_device.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "tests/support/midi_song_builder.h"
#include "tests/support/window_test_support.h"

namespace melodrix::playback {
namespace {

// A loaded main window with the karaoke screen, a simulated device and a four-second MIDI song
// (120 beats a minute: a sixteenth is 125 ms) whose row 1 starts at sixteenth 4.
struct Player {
    QApplication& app = testApplication();
    TestFolder home;
    window::SharedState state;
    std::unique_ptr<window::MainWindow> window;
    KaraokeScreen* screen = nullptr;
    media::SimulatedMediaDevice device;
    std::unique_ptr<PlaybackControl> control;
    lyrics::LyricRowTable rows;
    lyrics::LyricEventTable events;
    int discNext = 0;
    int karaokeNext = 0;
    bool slideTimer = false;

    Player() {
        state.userDataFolder = test_support::makeUserDataFolder(home);
        state.currentFolder = state.userDataFolder;
        state.discImagePath = state.currentFolder + "rmidi.img";
        window = std::make_unique<window::MainWindow>(state, test_support::templatesFolder());
        screen = new KaraokeScreen(*window, state);
        control = std::make_unique<PlaybackControl>(*window, state, device, *screen);
        control->setSequencing(sources::Source::Disc, [this] { ++discNext; });
        control->setSequencing(sources::Source::KaraokeFiles, [this] { ++karaokeNext; });
        control->setSlideTimer = [this](bool on) { slideTimer = on; };
        control->slideTimerEnabled = [this] { return slideTimer; };
        window->Form_Load();
        window->Form_Activate();

        media::MidiSongBuilder song(480);
        for (std::uint32_t q = 0; q < 8; ++q) {
            song.note(q * 480, 400, 60 + static_cast<int>(q));
        }
        const auto bytes = song.endAt(8 * 480).bytes();
        songFile = state.userDataFolder + "midiFile.mid";
        std::ofstream(songFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));

        rows.appendRow().text = U"SING ALONG";
        events.resetToPage();
        auto& start = events.event(events.append(lyrics::kRowStartEvent, 4));
        start.row = 1;
        start.fill = 4;
        screen->layOutRows(U"SING ALONG");
    }

    // The song of the file, its name and identity, with `timeline` (the fixture's by default).
    sources::SongToStart song(const lyrics::LyricEventTable* timeline = nullptr) const {
        return {.file = songFile,
                .name = name,
                .identity = identity,
                .events = timeline != nullptr ? timeline : &events,
                .rows = &rows,
                .source = sources::Source::KaraokeFiles};
    }

    std::filesystem::path songFile;
    std::string name;
    std::string identity;
};

TEST(PlaybackControl, ASongPlaysItsTimelineAndHandsOverAtItsEnd) {
    Player t;
    t.control->startPlayback(t.song());
    EXPECT_FALSE(t.window->panel().isVisible());
    EXPECT_EQ(t.control->playState(), window::PlayState::Play);
    EXPECT_EQ(t.state.clipFlag, 1);
    EXPECT_EQ(t.device.updateInterval(), 10);
    EXPECT_TRUE(t.slideTimer) << "slide show mode starts the slide timer";

    t.device.advance(100);  // position 0: the page at time 0 waits for a position past it
    EXPECT_EQ(t.screen->tick().currentEvent(), 1);
    t.device.advance(40);  // position 1
    EXPECT_EQ(t.screen->tick().currentEvent(), 2);
    t.device.advance(500);  // position 5, past sixteenth 4: the fill, then the walk ends
    EXPECT_EQ(t.device.updateInterval(), 0) << "the last event switched the reports off";
    EXPECT_FALSE(t.screen->widget().textLayer().isNull());

    t.device.advance(5000);  // the song ends: Done(1)
    EXPECT_EQ(t.control->playState(), window::PlayState::Wait);
    // Without a disc image the window chose the karaoke-file source.
    ASSERT_TRUE(t.window->panel().cmdFixSource.value());
    EXPECT_EQ(t.karaokeNext, 1);
    EXPECT_EQ(t.discNext, 0);
    EXPECT_FALSE(t.slideTimer);
    EXPECT_EQ(t.device.commandLog().mid(0, 3),
              (QStringList{QStringLiteral("Open"), QStringLiteral("Play"),
                           QStringLiteral("Interval 10")}));
}

TEST(PlaybackControl, AStopByTheUserEndsWithoutSequencing) {
    Player t;
    t.control->startPlayback(t.song());
    t.device.advance(700);
    t.window->Form_Click();  // the click on the screen
    EXPECT_EQ(t.control->playState(), window::PlayState::Stop);
    EXPECT_FALSE(t.window->panel().isHidden());
    t.device.advance(100);  // Done(4) arrives
    EXPECT_EQ(t.control->playState(), window::PlayState::Stop);
    EXPECT_EQ(t.discNext + t.karaokeNext, 0);
    EXPECT_EQ(t.device.mode(), media::MediaDevice::Mode::NotOpen);
}

TEST(PlaybackControl, ASongWithoutTimelineGetsNoReports) {
    Player t;
    lyrics::LyricEventTable empty;
    t.control->startPlayback(t.song(&empty));
    EXPECT_EQ(t.device.updateInterval(), 0);
    t.control->startPlayback({.file = t.songFile});
    EXPECT_EQ(t.device.updateInterval(), 0);
}

TEST(PlaybackControl, WithoutASequencingTheSequenceEndsAndThePanelComesBack) {
    Player t;
    t.control->setSequencing(sources::Source::KaraokeFiles, nullptr);
    t.control->startPlayback(t.song());
    t.device.advance(6000);
    EXPECT_EQ(t.control->playState(), window::PlayState::Stop);
    EXPECT_FALSE(t.window->panel().isHidden());
    EXPECT_FALSE(t.slideTimer);
}

// A file the device cannot play: the screen names it instead of staying blank; a click goes
// back to the panel; with auto play on, the sequence goes on by itself after a moment.
TEST(PlaybackControl, ASongThatCannotPlaySaysSoAndTheUserOrAutoPlayGoesOn) {
    const auto inkOf = [](const QImage& layer) {
        int ink = 0;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x) ink += qAlpha(layer.pixel(x, y)) != 0;
        return ink;
    };
    for (const bool autoPlay : {false, true}) {
        SCOPED_TRACE(autoPlay ? "auto play" : "single song");
        Player t;
        t.window->panel().chAutoPlayKar.setValue(autoPlay);
        std::ofstream(t.songFile, std::ios::binary | std::ios::trunc) << "not a song";
        t.name = "Калинка.kar";
        t.control->startPlayback(t.song());
        QCoreApplication::processEvents();  // Done(8), posted by the device
        EXPECT_EQ(t.control->playState(), window::PlayState::Unplayable);
        EXPECT_TRUE(t.window->panel().isHidden()) << "the line is seen, not the panel";
        EXPECT_GT(inkOf(t.screen->widget().textLayer()), 200) << "one line on the screen";
        EXPECT_EQ(t.karaokeNext, 0);
        QTest::qWait(3300);
        if (!autoPlay) {
            EXPECT_EQ(t.karaokeNext, 0);
            EXPECT_GT(inkOf(t.screen->widget().textLayer()), 200) << "it waits for the user";
            t.window->Form_Click();
            EXPECT_FALSE(t.window->panel().isHidden()) << "a click brings the panel back";
            EXPECT_EQ(inkOf(t.screen->widget().textLayer()), 0);
        } else {
            EXPECT_EQ(t.karaokeNext, 1) << "auto play went on to the next song";
            EXPECT_EQ(t.control->playState(), window::PlayState::Wait);
            EXPECT_EQ(inkOf(t.screen->widget().textLayer()), 0);
        }
    }
}

// The unplayable line names the song and says why, as far as either is known.
TEST(PlaybackControl, TheUnplayableLineNamesTheSongAndTheReason) {
    const struct {
        const char* name;
        const char* reason;
        const char* line;
    } cases[] = {
        {"Калинка.kar", "the file is empty",
         "Не удалось воспроизвести: Калинка.kar (the file is empty)"},
        {"Калинка.kar", "", "Не удалось воспроизвести: Калинка.kar"},
        {"", "cannot open: No such file",
         "Песню не удалось воспроизвести (cannot open: No such file)"},
        {"", "", "Песню не удалось воспроизвести"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unplayableLine(QString::fromUtf8(c.name), QString::fromUtf8(c.reason)),
                  QString::fromUtf8(c.line));
    }
}

// What the program's categories log at the warning level or above, while installed.
struct WarningsCaught {
    static inline QStringList caught;
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            QByteArray(context.category).startsWith("melodrix.")) {
            caught << text;
        }
    }
    QtMessageHandler previous;
    WarningsCaught() : previous(qInstallMessageHandler(handler)) { caught.clear(); }
    ~WarningsCaught() { qInstallMessageHandler(previous); }
};

// A song that plays through logs no warning (so the terminal stays quiet); one the device cannot
// play is logged once, with the song and the device's reason, which the Done carried.
TEST(PlaybackControl, OnlyAFailureIsLoggedAndItSaysWhy) {
    Player t;
    t.name = "Калинка.kar";
    WarningsCaught log;
    t.control->startPlayback(t.song());
    t.device.advance(6000);
    ASSERT_EQ(t.control->playState(), window::PlayState::Wait);
    EXPECT_TRUE(WarningsCaught::caught.isEmpty())
        << WarningsCaught::caught.join('\n').toStdString();

    std::ofstream(t.songFile, std::ios::binary | std::ios::trunc) << "not a song";
    t.control->startPlayback(t.song());
    QCoreApplication::processEvents();  // Done(8), posted by the device
    ASSERT_EQ(t.control->playState(), window::PlayState::Unplayable);
    ASSERT_EQ(WarningsCaught::caught.size(), 1);
    const QString warning = WarningsCaught::caught.first();
    EXPECT_TRUE(warning.contains(QStringLiteral("Калинка.kar"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("not a MIDI file"))) << warning.toStdString();
}

// Every change of the play state is announced once, and the window follows it.
TEST(PlaybackControl, ThePlayStateIsAnnouncedAndTheWindowFollowsIt) {
    Player t;
    QList<window::PlayState> heard;
    QObject::connect(t.control.get(), &PlaybackControl::playStateChanged,
                     [&heard](window::PlayState state) { heard << state; });
    EXPECT_EQ(t.control->playState(), window::PlayState::Wait);
    t.control->startPlayback(t.song());
    EXPECT_EQ(t.window->playState(), window::PlayState::Play);
    t.device.advance(6000);  // the end: Wait, and the sequencing ran
    t.control->startPlayback(t.song());
    t.window->Form_Click();
    QCoreApplication::processEvents();  // the stopped song's Done changes nothing
    EXPECT_EQ(heard, (QList<window::PlayState>{window::PlayState::Play, window::PlayState::Wait,
                                               window::PlayState::Play, window::PlayState::Stop}));
    EXPECT_EQ(t.window->playState(), window::PlayState::Stop);
}

}  // namespace
}  // namespace melodrix::playback

namespace melodrix::playback {
namespace {

// While a MIDI song plays, the singer's keys change its key and tempo on the device and say so
// over the lyric screen; the window hands them over only while the panel is down.
TEST(PlaybackControl, TheSingersKeysChangeKeyAndTempoAndSaySo) {
    Player t;
    t.control->startPlayback(t.song());
    QTest::keyClick(t.window.get(), Qt::Key_Up);
    QTest::keyClick(t.window.get(), Qt::Key_Up);
    EXPECT_EQ(t.device.transpose(), 2);
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Тональность +2"));
    EXPECT_FALSE(t.control->keyTempoLabel().isHidden());
    QTest::keyClick(t.window.get(), Qt::Key_Right);
    EXPECT_EQ(t.device.tempoPercent(), 105);
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Темп 105 %"));
    QTest::keyClick(t.window.get(), Qt::Key_Backspace);
    EXPECT_EQ(t.device.transpose(), 0);
    EXPECT_EQ(t.device.tempoPercent(), 100);
    EXPECT_EQ(t.control->playState(), window::PlayState::Play) << "none of them stops the song";

    // The next song starts at its own key and tempo, with no label left over.
    QTest::keyClick(t.window.get(), Qt::Key_Down);
    t.control->startPlayback(t.song());
    EXPECT_EQ(t.device.transpose(), 0);
    EXPECT_TRUE(t.control->keyTempoLabel().isHidden());
}

}  // namespace
}  // namespace melodrix::playback

namespace melodrix::playback {
namespace {

bool inkOn(const QImage& layer) {
    const QImage argb = layer.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0) return true;
        }
    }
    return false;
}

// What one song printed never stays on the screen of the next one.
TEST(PlaybackControl, ANewSongStartsOnAnEmptyTextLayer) {
    Player t;
    t.control->startPlayback(t.song());
    t.device.advance(640);  // the words printed and filled
    ASSERT_TRUE(inkOn(t.screen->widget().textLayer()));
    t.control->startPlayback({.file = t.songFile});  // a song without words
    EXPECT_FALSE(inkOn(t.screen->widget().textLayer()));
}

}  // namespace
}  // namespace melodrix::playback

namespace melodrix::playback {
namespace {

// The key and tempo a singer set for a song come back at its next start, also in the next run
// of the program, with the label shown; Backspace forgets them. Other songs keep their own.
TEST(PlaybackControl, TheSingersKeyForASongComesBackAtItsNextStart) {
    Player t;
    const std::string song = "disc-104857600-00a1b2c3d4e5f607-42";
    const auto start = [&](const std::string& identity) {
        t.identity = identity;
        t.control->startPlayback(t.song());
    };
    const auto stop = [&] {
        t.window->Form_Click();
        QCoreApplication::processEvents();  // Done(4)
    };

    start(song);
    EXPECT_TRUE(t.control->keyTempoLabel().isHidden()) << "nothing set yet";
    QTest::keyClick(t.window.get(), Qt::Key_Up);
    QTest::keyClick(t.window.get(), Qt::Key_Up);
    stop();

    start("file-5242880-cbf29ce484222325");
    EXPECT_EQ(t.device.transpose(), 0) << "another song at its own key";
    EXPECT_TRUE(t.control->keyTempoLabel().isHidden());
    QTest::keyClick(t.window.get(), Qt::Key_Left);
    stop();

    start(song);
    EXPECT_EQ(t.device.transpose(), 2);
    EXPECT_EQ(t.device.tempoPercent(), 100);
    EXPECT_FALSE(t.control->keyTempoLabel().isHidden()) << "the singer sees it at the start";
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Тональность +2"));
    QTest::keyClick(t.window.get(), Qt::Key_Right);
    stop();

    // The next run reads them from the user data folder.
    t.control.reset();
    t.control = std::make_unique<PlaybackControl>(*t.window, t.state, t.device, *t.screen);
    start(song);
    EXPECT_EQ(t.device.transpose(), 2);
    EXPECT_EQ(t.device.tempoPercent(), 105);
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Тональность +2, темп 105 %"));
    QTest::keyClick(t.window.get(), Qt::Key_Backspace);
    stop();

    start(song);
    EXPECT_EQ(t.device.transpose(), 0) << "Backspace forgot it";
    EXPECT_EQ(t.device.tempoPercent(), 100);
    EXPECT_TRUE(t.control->keyTempoLabel().isHidden());
    stop();
    start("file-5242880-cbf29ce484222325");
    EXPECT_EQ(t.device.tempoPercent(), 95) << "and only it";
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Темп 95 %"));
    stop();

    // A song that cannot be told apart remembers nothing and takes nothing over.
    start("");
    EXPECT_EQ(t.device.tempoPercent(), 100);
    QTest::keyClick(t.window.get(), Qt::Key_Up);
    stop();
    start("");
    EXPECT_EQ(t.device.transpose(), 0);
}

// The volume keys scale every song, stop at 0 and 100 % and the volume comes back at the next run.
TEST(PlaybackControl, TheVolumeKeysSayTheVolumeAndItIsRememberedAcrossRuns) {
    Player t;
    const auto file = std::filesystem::path(t.state.userDataFolder) / "Volume.txt";
    t.control->startPlayback(t.song());
    EXPECT_EQ(t.device.volumePercent(), 100) << "without a file the volume is full";
    struct Press {
        Qt::Key key;
        int percent;
    };
    for (const Press press :
         {Press{Qt::Key_Minus, 90}, Press{Qt::Key_Minus, 80}, Press{Qt::Key_Plus, 90},
          Press{Qt::Key_Equal, 100}, Press{Qt::Key_Plus, 100}}) {
        QTest::keyClick(t.window.get(), press.key);
        EXPECT_EQ(t.device.volumePercent(), press.percent);
        EXPECT_EQ(t.control->keyTempoLabel().text(),
                  QStringLiteral("Громкость %1 %").arg(press.percent));
        EXPECT_FALSE(t.control->keyTempoLabel().isHidden());
    }
    for (int i = 0; i < 12; ++i) QTest::keyClick(t.window.get(), Qt::Key_Minus);
    EXPECT_EQ(t.device.volumePercent(), 0);
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Громкость 0 %"));
    QTest::keyClick(t.window.get(), Qt::Key_Plus);
    QTest::keyClick(t.window.get(), Qt::Key_Plus);
    QTest::keyClick(t.window.get(), Qt::Key_Plus);
    EXPECT_EQ(t.control->playState(), window::PlayState::Play) << "the volume keys stop nothing";
    EXPECT_EQ(t.device.transpose(), 0);
    EXPECT_EQ(t.device.tempoPercent(), 100);
    t.window->Form_Click();
    QCoreApplication::processEvents();  // Done(4)

    // The next song keeps it; so does the next run, which reads it from the user data folder.
    t.control->startPlayback(t.song());
    EXPECT_EQ(t.device.volumePercent(), 30);
    t.window->Form_Click();
    QCoreApplication::processEvents();
    media::SimulatedMediaDevice fresh;
    t.control.reset();
    t.control = std::make_unique<PlaybackControl>(*t.window, t.state, fresh, *t.screen);
    t.control->startPlayback(t.song());
    EXPECT_EQ(fresh.volumePercent(), 30);
    QTest::keyClick(t.window.get(), Qt::Key_Minus);
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Громкость 20 %"));
    t.window->Form_Click();
    QCoreApplication::processEvents();

    // A file that does not read as a volume gives the full one and plays on.
    for (const char* text : {"", "abc\n", "150\n", "-5\n", "40 %\n"}) {
        std::ofstream(file, std::ios::binary) << text;
        media::SimulatedMediaDevice other;
        t.control.reset();
        t.control = std::make_unique<PlaybackControl>(*t.window, t.state, other, *t.screen);
        t.control->startPlayback(t.song());
        EXPECT_EQ(other.volumePercent(), 100) << text;
        t.window->Form_Click();
        QCoreApplication::processEvents();
    }
}

// A damaged or unwritable file costs the remembering only: songs play, keys work.
TEST(PlaybackControl, ADamagedKeysFileStopsNothing) {
    Player t;
    const auto file = std::filesystem::path(t.state.userDataFolder) / "SongKeys.txt";
    std::ofstream(file, std::ios::binary)
        << std::string("\x00\x01\xfe garbage\n", 12) << "disc-1-0000000000000001-7 key=-3\n";
    t.identity = "disc-1-0000000000000001-7";
    t.control->startPlayback(t.song());
    EXPECT_EQ(t.control->playState(), window::PlayState::Play);
    EXPECT_EQ(t.device.transpose(), -3) << "the good line is kept";

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // the file cannot be replaced
    QTest::keyClick(t.window.get(), Qt::Key_Up);
    EXPECT_EQ(t.device.transpose(), -2);
    EXPECT_EQ(t.control->keyTempoLabel().text(), QStringLiteral("Тональность -2"));
    EXPECT_EQ(t.control->playState(), window::PlayState::Play);
}

}  // namespace
}  // namespace melodrix::playback

namespace melodrix::playback {
namespace {

// M mutes the channel whose notes start on the syllables and says so; the choice comes back with
// the song; Backspace brings the melody back with the key and tempo; a song whose notes miss its
// words keeps every channel.
TEST(PlaybackControl, TheMelodyKeyMutesTheSungChannelAndIsRemembered) {
    Player t;
    lyrics::LyricEventTable sung = t.events;
    for (const double at : {4.0, 8.0, 12.0}) sung.append(lyrics::kSyllableEvent, at);
    const auto start = [&](const lyrics::LyricEventTable& events) {
        t.identity = "file-924-6747f778597329ad";
        t.control->startPlayback(t.song(&events));
    };
    const auto stop = [&] {
        t.window->Form_Click();
        QCoreApplication::processEvents();
    };
    const auto label = [&] { return t.control->keyTempoLabel().text(); };

    start(sung);
    EXPECT_EQ(t.device.mutedChannel(), -1);
    QTest::keyClick(t.window.get(), Qt::Key_M);
    EXPECT_EQ(t.device.mutedChannel(), 0) << "the notes on the syllables are channel 1's";
    EXPECT_EQ(label(), QStringLiteral("Мелодия выкл."));
    QTest::keyClick(t.window.get(), Qt::Key_Up);
    stop();

    start(sung);
    EXPECT_EQ(t.device.mutedChannel(), 0);
    EXPECT_EQ(t.device.transpose(), 1);
    EXPECT_FALSE(t.control->keyTempoLabel().isHidden());
    EXPECT_EQ(label(), QStringLiteral("Тональность +1, мелодия выкл."));
    QTest::keyClick(t.window.get(), Qt::Key_M);
    EXPECT_EQ(t.device.mutedChannel(), -1);
    EXPECT_EQ(label(), QStringLiteral("Мелодия вкл."));
    QTest::keyClick(t.window.get(), Qt::Key_M);
    QTest::keyClick(t.window.get(), Qt::Key_Backspace);
    EXPECT_EQ(t.device.mutedChannel(), -1) << "normal is with the melody";
    stop();

    start(sung);
    EXPECT_EQ(t.device.mutedChannel(), -1);
    EXPECT_EQ(t.device.transpose(), 0);
    EXPECT_TRUE(t.control->keyTempoLabel().isHidden()) << "nothing remembered any more";
    stop();

    // The same notes under words sung between them: no channel is the melody.
    lyrics::LyricEventTable offBeat = t.events;
    for (const double at : {6.0, 10.0, 14.0}) offBeat.append(lyrics::kSyllableEvent, at);
    start(offBeat);
    QTest::keyClick(t.window.get(), Qt::Key_M);
    EXPECT_EQ(t.device.mutedChannel(), -1);
    EXPECT_EQ(label(), QStringLiteral("Мелодия не найдена"));
    EXPECT_EQ(t.control->playState(), window::PlayState::Play);
}

}  // namespace
}  // namespace melodrix::playback
