/*
 * Drives the disc panel inside a real main window, with a simulated media device in place of a
 * player, and checks what the user sees, what was played and what was written to disk. A test
 * usually builds a Fixture, which prepares a fresh user data folder, wires window, panel,
 * switches, screen and playback over one shared state, and runs the window's load and activation.
 * The test then acts through controls or grid signals, moves the device's time on by hand so that
 * songs run and end, and reads back the grid, the settings file, the device's command log and the
 * collected messages. Some messages wait in the event queue, so events must be processed before
 * those are checked.
 */
#include "player/disc/ui/disc_panel.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "platform/grid/folder_lists.h"
#include "platform/grid/song_grid.h"
#include "platform/media/simulated_media_device.h"
#include "player/disc/lyric_text.h"
#include "player/disc/song_index.h"
#include "player/files/file_search.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/playback_control.h"
#include "player/settings/cp1251.h"
#include "player/settings/record_file.h"
#include "player/sources/play_switches.h"
#include "player/window/main_window.h"
#include "player/window/save_failure.h"
#include "player/window/settings_panel.h"
#include "tests/support/window_test_support.h"
#include "tests/support/write_fault.h"

namespace melodrix::disc {
namespace {

namespace fs = std::filesystem;
using window::PlayState;

// Stamps that differ on every add, as they do a millisecond apart.
class CountingClock : public EntryClock {
public:
    // The date never changes, so two stamps can differ only through the counter below.
    std::string shortDate() const override { return "01.02.2024"; }
    // Counts up before returning: the first call gives 1001, the next 1002, so no two entries
    // added in one test share a value.
    std::int32_t msSinceBoot() const override { return ++m_ms; }

private:
    // Mutable because the interface's method is const, yet each call has to move the counter on.
    mutable std::int32_t m_ms = 1000;
};

// The folder comes without a trailing separator; callers that store it as a disc folder pass it
// through withSeparator first.
fs::path demoDisc() { return test_support::templatesFolder() / "demo" / "disc"; }

// The disc folder is joined to file names by plain string concatenation, so the separator has to
// be part of the stored text.
std::string withSeparator(const fs::path& folder) { return folder.string() + "/"; }

// An index of `songs` whose header names `folder` as the disc folder.
void writeIndex(const fs::path& path, const std::vector<SongRecord>& songs,
                const std::string& folder) {
    // The header takes up one whole song record, so song n starts at n times the record size.
    // Bytes that are not set below stay zero.
    std::vector<std::uint8_t> bytes(kSongRecordSize, 0);
    // The stored count includes the header record: an index of 40 songs carries 41 here.
    settings::writeInt32(bytes, 0, static_cast<std::int32_t>(songs.size() + 1));
    // The folder text follows the four-byte count directly, in a field of fixed width.
    settings::writeText(bytes, 4, kDiscFolderWidth, folder);
    for (const SongRecord& song : songs) {
        const auto record = song.toBytes();
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    settings::writeFileAtomically(path, bytes);
}

// Grid cells hold Unicode while the song records hold cp1251 bytes; converting the cell lets a
// test compare it with a parsed record's title.
std::string toCp1251Text(const QString& text) { return settings::utf8ToCp1251(text.toStdString()); }

// Reads in binary mode so that CR LF pairs and cp1251 bytes reach the comparison unchanged on
// every platform.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The main window over a fresh user data folder whose index is the demo disc's (or `songs` on
// the demo disc's image), with the disc panel and the playback control on a simulated device.
struct Fixture {
    // Members are destroyed in reverse order of declaration, so the folder outlives the state, the
    // state outlives the window, and the device outlives the playback control that refers to it.
    // Keep this order when adding members.
    TestFolder home;
    window::SharedState state;
    std::unique_ptr<window::MainWindow> window;
    media::SimulatedMediaDevice mci;
    std::unique_ptr<playback::PlaybackControl> playback;
    // Plain pointers: the fixture creates these three objects but does not delete them itself.
    DiscPanel* disc = nullptr;
    sources::PlaySwitches* switches = nullptr;
    playback::KaraokeScreen* screen = nullptr;
    // Messages and questions land in these two lists instead of opening boxes that would block the
    // test; `answer` is the reply every question gets, true meaning yes.
    QStringList told;
    QStringList asked;
    bool answer = true;

    // `prepare` changes the user data folder or the disc before the window loads.
    explicit Fixture(const std::vector<SongRecord>* songs = nullptr,
                     const std::function<void(Fixture&)>& prepare = {}) {
        // Must come first: Qt widgets can only be created once the application object exists.
        testApplication();
        state.userDataFolder = test_support::makeUserDataFolder(home);
        // Runs after userDataFolder is set, because userFile builds its path from it. Without
        // `songs` the index is left as makeUserDataFolder made it.
        if (songs) writeIndex(userFile(kSongIndexFileName), *songs, withSeparator(demoDisc()));
        state.currentFolder = withSeparator(demoDisc());
        state.discImagePath = state.currentFolder + kDiscImageFileName;
        // Called once the paths are set and before the window exists, so it can replace the index,
        // the play lists or even the disc paths, and the load will meet them as if the user had
        // left them so.
        if (prepare) prepare(*this);
        window = std::make_unique<window::MainWindow>(state, test_support::templatesFolder());
        // Created before Form_Load, because its constructor adds the play-list names to the
        // window's load; a later panel would miss that load.
        disc = new DiscPanel(*window, state);
        switches = new sources::PlaySwitches(window->panel(), state, window.get());
        // The screen saves the settings through the panel, so the grid's current row is stored
        // along with the record.
        screen = new playback::KaraokeScreen(*window, state, [this] { disc->saveSettings(); });
        playback = std::make_unique<playback::PlaybackControl>(*window, state, mci, *screen);
        disc->setPlayback(playback.get());
        disc->setEntryClock(std::make_unique<CountingClock>());
        // Both hooks are replaced before the load, so a message caused by a damaged file at
        // start-up is collected as well.
        disc->tell = [this](const QString& text) { told << text; };
        disc->ask = [this](const QString& title, const QString& question) {
            asked << title + " / " + question;
            return answer;
        };
        // Load comes before activation. A problem with the index is told only after both, which is
        // why tests on damaged files process events before they look at `told`.
        window->Form_Load();
        window->Form_Activate();
    }
    // Left to the member order, `told` and `asked` would be destroyed before the playback control.
    // Resetting it here ends it while every member, and the panel whose hooks write to those
    // lists, is still there.
    ~Fixture() { playback.reset(); }

    fs::path userFile(const char* name) const { return fs::path(state.userDataFolder) / name; }
    window::SettingsPanel& p() { return window->panel(); }
    grid::SongGrid& grid() { return *p().Grid; }
    QString title(int row) { return grid().textMatrix(row, kTitleColumn); }
    // The user moves the selection (the grid raises LeaveCell and SelChange).
    void select(int row) { grid().setRow(row); }
    // Chooses by exact name, letter case included, since \"beta\" and \"Beta\" may both be
    // present. Making an item current that is current already raises no change signal; use
    // clickItem to choose the same list again.
    void chooseList(const QString& name) {
        const auto items = p().lstPlayList->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        p().lstPlayList->setCurrentItem(items.first());
    }
    // Sends a real mouse click to the item, which also works on the item already chosen. The item
    // is scrolled into view first, because its rectangle must lie inside the viewport for the
    // click to hit it.
    void clickItem(QListWidget* list, const QString& name) {
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.first()).center());
    }
    QStringList listNames(const QListWidget* list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        return names;
    }
    // Asks the settings file for the row kept for a list position (0 is the all-songs entry), so
    // it shows what was stored and not merely what is selected.
    int remembered(int position) { return state.settingsFile().rememberedRow(position); }
    // The grid gives the colour of its current cell only, so the selection is moved to the wanted
    // cell and back. Signals are blocked meanwhile; otherwise the moves would raise LeaveCell and
    // SelChange, and the panel would recolour rows and store a new remembered row.
    grid::BgrColor cellBack(int row, int col) {
        const QSignalBlocker quiet(&grid());
        const int keptRow = grid().row();
        const int keptCol = grid().col();
        grid().setRow(row);
        grid().setCol(col);
        const auto colour = grid().cellBackColor();
        grid().setCol(keptCol);
        grid().setRow(keptRow);
        return colour;
    }
    // A row counts as marked only when both of its first two cells have the mark colour, the same
    // two cells the panel colours.
    bool marked(int row) {
        return cellBack(row, 0) == static_cast<grid::BgrColor>(state.settings.gridMarkBackColor) &&
               cellBack(row, 1) == static_cast<grid::BgrColor>(state.settings.gridMarkBackColor);
    }
    // A real mouse click on the control's widget, in contrast to setValue, which sets the control
    // from code.
    void click(components::ControlHandle& box) { QTest::mouseClick(box.widget(), Qt::LeftButton); }
    // One \"Open\" is logged for each song started, so comparing this count before and after a
    // step tells whether a song began.
    int opens() const { return static_cast<int>(mci.commandLog().count(QStringLiteral("Open"))); }
    // Plays the current song to its end; the sequencing may start the next one meanwhile.
    void finishSong() {
        // Stops at whichever comes first: a new \"Open\", meaning that the next song has started,
        // or the device no longer playing. The limit of 600 steps keeps a song that never ends
        // from hanging the test.
        const int before = opens();
        for (int i = 0;
             i < 600 && opens() == before && mci.mode() == media::MediaDevice::Mode::Playing; ++i) {
            mci.advance(1000);
        }
    }
    // Builds the words afresh from the disc image and the grid row, independently of what the
    // panel holds. The row must exist and discImagePath must name the image the row belongs to.
    std::string expectedPanelText(int row) {
        return lyricPanelText(DiscImage(state.discImagePath), songRecordFromRow(disc->gridRow(row)),
                              state.table);
    }
};

TEST(DiscPanel, OpensOnTheDemoDiscWithTheRememberedRowHighlighted) {
    Fixture f;
    ASSERT_EQ(f.grid().rows(), 9) << "eight demo songs and the header row";
    EXPECT_EQ(f.p().lstPlayList->item(0)->text(), QString::fromUtf8(kAllSongsEntry));
    EXPECT_EQ(f.grid().row(), 1);
    EXPECT_EQ(f.remembered(0), 1) << "a missing entry falls back to row 1, which is stored";
    EXPECT_TRUE(f.marked(1));
    EXPECT_EQ(f.p().lbTxtLyric->text(), f.grid().textMatrix(1, kTitleLineColumn).trimmed());
    EXPECT_EQ(f.disc->lyricText(), f.expectedPanelText(1));
    // Without this, the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(f.disc->lyricText().empty());

    // The user moves on: the old row loses its mark, the new one is stored for the list.
    f.select(4);
    EXPECT_FALSE(f.marked(1));
    EXPECT_TRUE(f.marked(4));
    EXPECT_EQ(f.remembered(0), 4);
    EXPECT_EQ(f.title(4), QStringLiteral("Калинка"));
    EXPECT_EQ(f.disc->lyricText(), f.expectedPanelText(4));
    // While busy nothing is written.
    f.state.busy = true;
    // The selection does move to row 5; only the saving is held back, so the stored row stays 4.
    f.select(5);
    f.state.busy = false;
    EXPECT_EQ(f.remembered(0), 4);
}

// The keyboard alone: the window opens on the grid; the arrows choose, Enter plays, Esc stops
// and the grid answers the arrows again; Enter in the search box searches; Tab never types
// into the words.
TEST(DiscPanel, TheKeyboardAloneChoosesPlaysStopsAndSearches) {
    Fixture f;
    // Keys are sent to whichever widget has the focus, and focusWidget gives one only while a
    // window of the application is active.
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    // The focus is looked up at each key press, so every key goes where the previous one left the
    // focus.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    ASSERT_EQ(QApplication::focusWidget(), &f.grid());
    press(Qt::Key_Down);
    EXPECT_EQ(f.grid().row(), 2);
    press(Qt::Key_Return);
    EXPECT_EQ(f.playback->playState(), PlayState::Play);
    EXPECT_TRUE(f.p().isHidden());
    EXPECT_EQ(f.opens(), 1);
    // Lets the song run a little, so that Esc arrives in the middle of it and not at its start.
    f.mci.advance(2000);
    press(Qt::Key_Escape);
    QCoreApplication::processEvents();  // the stopped song's Done
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    ASSERT_FALSE(f.p().isHidden());
    EXPECT_EQ(QApplication::focusWidget(), &f.grid());
    press(Qt::Key_Down);
    EXPECT_EQ(f.grid().row(), 3);

    // A song started from the Play button comes back to the grid too.
    f.p().cmdPlay.widget()->setFocus();
    // Space presses the focused button, so this starts the second song without using the grid.
    press(Qt::Key_Space);
    EXPECT_EQ(f.playback->playState(), PlayState::Play);
    f.finishSong();
    EXPECT_EQ(QApplication::focusWidget(), &f.grid());

    f.p().txtFind->setFocus();
    f.p().txtFind->setText(QStringLiteral("калинка"));
    press(Qt::Key_Return);
    EXPECT_EQ(f.grid().row(), 4);
    EXPECT_FALSE(f.p().cmdFind.value());
    // The two opens are the song started with Enter and the one started from the Play button.
    EXPECT_EQ(f.opens(), 2) << "the search played nothing";

    const QString words = f.p().txbLyric->toPlainText();
    ASSERT_FALSE(words.isEmpty());
    f.p().txbLyric->setFocus();
    // Tab has to move the focus on to the save button; if the text box took it as a character, the
    // words compared below would change.
    press(Qt::Key_Tab);
    EXPECT_EQ(f.p().txbLyric->toPlainText(), words);
    EXPECT_EQ(QApplication::focusWidget(), f.p().cmdSaveLyric.widget());
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), f.p().txbLyric);
}

// Tab walks the panel in reading order: the top row, the columns from left to right, the
// bottom row; Shift+Tab walks back.
TEST(DiscPanel, TabWalksThePanelInReadingOrder) {
    Fixture f;
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    window::SettingsPanel& p = f.p();
    QWidget* const start = p.cmdLeft[0].widget();
    start->setFocus();
    // The start control is put in by hand, because the loop records only where each Tab leads and
    // stops when it is back at the start.
    std::vector<QWidget*> walk{start};
    // The limit of 200 ends the loop should the focus never return to the start control.
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == start) break;
        walk.push_back(QApplication::focusWidget());
    }
    const std::vector<QWidget*> expected = {p.cmdLeft[0].widget(),
                                            p.cmdLeft[1].widget(),
                                            p.cmdRight[0].widget(),
                                            p.cmdRight[1].widget(),
                                            p.cmdFixSource.widget(),
                                            p.lstPlayList,
                                            p.txtFind,
                                            p.chkFind.widget(),
                                            p.cmdFind.widget(),
                                            &f.grid(),
                                            p.cmdPlay.widget(),
                                            p.chAutoPlay.widget(),
                                            p.txbLyric,
                                            p.cmdSaveLyric.widget(),
                                            p.cmdAbout.widget(),
                                            p.cmdControl.widget()};
    std::vector<QWidget*> reached;
    for (QWidget* w : walk) {
        // The walk may also pass through widgets that are not in `expected`; they are dropped
        // here, so the comparison checks the order of the listed controls and that none is missing
        // or visited twice.
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) reached.push_back(w);
    }
    EXPECT_EQ(reached, expected);
    // Searches from the end of the walk for the last widget that lies inside the panel, since the
    // walk may go on to widgets elsewhere in the window.
    const auto lastOnPanel =
        std::find_if(walk.rbegin(), walk.rend(), [&p](QWidget* w) { return p.isAncestorOf(w); });
    ASSERT_NE(lastOnPanel, walk.rend());
    EXPECT_EQ(*lastOnPanel, p.cmdControl.widget()) << "the bottom row comes last";
    EXPECT_FALSE(p.chCiklPlay.enabled()) << "passed over while Auto Play is off";

    // The focus is on the start control again, so the first Shift+Tab must lead to the last widget
    // of the walk and the final one back to the start.
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), *it);
    }
}

TEST(DiscPanel, LyricBoxShowsCrLfAsOneLineBreak) {
    // Only the CR LF pairs become breaks. The single LF between \"b\" and \"c\" is dropped, so
    // three breaks come out of four LF characters.
    EXPECT_EQ(lyricBoxText("a\r\nb\r\n\nc\r\n"), QStringLiteral("a\nb\nc\n"));
    // The bytes CA and E0 are the cp1251 codes of the two Cyrillic letters expected.
    EXPECT_EQ(lyricBoxText("\xCA\xE0\r\n"), QStringLiteral("Ка\n"));
    EXPECT_EQ(searchKey(QStringLiteral("  калинка Row ")), QStringLiteral("КАЛИНКА ROW"));
}

// Starts at row 6 of 8 and lets songs run out. Without endless play the sequence is 6, 7, 8 and
// then a stop; with it, 6, 7, 8, 1, 2, the header row 0 being skipped at the wrap.
TEST(DiscPanel, AutoPlayRunsDownTheGridAndEndlessPlayWrapsToRowOne) {
    for (const bool endless : {false, true}) {
        Fixture f;
        f.click(f.p().chAutoPlay);
        ASSERT_TRUE(f.p().chAutoPlay.value());
        EXPECT_TRUE(f.p().chAutoPlayKar.value()) << "the twin switch follows";
        if (endless) f.click(f.p().chCiklPlay);
        EXPECT_EQ(f.p().chCiklPlayKar.value(), endless);

        int clipSteps = 0;
        // Counts the calls made between one song and the next; the first song, started by the
        // user, must not add to it.
        f.playback->nextClipStep = [&] { ++clipSteps; };
        f.select(6);
        emit f.grid().DblClick();
        EXPECT_EQ(f.playback->playState(), PlayState::Play);
        EXPECT_TRUE(f.p().isHidden());
        // The device does not play from the disc image: the song is written to this file in the
        // user data folder first.
        EXPECT_EQ(f.mci.fileName().toStdString(), f.state.userDataFolder + "midiFile.mid");
        std::vector<int> played{f.grid().row()};
        // At most four songs are finished, which is enough to pass the wrap. The loop ends early
        // when nothing plays any more, as it must without endless play.
        for (int i = 0; i < 4 && f.playback->playState() == PlayState::Play; ++i) {
            f.finishSong();
            if (f.playback->playState() == PlayState::Play) played.push_back(f.grid().row());
        }
        if (endless) {
            EXPECT_EQ(played, (std::vector<int>{6, 7, 8, 1, 2}));
            EXPECT_EQ(clipSteps, 4) << "the clip step before every next song";
            EXPECT_TRUE(f.marked(2));
            EXPECT_FALSE(f.marked(1));
            EXPECT_EQ(f.remembered(0), 2);
            EXPECT_EQ(f.state.settings.lastDiscRow, 2);
            EXPECT_EQ(f.disc->lyricText(), f.expectedPanelText(2));
            EXPECT_TRUE(f.p().isHidden());
        } else {
            EXPECT_EQ(played, (std::vector<int>{6, 7, 8}));
            // Rows 7 and 8 were each started by the sequence; the end after row 8 makes no clip
            // step.
            EXPECT_EQ(clipSteps, 2);
            EXPECT_EQ(f.playback->playState(), PlayState::Stop);
            EXPECT_FALSE(f.p().isHidden()) << "the panel is back after the last row";
            EXPECT_EQ(f.grid().row(), 8);
            EXPECT_EQ(f.remembered(0), 8);
        }
    }
}

// With Auto Play off, a song's end must return to the panel without moving the selection or
// opening another song.
TEST(DiscPanel, WithoutAutoPlayThePanelComesBackAndTheRowStays) {
    Fixture f;
    f.select(3);
    f.p().cmdPlay.setValue(true);
    ASSERT_EQ(f.playback->playState(), PlayState::Play);
    // The device's time moves only when advanced, so the display tick has something to walk
    // through only after this call.
    f.mci.advance(4000);
    EXPECT_GT(f.screen->tick().currentEvent(), 2) << "the display tick walks the song's timeline";
    f.finishSong();
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_FALSE(f.p().isHidden());
    EXPECT_EQ(f.grid().row(), 3);
    EXPECT_EQ(f.opens(), 1);
}

TEST(DiscPanel, AClickMidSongStopsTheSequence) {
    Fixture f;
    f.click(f.p().chAutoPlay);
    emit f.grid().DblClick();
    f.mci.advance(2000);
    f.window->Form_Click();
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_FALSE(f.p().isHidden());
    // Far more time than was left to the click: a next song that had merely been delayed would
    // show up as a second \"Open\".
    f.mci.advance(60000);
    EXPECT_EQ(f.opens(), 1) << "no next song";
    EXPECT_EQ(f.grid().row(), 1);
}

// Each play switch exists twice, once for the disc source and once for karaoke files, and a change
// on one side is copied to the other. Endless play can be used only while Auto Play is on.
TEST(DiscPanel, SwitchesStayTwinsAndTheLabelTogglesAutoPlay) {
    Fixture f;
    EXPECT_FALSE(f.p().chCiklPlay.enabled());
    f.switches->lbChAutoPlay_Click();
    EXPECT_TRUE(f.p().chAutoPlay.value());
    EXPECT_TRUE(f.p().chAutoPlayKar.value());
    EXPECT_TRUE(f.p().chCiklPlay.enabled());
    EXPECT_TRUE(f.p().chCiklPlayKar.enabled());
    f.click(f.p().chCiklPlay);
    EXPECT_TRUE(f.p().chCiklPlayKar.value());
    f.switches->lbChAutoPlay_Click();
    EXPECT_FALSE(f.p().chAutoPlayKar.value());
    EXPECT_FALSE(f.p().chCiklPlayKar.enabled());
    EXPECT_TRUE(f.p().chCiklPlay.value()) << "disabling keeps the value";
    // While the other side's handling runs, the flag keeps this side out.
    f.state.switchUpdate = 1;
    // The clicked box itself still changes, but with the flag set the change is not copied. That
    // same flag keeps two boxes from answering each other without end.
    f.click(f.p().chAutoPlay);
    f.state.switchUpdate = 0;
    EXPECT_TRUE(f.p().chAutoPlay.value());
    EXPECT_FALSE(f.p().chAutoPlayKar.value());
}

TEST(DiscPanel, PlayWithoutARowOrWithADamagedRecord) {
    Fixture f;
    // Leaves only the header row, so there is no song that could be played.
    f.grid().setRows(1);
    f.p().cmdPlay.setValue(true);
    EXPECT_EQ(f.told, QStringList{QStringLiteral("Строка не указана")});
    EXPECT_TRUE(f.mci.commandLog().isEmpty());

    // A record whose positions point far into the image. It must be refused before anything
    // reaches the device, with the panel and the busy flag as they were.
    SongRecord broken;
    broken.title = "Broken";
    broken.midiStart = 900000000;
    broken.midiLength = 5000;
    broken.lyricStart = 1;
    broken.lyricLength = 10;
    PlayListFile(f.userFile(kPlayListFileName)).append(broken, "Bad", "stamp");
    // The entry was written straight to the file, behind the panel's back, so the names have to be
    // read again before the new list can be chosen.
    f.disc->loadPlayListNames();
    f.chooseList(QStringLiteral("Bad"));
    ASSERT_EQ(f.grid().rows(), 2);
    // Choosing the list may have told something of its own; from here on only the play attempt
    // counts.
    f.told.clear();
    emit f.grid().DblClick();
    ASSERT_EQ(f.told.size(), 1);
    EXPECT_TRUE(f.told.first().contains(QStringLiteral("повреждена")));
    EXPECT_TRUE(f.mci.commandLog().isEmpty()) << "nothing plays";
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    // The flag must be released after a failed start too, since the panel saves no settings while
    // it is set.
    EXPECT_FALSE(f.state.busy);
    EXPECT_FALSE(f.p().isHidden());
}

// A search starts on the row below the selected one, goes on to the last row, continues at row 1
// and tests the start row last. From row 5 of 8, the match in row 4 is found after rows 6, 7, 8,
// 1, 2 and 3.
TEST(DiscPanel, TitleSearchWrapsMissesAndTestsTheStartRowLast) {
    Fixture f;
    struct Case {
        int start;
        const char* pattern;
        int expectedRow;
        bool found;
    };
    const Case cases[] = {
        {5, "калинка", 4, true},      // after the wrap, lower case finds upper
        {1, "  ROW, row ", 5, true},  // blanks trimmed, Latin case ignored
        {4, "КАЛИНКА", 4, true},      // only in the start row: it is selected again
        {3, "Название", 3, false},    // the hidden header row is never tested
        {6, "no such song", 6, false},
    };
    for (const Case& c : cases) {
        f.select(c.start);
        f.told.clear();
        f.p().txtFind->setText(QString::fromUtf8(c.pattern));
        // Setting the button runs the whole search before the call returns, so the results can be
        // checked on the next line.
        f.p().cmdFind.setValue(true);
        EXPECT_EQ(f.grid().row(), c.expectedRow) << c.pattern;
        EXPECT_EQ(f.told.isEmpty(), c.found) << c.pattern;
        if (!c.found) {
            EXPECT_EQ(f.told.first(), QStringLiteral("Песня не найдена"));
        }
        EXPECT_FALSE(f.state.busy);
        EXPECT_FALSE(f.p().cmdFind.value());
        EXPECT_EQ(f.p().cmdFind.caption(), QStringLiteral("Find Lyric"));
        // A miss leaves the selection, its mark and the remembered row on the start row, which is
        // why both outcomes share this check.
        EXPECT_EQ(f.remembered(0), c.expectedRow);
        EXPECT_TRUE(f.marked(c.expectedRow));
        if (c.found) {
            EXPECT_EQ(f.state.settings.lastDiscRow, c.expectedRow);
        }
    }
    // A pattern of blanks searches nothing and releases the button.
    f.p().txtFind->setText(QStringLiteral("   "));
    f.p().cmdFind.setValue(true);
    EXPECT_FALSE(f.p().cmdFind.value());
    EXPECT_FALSE(f.state.busy);
}

TEST(DiscPanel, TextSearchWalksTheLyricsAndWraps) {
    Fixture f;
    // With this box checked, the search looks in the song words instead of the titles.
    f.p().chkFind.setValue(true);
    f.select(7);
    f.p().txtFind->setText(QStringLiteral("little star"));
    f.p().cmdFind.setValue(true);
    // From row 7 the walk tests 8 and then 1 to 6, so the match is the seventh row visited.
    EXPECT_EQ(f.grid().row(), 6);
    EXPECT_TRUE(f.told.isEmpty());
    EXPECT_EQ(f.disc->lyricText(), f.expectedPanelText(6));
    // The lyric box shows songs while the search is running; at the end it must hold the words of
    // the row found and not of the last progress update.
    EXPECT_EQ(f.p().txbLyric->toPlainText(), lyricBoxText(f.disc->lyricText()));
    EXPECT_TRUE(f.marked(6));
    EXPECT_FALSE(f.marked(7));
    EXPECT_EQ(f.remembered(0), 6);

    f.p().txtFind->setText(QStringLiteral("no such words"));
    f.p().cmdFind.setValue(true);
    EXPECT_EQ(f.told, QStringList{QStringLiteral("Песня не найдена")});
    EXPECT_EQ(f.grid().row(), 6) << "the walk ends on the start row again";
    EXPECT_EQ(f.disc->lyricText(), f.expectedPanelText(6));
    EXPECT_FALSE(f.state.busy);
}

TEST(DiscPanel, TheTextSearchBoxBringsTheWordsPanelToView) {
    Fixture f;
    // The right-hand buttons exclude each other: pressing this one releases the first, so the
    // words panel is hidden before the check box is clicked.
    f.p().cmdRight[1].setValue(true);  // "Edit Play List"
    ASSERT_FALSE(f.p().cmdRight[0].value());
    f.click(f.p().chkFind);
    EXPECT_TRUE(f.p().chkFind.value());
    EXPECT_TRUE(f.p().cmdRight[0].value());
    EXPECT_FALSE(f.p().frmR[0]->isHidden());
    f.click(f.p().chkFind);
    EXPECT_TRUE(f.p().cmdRight[0].value()) << "it stays down";
}

TEST(DiscPanel, ASearchIsAbortedWithinFiveRowsAndTheRowReachedIsStored) {
    // Forty songs on the demo image: the demo songs over and over.
    const auto demo = SongIndexFile(demoDisc() / kSongIndexFileName).load().songs;
    std::vector<SongRecord> songs;
    for (int i = 0; i < 40; ++i) {
        // Row n gets demo song (n - 1) % 8, so the words repeat every eight rows while the titles
        // set below stay unique. \"Twinkle\" in row 6 therefore returns in rows 14, 22, 30 and 38.
        songs.push_back(demo[static_cast<std::size_t>(i) % demo.size()]);
        songs.back().title = "Song " + std::to_string(i + 1);
    }
    for (const bool byText : {true, false}) {
        Fixture f(&songs);
        ASSERT_EQ(f.grid().rows(), 41);
        f.p().chkFind.setValue(byText);
        f.p().txtFind->setText(QStringLiteral("nowhere at all"));
        // The user releases the button as soon as the search lets events in.
        QTimer::singleShot(0, [&] { QTest::mouseClick(f.p().cmdFind.widget(), Qt::LeftButton); });
        f.p().cmdFind.setValue(true);
        // An aborted search is not a miss, so it must not say that the song was not found.
        EXPECT_TRUE(f.told.isEmpty());
        // The text search ends on the row it had reached at its first poll. The title search
        // leaves the selection on the start row when it is aborted.
        EXPECT_EQ(f.grid().row(), byText ? 1 + files::kSearchPollEvery : 1);
        EXPECT_EQ(f.remembered(0), f.grid().row());
        EXPECT_FALSE(f.state.busy);
        // The abort request must be cleared along with the search, or the next search below would
        // start with it already set.
        EXPECT_FALSE(f.state.searchAbort);
        EXPECT_EQ(f.p().cmdFind.caption(), QStringLiteral("Find Lyric"));

        // A match far down the list ends second from the top.
        f.p().txtFind->setText(byText ? QStringLiteral("little star") : QStringLiteral("song 14"));
        f.p().cmdFind.setValue(true);
        // Title \"Song 14\" stands in row 14. By words, the abort left the selection on an early
        // row, and a start row is tested last, so the next \"little star\" below row 6 is also in
        // row 14.
        EXPECT_EQ(f.grid().row(), 14);
        // Row 14 is found with row 13 at the top, which leaves one row of context above the match.
        EXPECT_EQ(f.grid().topRow(), f.grid().row() - 1);
    }
}

TEST(DiscPanel, ASongAskedForByNumberPlaysAsIfChosenOnTheGrid) {
    Fixture f;
    // The numbers are taken from the grid and not written out, so the test does not depend on how
    // the demo songs are numbered.
    const int sixth = songRecordFromRow(f.disc->gridRow(6)).number;
    const int third = songRecordFromRow(f.disc->gridRow(3)).number;
    f.select(3);
    // Makes a list that holds only the third song. That song then has row 1 in the list shown but
    // row 3 among all the songs.
    f.p().txtNewPL->setText(QStringLiteral("beta"));
    f.p().cmdAddLyric[1].setValue(true);
    f.chooseList(QStringLiteral("beta"));
    ASSERT_EQ(f.grid().rows(), 2);

    struct Case {
        const char* name;
        bool karaokeSource;
        int number;
        int row;  // 0: nothing plays
        int list;
    };
    // The order matters, since each case starts from the list the one before it left. The second
    // case switches to all songs, so the third finds the same song in row 3 instead of row 1.
    const Case cases[] = {
        {"in the list shown", false, third, 1, 1},
        {"not in the list: all the disc's songs", false, sixth, 6, 0},
        {"from the karaoke-file source", true, third, 3, 0},
        {"no such song", false, 999999, 0, 0},
    };
    for (const auto& c : cases) {
        // Ends the song of the previous case, so that its playing cannot pass for the one started
        // next.
        f.playback->stopSequence();
        f.state.busy = false;
        if (c.karaokeSource) f.p().cmdFixSource.setValue(true);
        const int opens = f.opens();
        EXPECT_EQ(f.disc->playSongNumber(c.number), c.row != 0) << c.name;
        // A call made from the karaoke-file source has to switch back to the disc source on its
        // own.
        EXPECT_FALSE(f.p().cmdFixSource.value()) << c.name;
        EXPECT_EQ(f.p().lstPlayList->currentRow(), c.list) << c.name;
        if (c.row == 0) {
            // A number that is not on the disc must leave the device untouched and the chosen list
            // as it was.
            EXPECT_EQ(f.opens(), opens) << c.name;
            continue;
        }
        EXPECT_EQ(f.opens(), opens + 1) << c.name;
        EXPECT_EQ(f.playback->playState(), PlayState::Play) << c.name;
        EXPECT_EQ(f.grid().row(), c.row) << c.name;
        EXPECT_TRUE(f.marked(c.row)) << c.name;
        EXPECT_EQ(songRecordFromRow(f.disc->gridRow(c.row)).number, c.number) << c.name;
        EXPECT_EQ(f.state.settings.lastDiscRow, c.row) << c.name;
        EXPECT_EQ(f.disc->lyricText(), f.expectedPanelText(c.row)) << c.name;
    }
}

TEST(DiscPanel, PlayListsAddRememberAndDelete) {
    Fixture f;
    const QString all = QString::fromUtf8(kAllSongsEntry);
    f.select(3);
    // The blanks around the name are trimmed: the list is filed as \"beta\".
    f.p().txtNewPL->setText(QStringLiteral(" beta "));
    f.p().cmdAddLyric[1].setValue(true);
    EXPECT_EQ(f.listNames(f.p().lstPlayList), (QStringList{all, "beta"}));
    EXPECT_EQ(f.p().lstPlayList->currentRow(), 0) << "the list shown is chosen again";
    EXPECT_EQ(f.grid().row(), 3) << "its remembered row";
    EXPECT_EQ(f.p().lstPLEdit->currentItem()->text(), QStringLiteral("beta"));

    // Names sort without regard to letter case; two names differing in case are two lists.
    for (const char* name : {"Alpha", "Beta", "alpha2"}) {
        f.p().txtNewPL->setText(QString::fromUtf8(name));
        f.p().cmdAddLyric[1].setValue(true);
    }
    // Sorting ignores case, so \"alpha2\" stands between \"Alpha\" and \"beta\". The names
    // \"beta\" and \"Beta\" sort as equals and here keep the order in which they were added.
    EXPECT_EQ(f.listNames(f.p().lstPlayList),
              (QStringList{all, "Alpha", "alpha2", "beta", "Beta"}));
    EXPECT_EQ(f.listNames(f.p().lstPLEdit), (QStringList{"Alpha", "alpha2", "beta", "Beta"}));

    // An empty name files the song under "No Set Play List".
    f.p().txtNewPL->clear();
    f.select(5);
    f.p().cmdAddLyric[1].setValue(true);
    EXPECT_TRUE(f.listNames(f.p().lstPlayList).contains(QString::fromUtf8(kDefaultListName)));

    // A second song added to the list shown does not show until the list is chosen again.
    f.chooseList(QStringLiteral("beta"));
    ASSERT_EQ(f.grid().rows(), 2);
    // Position 3 counts from the all-songs entry at 0: \"Alpha\" is 1, \"alpha2\" is 2 and
    // \"beta\" is 3. Remembered rows belong to positions, not to names.
    EXPECT_EQ(f.remembered(3), 1);
    // The edit list has no all-songs entry, so \"beta\" is row 2 here while it is position 3 in
    // the other list.
    f.p().lstPLEdit->setCurrentRow(2);
    EXPECT_EQ(f.p().txtNewPL->text(), QStringLiteral("beta"));
    // Adds the song selected in the grid, which is already the only entry of \"beta\". Duplicates
    // are accepted, so the list will hold the same song twice.
    f.p().cmdAddLyric[1].setValue(true);
    EXPECT_EQ(f.grid().rows(), 2);
    // A mouse click on the list already chosen chooses it again: the new entry shows.
    f.clickItem(f.p().lstPlayList, QStringLiteral("beta"));
    EXPECT_EQ(f.grid().rows(), 3);
    // So does one on the edit list's chosen name: it comes back into the name box.
    f.p().txtNewPL->setText(QStringLiteral("typed"));
    f.clickItem(f.p().lstPLEdit, QStringLiteral("beta"));
    EXPECT_EQ(f.p().txtNewPL->text(), QStringLiteral("beta"));
    // Moves away and back again, so that the list is read anew through a change of the choice.
    f.chooseList(QStringLiteral("Beta"));
    f.chooseList(QStringLiteral("beta"));
    ASSERT_EQ(f.grid().rows(), 3);
    EXPECT_EQ(f.title(1), f.title(2));

    // Each list position keeps its row; one out of range falls back to row 1, stored.
    f.select(2);
    f.chooseList(all);
    EXPECT_EQ(f.grid().row(), 5) << "the row selected last in the all-songs view";
    f.chooseList(QStringLiteral("beta"));
    EXPECT_EQ(f.grid().row(), 2);
    // Stores row 7 for position 3, although \"beta\" has only two entries. Choosing the list must
    // notice this, select row 1 and store that in place of the 7.
    f.state.settingsFile().saveUnconditionally(f.state.settings, 3, 7);
    f.chooseList(all);
    f.chooseList(QStringLiteral("beta"));
    EXPECT_EQ(f.grid().row(), 1);
    EXPECT_EQ(f.remembered(3), 1);

    // Delete: No keeps it, Yes frees the slot, and the next add takes that slot.
    const PlayListFile lists(f.userFile(kPlayListFileName));
    // Row 1 is selected, so the entry about to be deleted is the list's first; its slot in the
    // file is noted to see whether it is used again.
    const auto slot = lists.loadList("beta").front().slot;
    f.answer = false;
    f.p().cmdDelLyric[1].setValue(true);
    EXPECT_EQ(f.asked, QStringList{QStringLiteral("Удаление песни из плей-листа / Удалить?")});
    EXPECT_EQ(f.grid().rows(), 3);
    f.answer = true;
    f.p().cmdDelLyric[1].setValue(true);
    EXPECT_EQ(f.grid().rows(), 2) << "reloaded";
    f.chooseList(QStringLiteral("Alpha"));
    f.p().txtNewPL->setText(QStringLiteral("gamma"));
    f.p().cmdAddLyric[1].setValue(true);
    // The file is read again here. A freed slot is filled before the file grows, so the new entry
    // must stand exactly where the deleted one was.
    EXPECT_EQ(lists.loadList("gamma").front().slot, slot);

    f.chooseList(all);
    f.told.clear();
    // The all-songs view shows the disc's catalogue and not a play list, so a delete is refused
    // there with a message and without a question.
    f.p().cmdDelLyric[1].setValue(true);
    EXPECT_EQ(f.told, QStringList{QStringLiteral("Невозможно удалить из каталога")});
}

// A play list keeps the disc it was made for: with another disc in place, even one of the same
// size, it is not played (and takes no song of that disc) but says so; back on its own disc it
// plays; a list made before discs were kept plays as it always did.
TEST(DiscPanel, APlayListMadeForAnotherDiscSaysSoInsteadOfPlaying) {
    Fixture f;
    const QString party = QStringLiteral("Вечер");
    f.select(2);
    f.p().txtNewPL->setText(party);
    f.p().cmdAddLyric[1].setValue(true);
    // Written without any disc given, as a list from before discs were kept; the panel then has
    // nothing to compare with the current disc.
    PlayListFile(f.userFile(kPlayListFileName))
        .append(songRecordFromRow(f.disc->gridRow(3)), "Older", "older 1");
    f.disc->loadPlayListNames();
    // Kept to prove later that the refused add changed no byte of the file.
    const auto listFile = settings::readWholeFile(f.userFile(kPlayListFileName));

    // Disc B: an image of the same size with other bytes.
    const std::string discA = f.state.discImagePath;
    const fs::path discB = f.home.path() / "discB" / kDiscImageFileName;
    fs::create_directories(discB.parent_path());
    auto image = settings::readWholeFile(discA);
    // Every byte is replaced by a pattern while the length stays the same, so the two discs can be
    // told apart by their content but not by their size.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    settings::writeFileAtomically(discB, image);
    f.state.discImagePath = discB.string();

    f.chooseList(party);
    ASSERT_EQ(f.grid().rows(), 2);
    EXPECT_TRUE(f.p().txbLyric->toPlainText().isEmpty()) << "no words of another disc";
    f.told.clear();
    emit f.grid().DblClick();
    EXPECT_EQ(f.told, QStringList{QString::fromUtf8(kOtherDiscList)});
    EXPECT_TRUE(f.mci.commandLog().isEmpty()) << "nothing plays";
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_FALSE(f.state.busy);
    f.told.clear();
    f.p().txtNewPL->setText(party);
    f.p().cmdAddLyric[1].setValue(true);
    EXPECT_EQ(f.told, QStringList{QString::fromUtf8(kOtherDiscList)});
    EXPECT_EQ(settings::readWholeFile(f.userFile(kPlayListFileName)), listFile);

    // The older list is played with whatever disc is in place, as before.
    f.chooseList(QStringLiteral("Older"));
    f.told.clear();
    emit f.grid().DblClick();
    // Checks only that the other-disc message is absent. The image now holds pattern bytes, so
    // other messages about this song are allowed.
    EXPECT_FALSE(f.told.contains(QString::fromUtf8(kOtherDiscList)));

    // Back on its own disc, the list plays.
    const int before = f.opens();
    f.state.discImagePath = discA;
    f.chooseList(party);
    f.told.clear();
    emit f.grid().DblClick();
    EXPECT_TRUE(f.told.isEmpty()) << f.told.join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(f.opens(), before + 1);
}

// A play-list file with names that are not text (a random file, say) is said to be damaged
// once; those names are not shown, the file is kept as it is, and adds still work.
TEST(DiscPanel, APlayListFileWithNamesThatAreNotTextIsToldOnceAndAddsGoOn) {
    std::vector<std::uint8_t> damaged;
    Fixture f(nullptr, [&](Fixture& fx) {
        std::vector<std::uint8_t> bytes(kPlayListRecordSize * 6);
        // A fixed seed gives the same noise, and so the same broken names, on every run.
        std::mt19937 noise(24);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(noise());
        // Makes the file's leading number small and leaves the rest as noise.
        settings::writeInt32(bytes, 0, 5);
        settings::writeFileAtomically(fx.userFile(kPlayListFileName), bytes);
        // A copy of the exact bytes, to show after the load that reading a damaged file does not
        // rewrite it.
        damaged = bytes;
    });
    QCoreApplication::processEvents();
    ASSERT_EQ(f.told.size(), 1);
    EXPECT_TRUE(f.told[0].contains(QStringLiteral("повреждён")));
    EXPECT_TRUE(f.told[0].contains(QString::fromStdString(f.userFile(kPlayListFileName).string())));
    EXPECT_EQ(f.listNames(f.p().lstPlayList), QStringList{QString::fromUtf8(kAllSongsEntry)});
    EXPECT_EQ(settings::readWholeFile(f.userFile(kPlayListFileName)), damaged);

    f.select(2);
    f.p().txtNewPL->setText(QStringLiteral("New"));
    f.p().cmdAddLyric[1].setValue(true);
    QCoreApplication::processEvents();
    // The add reads the damaged file again, yet the message must not come a second time.
    EXPECT_EQ(f.told.size(), 1) << "told once";
    EXPECT_EQ(f.listNames(f.p().lstPlayList),
              (QStringList{QString::fromUtf8(kAllSongsEntry), QStringLiteral("New")}));
    f.chooseList(QStringLiteral("New"));
    EXPECT_EQ(f.grid().rows(), 2);
}

TEST(DiscPanel, SourceSwitchFallsBackToTheIndexFolderThenToKaraokeFiles) {
    Fixture f;
    // Leaves the disc source first, because only a change of the switch back to it makes the panel
    // look for the disc image.
    f.p().cmdFixSource.setValue(true);
    f.state.discImagePath = (f.home.path() / "nowhere" / kDiscImageFileName).string();
    // Neither path leads to an image now, so the folder named in the index's header is the only
    // one left to find the disc by.
    f.state.currentFolder = f.home.path().string() + "/";
    f.p().cmdFixSource.setValue(false);
    EXPECT_FALSE(f.p().cmdFixSource.value());
    EXPECT_EQ(f.state.discImagePath, withSeparator(demoDisc()) + kDiscImageFileName);
    // The folder found replaces both paths in the shared state, so later reads of the image go to
    // the right place.
    EXPECT_EQ(f.state.currentFolder, withSeparator(demoDisc()));
    EXPECT_FALSE(f.p().frmInfo[1]->isHidden());
    EXPECT_EQ(f.grid().rows(), 9);

    // Makes the last resort fail as well: the header now names a folder that exists but holds no
    // image.
    SongIndexFile(f.userFile(kSongIndexFileName)).writeDiscFolder(f.home.path().string() + "/");
    f.state.discImagePath = (f.home.path() / "nowhere" / kDiscImageFileName).string();
    f.p().cmdFixSource.setValue(true);
    f.p().cmdFixSource.setValue(false);
    // The switch was set to the disc source and turned itself back, because preparing that source
    // failed.
    EXPECT_TRUE(f.p().cmdFixSource.value()) << "no disc anywhere: the karaoke-file source";
    EXPECT_FALSE(f.p().frmInfo[0]->isHidden());
    EXPECT_TRUE(f.p().frmInfo[1]->isHidden());
}

// The song index as a damaged disk or a user may leave it. A damaged one is told once, naming
// the file, is never written, and every whole record it holds is shown and plays; a missing or
// empty one comes back from the disc folder's own index (the demo disc carries one), else from
// the user's own kept aside, else from the template.
TEST(DiscPanel, ADamagedIndexIsToldOnceAndAMissingOrEmptyOneComesBack) {
    using Bytes = std::vector<std::uint8_t>;
    const Bytes demo = settings::readWholeFile(demoDisc() / kSongIndexFileName);
    // Changes only the count in the header; all eight records stay whole, so all eight must still
    // be shown.
    const auto counted = [&](std::int32_t count) {
        Bytes bytes = demo;
        settings::writeInt32(bytes, 0, count);
        return bytes;
    };
    // Cutting ten bytes off the end leaves the eighth record incomplete and seven whole ones.
    Bytes torn(demo.begin(), demo.end() - 10);
    Bytes headerOnly(demo.begin(), demo.begin() + kSongRecordSize);
    // A count of 1 stands for the header alone. Such an index is treated as empty, not as damaged.
    settings::writeInt32(headerOnly, 0, 1);
    // The header and the first two songs, hence a count of 3. Two songs are also the least this
    // test can do with, because it plays row 2 in every case.
    Bytes twoOwn(demo.begin(), demo.begin() + 3 * kSongRecordSize);
    settings::writeInt32(twoOwn, 0, 3);
    const auto demoTitle = SongIndex::parse(demo).songs.front().title;

    struct Case {
        const char* name;
        std::optional<Bytes> index;  // nothing: deleted
        bool bareDisc;               // the image in a folder without an index of its own
        std::optional<Bytes> keptOwn;
        int songs;
        bool damaged;
    } cases[] = {
        {"count 0x7FFFFFFF", counted(0x7FFFFFFF), false, {}, 8, true},
        {"negative count", counted(-3), false, {}, 8, true},
        {"count beyond the file", counted(40), false, {}, 8, true},
        {"torn last record", torn, false, {}, 7, true},
        {"0 bytes", Bytes{}, false, {}, 8, false},
        {"deleted", std::nullopt, false, {}, 8, false},
        {"header only", headerOnly, false, {}, 8, false},
        {"deleted, no index beside the image", std::nullopt, true, {}, 8, false},
        {"0 bytes, the user's own kept aside", Bytes{}, true, twoOwn, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(nullptr, [&](Fixture& at) {
            const fs::path index = at.userFile(kSongIndexFileName);
            // Removed in every case and written again only when the case brings bytes of its own,
            // so the deleted cases really start without a file.
            fs::remove(index);
            if (c.index) settings::writeFileAtomically(index, *c.index);
            if (c.keptOwn)
                settings::writeFileAtomically(at.userFile(kOwnSongIndexFileName), *c.keptOwn);
            // Takes away the first place an index can come back from, so the user's own copy or
            // the template has to serve.
            if (c.bareDisc) {
                const fs::path bare = at.home.path() / "bare";
                fs::create_directories(bare);
                fs::copy_file(demoDisc() / kDiscImageFileName, bare / kDiscImageFileName);
                at.state.currentFolder = withSeparator(bare);
                at.state.discImagePath = at.state.currentFolder + kDiscImageFileName;
            }
        });
        const fs::path index = f.userFile(kSongIndexFileName);
        ASSERT_EQ(f.grid().rows(), c.songs + 1);
        EXPECT_EQ(toCp1251Text(f.title(1)), demoTitle);
        QCoreApplication::processEvents();  // the message waits for the window's load
        if (c.damaged) {
            ASSERT_EQ(f.told.size(), 1);
            EXPECT_TRUE(f.told[0].contains(QStringLiteral("повреждён")));
            EXPECT_TRUE(f.told[0].contains(QString::fromStdString(index.string())));
            // The damaged file must keep its exact bytes. Each damaged case has bytes of its own,
            // so the optional is never empty here.
            EXPECT_EQ(settings::readWholeFile(index), *c.index);
        } else {
            EXPECT_TRUE(f.told.isEmpty()) << f.told.join('|').toStdString();
            // An index that came back must also be in the user data folder on disk, not only in
            // the grid.
            EXPECT_EQ(SongIndexFile(index).load().songs.size(), static_cast<std::size_t>(c.songs));
        }
        // Said once: choosing the list again reads the index again, silently.
        f.chooseList(QString::fromUtf8(kAllSongsEntry));
        QCoreApplication::processEvents();
        EXPECT_EQ(f.told.size(), c.damaged ? 1 : 0);

        // The program goes on: a song of the index plays.
        f.told.clear();
        f.select(2);
        emit f.grid().DblClick();
        EXPECT_EQ(f.playback->playState(), PlayState::Play);
        EXPECT_EQ(f.opens(), 1);
        EXPECT_TRUE(f.told.isEmpty());
        EXPECT_EQ(f.disc->lyricText(), f.expectedPanelText(2));
    }
}

TEST(DiscPanel, SaveLyricWritesTheTextTwiceIntoOneFile) {
    Fixture f;
    f.select(6);
    f.p().cmdSaveLyric.setValue(true);
    const fs::path file = f.userFile("NewTxt") / "Twinkle, Twinkle, Little Star.txt";
    // The whole text stands between quotation marks, with a line end after the closing one, in a
    // file named after the song's title.
    EXPECT_EQ(readFile(file), "\"" + f.expectedPanelText(6) + "\"\r\n");

    f.p().txbLyric->setPlainText(QStringLiteral("Мерцай,\nзвезда"));
    f.p().cmdSaveLyric.setValue(true);
    // An edited text is written from the box: its single line breaks become CR LF again and the
    // letters become cp1251 bytes.
    EXPECT_EQ(readFile(file), "\"\xCC\xE5\xF0\xF6\xE0\xE9,\r\n\xE7\xE2\xE5\xE7\xE4\xE0\"\r\n");
    // Saving the same song again replaces its file and must not leave a second one beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.userFile("NewTxt")), fs::directory_iterator()),
              1);

    // From a play list the name comes from the entry with the row's stamp.
    f.p().txtNewPL->setText(QStringLiteral("mine"));
    f.p().cmdAddLyric[1].setValue(true);
    f.chooseList(QStringLiteral("mine"));
    f.p().cmdSaveLyric.setValue(true);
    // Row 1 of the new list is the same song that was row 6 before, so the name is the same and
    // the edited words are overwritten with those of the disc.
    EXPECT_EQ(readFile(file), "\"" + f.expectedPanelText(1) + "\"\r\n");
}

TEST(DiscPanel, SaveLyricKeepsEveryLetterOfAKaraokeFilesWords) {
    Fixture f;
    const fs::path songs = f.home.path() / "songs";
    fs::create_directories(songs);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the file list reads the folder.
    std::ofstream(songs / "song.kar") << "MThd";
    f.p().cmdFixSource.setValue(true);
    f.p().File1->setPath(QString::fromStdString(songs.string()));
    // The chosen file gives the saved text its name: song.kar becomes song.txt.
    f.p().File1->setListIndex(0);
    const fs::path file = f.userFile("NewTxt") / "song.txt";

    // The accented Latin letters have no place in cp1251. The text is therefore saved in UTF-8 and
    // starts with the bytes EF BB BF that mark it as such.
    f.disc->showKaraokeLyricText("ó pé\r\ndos meus");
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("ó pé\ndos meus"));
    f.p().cmdSaveLyric.setValue(true);
    EXPECT_EQ(readFile(file), "\xEF\xBB\xBF\"ó pé\r\ndos meus\"\r\n");

    f.disc->showKaraokeLyricText("Калинка");
    // These words fit cp1251, so the same file is now written without the mark, one byte per
    // letter, even though the text came from a karaoke file.
    f.p().txbLyric->setPlainText(QStringLiteral("Калинка,\nмалинка"));  // edited
    f.p().cmdSaveLyric.setValue(true);
    EXPECT_EQ(readFile(file),
              "\"\xCA\xE0\xEB\xE8\xED\xEA\xE0,\r\n\xEC\xE0\xEB\xE8\xED\xEA\xE0\"\r\n");
}

}  // namespace
}  // namespace melodrix::disc

namespace melodrix::disc {
namespace {

// A play-list file that takes no more entries (full, or not writable) is told about once; the
// program goes on and the file stays as it was.
// A full disk: a save says which file and why (the settings saved at every row click once,
// until a save works again), the old files and the words typed stay, and the panel goes on.
TEST(DiscPanel, AFullDiskIsToldAndThePanelGoesOn) {
    Fixture f;
    std::vector<std::string> failed;
    // The handler belongs to the whole program and refers to a local list, so it has to be taken
    // out again before the test ends.
    window::setSaveFailureHandler(
        [&](const FileError& error) { failed.push_back(error.path().filename().string()); });
    const auto param = f.userFile(settings::kParamFileName);
    const auto before = settings::readWholeFile(param);
    const QString words = QStringLiteral("Мои слова,\nнабранные сейчас");
    {
        // The limit holds until the closing brace of this block. Files that would grow beyond it
        // cannot be written, which stands in for a full disk.
        const faults::FileSizeLimitScope full(16);
        f.select(3);
        f.select(4);
        // Both row changes try to save and fail, but the second failure in a row is silent;
        // otherwise every click in the grid would bring up a message.
        EXPECT_EQ(failed, std::vector<std::string>{settings::kParamFileName}) << "told once";

        f.p().txbLyric->setPlainText(words);
        f.p().cmdSaveLyric.setValue(true);
        ASSERT_EQ(f.told.size(), 1);
        EXPECT_TRUE(f.told[0].contains(QStringLiteral("Не удалось сохранить текст песни")));
        // The typed words exist nowhere else after the failed save, so the box must keep them.
        EXPECT_EQ(f.p().txbLyric->toPlainText(), words);

        // Playing needs the song written to a file first. When that fails, nothing may start and
        // the panel has to stay in view.
        emit f.grid().DblClick();
        ASSERT_EQ(f.told.size(), 2);
        EXPECT_TRUE(f.told[1].contains(QStringLiteral("не удалось записать")))
            << f.told[1].toStdString();
        EXPECT_EQ(f.playback->playState(), window::PlayState::Stop);
        EXPECT_FALSE(f.p().isHidden());
    }
    // A failed save must leave the old settings file whole, not cut short or empty.
    EXPECT_EQ(settings::readWholeFile(param), before);
    f.select(2);  // room again: the save works
    EXPECT_EQ(f.remembered(0), 2);
    {
        const faults::FileSizeLimitScope full(16);
        f.select(3);
        // The working save of row 2 ended the silence, so this failure counts as a new one and
        // brings the total to two.
        EXPECT_EQ(failed.size(), 2u) << "a new failure after a working save is told again";
    }
    window::setSaveFailureHandler({});
}

TEST(DiscPanel, AnAddThatCannotBeWrittenIsToldAndThePanelGoesOn) {
    Fixture f;
    fs::remove(f.userFile(kPlayListFileName));
    // A folder under the play-list file's name makes reading and writing that file fail without
    // any change to access rights.
    fs::create_directories(f.userFile(kPlayListFileName));  // in the way of every write
    f.select(3);
    f.p().txtNewPL->setText(QStringLiteral("beta"));
    f.told.clear();
    f.p().cmdAddLyric[1].setValue(true);
    ASSERT_EQ(f.told.size(), 1);
    EXPECT_TRUE(
        f.told.front().startsWith(QStringLiteral("Не удалось добавить песню в плей-лист:")));
    // The failed add must not remove or replace what stands in its way.
    EXPECT_TRUE(fs::is_directory(f.userFile(kPlayListFileName)));
    f.select(4);
    EXPECT_EQ(f.grid().row(), 4) << "the panel still answers";
}

}  // namespace
}  // namespace melodrix::disc
