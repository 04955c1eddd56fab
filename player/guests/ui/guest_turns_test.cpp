// Guests' songs between the songs of a sequence, on the real disc panel and playback control
// over the simulated media device: the guest goes first, the play list's next song waits.
#include "player/guests/ui/guest_turns.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/grid/song_grid.h"
#include "platform/media/simulated_media_device.h"
#include "player/disc/song_grid_row.h"
#include "player/disc/ui/disc_panel.h"
#include "player/guests/ui/guests_host.h"
#include "player/guests/ui/next_singer_card.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/playback_control.h"
#include "player/sources/play_switches.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "tests/support/window_test_support.h"

namespace melodrix::guests {
namespace {

namespace fs = std::filesystem;
using window::PlayState;

// One whole program for a single test run: window, disc panel, playback and guests' host over a
// temporary home folder. Playback and the turns keep references to other members, so the order of
// declaration matters when it is taken down.
struct Party {
    TestFolder home;
    window::SharedState state;
    std::unique_ptr<window::MainWindow> window;
    media::SimulatedMediaDevice mci;
    std::unique_ptr<playback::PlaybackControl> playback;
    disc::DiscPanel* disc = nullptr;
    std::unique_ptr<GuestsHost> host;
    GuestTurns* turns = nullptr;

    Party() {
        testApplication();
        state.userDataFolder = test_support::makeUserDataFolder(home);
        // The slash at the end is needed: the next line joins the image's name to this text
        // directly.
        state.currentFolder = (test_support::templatesFolder() / "demo" / "disc").string() + "/";
        state.discImagePath = state.currentFolder + disc::kDiscImageFileName;
        window = std::make_unique<window::MainWindow>(state, test_support::templatesFolder());
        disc = new disc::DiscPanel(*window, state);
        new sources::PlaySwitches(window->panel(), state, window.get());
        auto* screen =
            new playback::KaraokeScreen(*window, state, [this] { disc->saveSettings(); });
        playback = std::make_unique<playback::PlaybackControl>(*window, state, mci, *screen);
        disc->setPlayback(playback.get());
        disc->tell = [](const QString&) {};
        window->Form_Load();
        window->Form_Activate();

        host = std::make_unique<GuestsHost>(state.userDataFolder, [this] {
            // The current folder is left empty, so the songs come from the disc index and the
            // play-list folders alone.
            return GuestSongSources{state.userDataFolder, {}};
        });
        // Port 0 lets the system pick a free one. start() gives back an empty address when the
        // server cannot listen.
        EXPECT_FALSE(host->start(0, "127.0.0.1").isEmpty());
        // The songs are gathered on another thread and handed over by a queued call, so the event
        // loop has to run here. The wait is at most 300 times 10 ms, about three seconds; the
        // places arrive in the same call as the catalogue.
        for (int i = 0; i < 300 && host->book().catalog()->size() == 0; ++i) QTest::qWait(10);
        // The window becomes the parent and deletes this object, so there is no delete in the
        // destructor.
        turns = new GuestTurns(
            *host, *window,
            [this](const GuestSongPlace& place) {
                // A place that is a karaoke file is refused here, since these tests play disc
                // songs only.
                return place.disc && disc->playSongNumber(place.discNumber);
            },
            [this] { playback->endSequence(); });
        // This is where playback asks whether a guest goes first; true holds back the sequence's
        // own next song.
        playback->takeTurn = [this] { return turns->take(); };
        QObject::connect(&mci, &media::MediaDevice::done, turns, [this] { turns->songEnded(); });
    }
    ~Party() {
        host->stop();
        // Playback goes first, while the window, the device and the turns it calls are still
        // there.
        playback.reset();
    }

    window::SettingsPanel& p() { return window->panel(); }
    grid::SongGrid& grid() { return *p().Grid; }
    int number(int row) { return disc::songRecordFromRow(disc->gridRow(row)).number; }
    // A count that has not moved tells that no further song was opened on the device.
    int opens() const { return static_cast<int>(mci.commandLog().count(QStringLiteral("Open"))); }
    void queue(const std::string& singer, int row) {
        host->book().change([&](GuestQueue& q) {
            // The id must be built as gatherGuestSongs builds it, "d" and the catalogue number, or
            // the host finds no place for the song. The title is made up and serves only the
            // card's text.
            return q.add(
                {singer, "d" + std::to_string(number(row)), "song " + std::to_string(row)});
        });
    }
    std::size_t waiting() {
        return host->book().read([](const GuestQueue& q) { return q.waiting().size(); });
    }
    void playRow(int row) {
        grid().setRow(row);
        emit grid().DblClick();
        // A failed ASSERT leaves this helper only; the test that called it goes on.
        ASSERT_EQ(playback->playState(), PlayState::Play);
    }
    // Plays the current song to its end.
    void finishSong() {
        // Stopping at a new Open matters with auto play: the device is then playing the next song,
        // and the loop would otherwise run on through that one too. The limit of 600 steps keeps a
        // song that does not end from hanging the test.
        const int before = opens();
        for (int i = 0;
             i < 600 && opens() == before && mci.mode() == media::MediaDevice::Mode::Playing; ++i) {
            mci.advance(1000);
        }
    }
};

TEST(GuestTurns, AWaitingGuestGoesBeforeTheSequencesNextSong) {
    struct Case {
        const char* name;
        bool autoPlay;
        bool guest;             // a guest waits when the first song ends
        Qt::Key key;            // on the card: Enter starts, Esc ends the sequence
        std::vector<int> rows;  // the grid rows played, in order
        PlayState end;
    };
    // With auto play the sequence goes on from the guest's row: after 5 and the guest's 2 comes 3,
    // not 6. Without auto play the guest's song is the last one. Esc leaves only the first song
    // played.
    const std::vector<Case> cases = {
        {"auto play, nobody waits", true, false, Qt::Key_unknown, {5, 6, 7}, PlayState::Play},
        {"auto play, a guest waits", true, true, Qt::Key_Return, {5, 2, 3}, PlayState::Play},
        {"auto play, Esc on the card", true, true, Qt::Key_Escape, {5}, PlayState::Stop},
        {"no auto play, a guest waits", false, true, Qt::Key_Return, {5, 2}, PlayState::Stop},
    };
    for (const auto& c : cases) {
        // A new program for each case, so no queue, switch or grid row carries over.
        Party party;
        if (c.autoPlay) QTest::mouseClick(party.p().chAutoPlay.widget(), Qt::LeftButton);
        ASSERT_EQ(party.p().chAutoPlay.value(), c.autoPlay) << c.name;
        // The tags in the name must come back unchanged in the card's text below.
        if (c.guest) party.queue("<b>Аня</b>", 2);
        party.playRow(5);
        std::vector<int> rows{party.grid().row()};
        const auto playing = [&] {
            // The grid's row stands for the song being played; a stopped or waiting player adds
            // nothing to the list.
            if (party.playback->playState() == PlayState::Play) rows.push_back(party.grid().row());
        };
        // Taken after the first song has opened, so an equal count below means that nothing
        // started under the card.
        const int opens = party.opens();
        party.finishSong();
        if (c.guest) {
            // The card waits; the play list's next song does not start under it.
            ASSERT_NE(party.turns->card(), nullptr) << c.name;
            EXPECT_EQ(party.opens(), opens) << c.name;
            EXPECT_EQ(party.playback->playState(), PlayState::Wait) << c.name;
            EXPECT_EQ(party.turns->card()->text(), QStringLiteral("Следующий: <b>Аня</b> — song 2"))
                << c.name;
            QTest::keyClick(party.turns->card(), c.key);
            // Gives the event loop a turn, so that the answered card can be deleted.
            QTest::qWait(10);
            // Enter takes the guest off the queue; Esc leaves the guest waiting.
            EXPECT_EQ(party.waiting(), c.key == Qt::Key_Return ? 0u : 1u) << c.name;
        }
        playing();
        // The queue is empty again: the sequence goes on as without guests.
        if (party.playback->playState() == PlayState::Play) {
            // The second song ends here. In the first case this moves from row 6 to 7, with a
            // guest and auto play from 2 to 3, and without auto play the player stops and the list
            // stays at 5, 2.
            party.finishSong();
            playing();
        }
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(party.playback->playState(), c.end) << c.name;
        // The end of a sequence must bring the panel back, after Esc as well as after the last
        // song.
        if (c.end == PlayState::Stop) {
            EXPECT_FALSE(party.p().isHidden()) << c.name;
        }
        EXPECT_EQ(party.turns->card(), nullptr) << c.name;
    }
}

// A singers' screen on another monitor: the singers read the card there too; the host's card
// keeps the keys, and both go when it is answered.
TEST(GuestTurns, TheCardShowsOnTheSingersScreenToo) {
    // The second run puts the view inside the main window, where a second card would only repeat
    // the first.
    for (const bool ownWindow : {true, false}) {
        Party party;
        QWidget singersWindow;
        singersWindow.resize(640, 480);
        singersWindow.show();
        QWidget* view = ownWindow ? &singersWindow : &party.p();
        party.turns->singersView = [view] { return view; };
        party.queue("Ёлка", 2);
        party.playRow(5);
        party.finishSong();
        NextSingerCard* host = party.turns->card();
        ASSERT_NE(host, nullptr) << ownWindow;
        EXPECT_EQ(host->window(), party.window.get());
        const auto shown = singersWindow.findChildren<NextSingerCard*>();
        // One copy on the singers' own window; none when the view shares the main window.
        ASSERT_EQ(shown.size(), ownWindow ? 1 : 0);
        if (ownWindow) {
            EXPECT_EQ(shown.front()->text(), host->text());
            EXPECT_TRUE(shown.front()->isVisible());
            EXPECT_EQ(shown.front()->focusPolicy(), Qt::NoFocus);
        }

        // The key goes to the host's card; the copy has no part in the answer.
        QTest::keyClick(host, Qt::Key_Return);
        QTest::qWait(10);
        EXPECT_EQ(party.turns->card(), nullptr);
        EXPECT_EQ(party.playback->playState(), PlayState::Play) << "the guest's song";
        QTest::qWait(10);  // the closed cards are deleted
        // The copy closes on the destroyed signal of the host's card, so finding none shows that
        // both went together. In the second run there was none to begin with.
        EXPECT_TRUE(singersWindow.findChildren<NextSingerCard*>().isEmpty());
    }
}

}  // namespace
}  // namespace melodrix::guests
