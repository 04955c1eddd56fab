/*
 * Drives a playback control through starts, normal and failed ends, clicks and missing sequencing,
 * without real sound output or waiting. Each test builds a fresh Fixture, starts a song, moves the
 * simulated device's time on by hand or calls the control's handlers directly, and then checks
 * what came out. The screen, background and window callbacks all append to one list, so a test can
 * check their order across those parts. Status positions and the two sequencing hooks are recorded
 * separately, because tests count them.
 */
#include "playback_control.h"

#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "main_window.h"
#include "midi_song_builder.h"
#include "settings_panel.h"
#include "shell_test_support.h"
#include "simulated_media_device.h"

namespace melodrix::playback {
namespace {

using shell::PlayState;

// A loaded main window with the playback control on a simulated device, the screen and
// background steps recorded, and a 2-second MIDI song (120 bpm, 16 sixteenths) as media file.
struct Fixture {
    TestFolder home;
    shell::SharedState state;
    std::unique_ptr<shell::MainWindow> window;
    media::SimulatedMediaDevice mci;
    // Declared after the state, window and device it is built from, so it is destroyed before
    // them.
    std::unique_ptr<PlaybackControl> control;
    std::vector<std::string> steps;
    std::vector<std::int32_t> positions;
    int discNext = 0;
    int karaokeNext = 0;
    // Both tables stay empty unless a test fills them; an empty event table is what makes a song
    // without a timeline.
    lyrics::LyricEventTable events;
    lyrics::LyricRowTable rows;

    Fixture() {
        // Qt needs an application object before any widget is built, so this precedes the window.
        testApplication();
        state.userDataFolder = shell::testing::makeUserDataFolder(home);
        state.currentFolder = state.userDataFolder;
        state.discImagePath = state.currentFolder + "rmidi.img";
        std::ofstream(state.discImagePath) << "disc";  // the disc source stays chosen
        window = std::make_unique<shell::MainWindow>(state, shell::testing::templatesFolder());
        window->hooks().stopPlayback = [this] { steps.push_back("background stop"); };
        control = std::make_unique<PlaybackControl>(*window, state, mci);
        control->setScreen({
            [this](std::string_view row) { steps.push_back("layout " + std::string(row)); },
            [this](const lyrics::LyricEventTable* e, const lyrics::LyricRowTable* r) {
                // Compares addresses, not contents: the control has to hand on the very tables
                // given to startPlayback, and a copy would be recorded under the other name.
                steps.push_back(e == &events && r == &rows ? "start" : "start with other tables");
            },
            [this](std::int32_t position) { positions.push_back(position); },
            [this] { steps.push_back("clear rows"); },
        });
        control->setBackgrounds({
            [this] { steps.push_back("background start"); },
            [this] { steps.push_back("background end of play"); },
            [this] { steps.push_back("background park"); },
            [this] { steps.push_back("clip step"); },
        });
        control->setDiscSequencing([this] { ++discNext; });
        control->setKaraokeSequencing([this] { ++karaokeNext; });
        window->Form_Load();

        // At 480 ticks a quarter note, 1920 ticks are 4 quarters of 0.5 s each at 120 bpm, which
        // gives the 2 seconds and 16 sixteenths.
        const auto bytes = media::MidiSongBuilder(480).tempo(0, 120).note(0, 1900, 60).endAt(1920).bytes();
        state.mediaFilePath = (home.path() / "midiFile.mid").string();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test opens it. Binary mode keeps line-end bytes in the MIDI data from being
        // translated.
        std::ofstream(state.mediaFilePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    shell::SettingsPanel& panel() { return window->panel(); }
    // One syllable event is enough for the control to ask the device for status updates.
    void withTimeline() {
        events.resetToPage();
        events.append(lyrics::kSyllableEvent, 4);
    }
    // Stops as soon as the device leaves Playing. The 400 steps of 10 ms cover 4 s, twice the
    // song, so a play that never ends fails the test's checks instead of hanging it.
    void playToEnd() {
        for (int i = 0; i < 400 && mci.mode() == media::MediaDevice::Mode::Playing; ++i) mci.advance(10);
    }
};

TEST(PlaybackControl, StartHidesThePanelAndPlaysWithStatusUpdatesForATimeline) {
    Fixture f;
    f.withTimeline();
    // Set by hand so that the check below proves startPlayback clears it.
    f.state.busy = true;
    f.control->startPlayback(f.events, f.rows);

    EXPECT_TRUE(f.panel().isHidden());
    EXPECT_FALSE(f.state.busy);
    EXPECT_EQ(f.state.clipFlag, 1);
    EXPECT_EQ(f.state.playState, PlayState::Play);
    EXPECT_EQ(f.mci.fileName().toStdString(), f.state.mediaFilePath);
    EXPECT_EQ(f.mci.commandLog(), (QStringList{"Open", "Play", "Interval 10"}));
    EXPECT_EQ(f.steps, (std::vector<std::string>{"start", "background start"}));

    // 500 ms at an interval of 10 ms gives 50 reports. The count is asserted before back() is
    // read, which is undefined on an empty vector.
    f.mci.advance(500);
    ASSERT_EQ(f.positions.size(), 50u) << "one update every 10 ms";
    EXPECT_EQ(f.positions.back(), 4) << "sixteenths at 120 bpm after 0.5 s";
    // The display tick's walk ends: no more reports.
    f.control->stopStatusUpdates();
    // The song is still playing here, so these 200 ms would add 20 reports if the interval were
    // still running.
    f.mci.advance(200);
    EXPECT_EQ(f.positions.size(), 50u);
}

// The empty event table leaves "Interval" out of the device log, yet the end of the song must
// still reach the sequencing.
TEST(PlaybackControl, ASongWithoutTimelinePlaysWithoutStatusUpdates) {
    Fixture f;
    f.control->startPlayback(f.events, f.rows);
    EXPECT_EQ(f.mci.commandLog(), (QStringList{"Open", "Play"}));
    f.playToEnd();
    EXPECT_TRUE(f.positions.empty());
    EXPECT_EQ(f.discNext, 1);
}

TEST(PlaybackControl, ANormalEndCleansUpAndHandsOverToTheSourcesSequencing) {
    for (const bool karaoke : {false, true}) {
        Fixture f;
        // The source button picks the hook called at the end: false leads to the disc sequencing,
        // true to the karaoke one.
        f.panel().cmdFixSource.setValue(karaoke);
        f.withTimeline();
        f.control->startPlayback(f.events, f.rows);
        // Drops the steps of the start, so the exact comparison below covers the end alone and
        // would also show a stray "background stop" or "background park".
        f.steps.clear();
        f.playToEnd();

        EXPECT_EQ(f.state.playState, PlayState::Wait) << "the sequencing goes on from Wait";
        EXPECT_EQ(f.discNext, karaoke ? 0 : 1);
        EXPECT_EQ(f.karaokeNext, karaoke ? 1 : 0);
        EXPECT_EQ(f.mci.updateInterval(), 0);
        EXPECT_EQ(f.mci.mode(), media::MediaDevice::Mode::NotOpen);
        EXPECT_EQ(f.steps, (std::vector<std::string>{"background end of play", "clear rows"}));
        EXPECT_EQ(f.window->deviceDone, 0);
        EXPECT_TRUE(f.panel().isHidden()) << "the sequencing decides about the panel";
    }
}

// Clicks on the video and on the form take different handlers but must have the same result, so
// both run through the same checks.
TEST(PlaybackControl, AClickOnTheScreenStopsWithoutNextSongAndBringsThePanelBack) {
    for (const bool onVideo : {false, true}) {
        Fixture f;
        f.withTimeline();
        f.control->startPlayback(f.events, f.rows);
        f.mci.advance(300);
        onVideo ? f.control->wMP_Click() : f.window->Form_Click();
        EXPECT_EQ(f.state.playState, PlayState::Stop);
        EXPECT_FALSE(f.panel().isHidden());
        EXPECT_EQ(f.mci.mode(), media::MediaDevice::Mode::NotOpen);
        EXPECT_EQ(f.steps.back(), "background stop") << "after the device's Stop and Close";

        // The device's Done for the stopped play arrives afterwards and starts nothing.
        QCoreApplication::sendPostedEvents();
        // Longer than the whole song: a play that had survived the click would reach its end here
        // and call the sequencing.
        f.mci.advance(3000);
        EXPECT_EQ(f.state.playState, PlayState::Stop);
        EXPECT_EQ(f.discNext, 0);
        // The late Done still clears the lyric rows, although it starts no next song.
        EXPECT_EQ(f.steps.back(), "clear rows");
    }
}

TEST(PlaybackControl, AnAbnormalEndOrADoneOutsidePlayStopsWithoutSequencing) {
    Fixture f;
    f.control->startPlayback(f.events, f.rows);
    f.control->MCI_Done(media::MediaDevice::kNotifyFailure);
    EXPECT_EQ(f.state.playState, PlayState::Stop);
    // Put back by hand, since the failure above already left Stop and the next check would
    // otherwise pass without MCI_Done doing anything. This time the code reports success, but the
    // state is not Play.
    f.state.playState = PlayState::Wait;
    f.control->MCI_Done(media::MediaDevice::kNotifySuccessful);
    EXPECT_EQ(f.state.playState, PlayState::Stop);
    EXPECT_EQ(f.discNext, 0);
}

TEST(PlaybackControl, WithoutASequencingTheSequenceEndsAndThePanelComesBack) {
    Fixture f;
    // An empty hook stands for no sequencing: the control must not stay in Wait, where nothing
    // would go on from.
    f.control->setDiscSequencing({});
    f.control->startPlayback(f.events, f.rows);
    f.playToEnd();
    EXPECT_EQ(f.state.playState, PlayState::Stop);
    EXPECT_FALSE(f.panel().isHidden());
    EXPECT_EQ(f.steps.back(), "background park");
}

TEST(PlaybackControl, AnUnplayableFileLeavesTheScreenUntilTheUserStops) {
    Fixture f;
    // This file is never written, so the device cannot open it; advancing afterwards lets the
    // failure notice arrive.
    f.state.mediaFilePath = (f.home.path() / "missing.mid").string();
    f.control->startPlayback(f.events, f.rows);
    f.mci.advance(100);
    EXPECT_EQ(f.state.playState, PlayState::Stop) << "Done 8 ends the play without sequencing";
    EXPECT_EQ(f.discNext, 0);
    f.window->Form_KeyDown(27);
    EXPECT_FALSE(f.panel().isHidden());
}

}  // namespace
}  // namespace melodrix::playback
