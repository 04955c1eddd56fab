/*
 * Drives the karaoke-file panel through a main window over temporary folders, using clicks, key
 * presses and direct handler calls, then checks the controls, the shared state and the files on
 * disk. Most tests build a Fixture, which writes small songs, attaches the panel and a recording
 * playback, and only then loads and activates the window. A chosen song goes from the file list to
 * a working copy, then to the playback and the simulated device, whose end signal calls back into
 * the panel's sequencing. Playing time passes only when a test advances that device, so whole
 * songs run without waiting. Songs written after the load need a refresh or a folder change before
 * they can be selected.
 */
#include "player/files/ui/files_panel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "platform/grid/folder_lists.h"
#include "platform/media/simulated_media_device.h"
#include "player/files/play_list_folders.h"
#include "player/files/ui/files_wiring.h"
#include "player/lyrics/file_bytes.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/playback_control.h"
#include "player/settings/utf8.h"
#include "player/sources/play_switches.h"
#include "player/sources/song_playback.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "tests/support/midi_test_builder.h"
#include "tests/support/window_test_support.h"

namespace melodrix::files {
namespace {

namespace fs = std::filesystem;
using lyrics::test::ByteVector;
using window::PlayState;

// A small karaoke file: words in Text events of the third track, four ticks a quarter note
// (120 beats a minute: one tick is 125 ms), ending at tick 12.
ByteVector karaokeSong(const std::string& first, const std::string& second) {
    using namespace lyrics::test;
    // The slash ends the first row, so "beta" and "two" preview as "beta two" with "la" below it,
    // and "beta two" is the longest row handed to the layout. The deltas 0, 4, 4 and 4 add up to
    // the end at tick 12.
    return karaokeFile(
        cat({text(0, first + " "), text(4, second + "/"), text(4, "la"), endOfTrack(4)}));
}

// The same words behind a megabyte of notes in the second track: a file read away from the
// window.
ByteVector largeSong(const std::string& first, const std::string& second) {
    using namespace lyrics::test;
    // Each pass adds eight bytes, a note on and its note off one tick later, so 131072 passes make
    // 1048576 bytes.
    ByteVector notes;
    for (int i = 0; i < 128 * 1024; ++i) {
        notes.insert(notes.end(), {0x00, 0x90, 60, 100, 0x01, 0x80, 60, 0});
    }
    // These are the same events as in the small song, so the expected preview differs only in its
    // words.
    const ByteVector words =
        cat({text(0, first + " "), text(4, second + "/"), text(4, "la"), endOfTrack(4)});
    // The words stay in the third track, behind an empty first track and the notes, so the reader
    // has to get past the whole megabyte to reach them.
    return cat(
        {header(1, 3, 4), track(endOfTrack()), track(cat({notes, endOfTrack()})), track(words)});
}

// Missing parent folders are made first, so a test can write straight into a folder that does not
// exist yet. Binary mode keeps line ends and song bytes exactly as given.
void writeBytes(const fs::path& path, const ByteVector& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The characters are copied one for one with no conversion, so the text lands on disk in whatever
// encoding the caller wrote it.
void writeText(const fs::path& path, const std::string& text) {
    writeBytes(path, ByteVector(text.begin(), text.end()));
}

// The playback control as the program's will be, over the simulated device: start, status
// updates only with a timeline, and the normal end handed to the karaoke-file sequencing.
class TestPlayback : public sources::SongPlayback {
public:
    // The lambdas capture this without a context object. That holds because the device is a
    // member: its connections end with it, so no signal can reach a playback that is gone.
    TestPlayback(window::SharedState& state, window::SettingsPanel& panel)
        : m_state(state), m_panel(panel) {
        QObject::connect(&device, &media::MediaDevice::done, [this](int code) { done(code); });
        QObject::connect(&device, &media::MediaDevice::statusUpdate, [this] { ++updates; });
    }

    // Keeps only the longest row, as UTF-8, so tests can compare it with a plain literal.
    void layOutRows(std::u32string_view longestRow) override {
        laidOut = settings::toUtf8(longestRow);
    }
    PlayState playState() const override { return m_playState; }
    // Stands in for a real start: it hides the panel, opens the copy and records what was started.
    // Busy is cleared here because a search asked for while it is set is refused.
    void startPlayback(const sources::SongToStart& song) override {
        m_panel.hide();
        m_state.busy = false;
        m_state.clipFlag = 1;
        file = song.file.string();
        device.setFileName(QString::fromStdString(song.file.string()));
        device.command(QStringLiteral("Open"));
        device.command(QStringLiteral("Play"));
        // Songs without words may come with no event table at all, hence the null test. They keep
        // the interval at 0 and so get no status updates.
        if (song.events && song.events->count() > 0) {
            device.setUpdateInterval(10);
        }
        m_playState = PlayState::Play;
        started << m_panel.File1->fileName();
        eventCounts.push_back(song.events ? song.events->count() : 0);
    }
    // Only sets the state, unlike endSequence, which also brings the panel back and counts in
    // parks.
    void stopSequence() override { m_playState = PlayState::Stop; }
    void endSequence() override {
        m_playState = PlayState::Stop;
        ++parks;
        m_panel.show();
        m_panel.raise();
    }
    void clipStep() override { clipStepsAt << m_panel.File1->fileName(); }
    // Keeps the continuation of the karaoke files alone; one registered for another source is
    // dropped, so done() can never call it.
    void setSequencing(sources::Source source, std::function<void()> next) override {
        if (source == sources::Source::KaraokeFiles) m_next = std::move(next);
    }

    // The device is stopped and closed before the continuation runs, because that continuation may
    // start the next song at once and open the same device again.
    void done(int code) {
        device.setUpdateInterval(0);
        device.command(QStringLiteral("Stop"));
        device.command(QStringLiteral("Close"));
        // Only a normal end during play moves the sequence on. The state becomes Wait before
        // m_next runs, since m_next may set Play for a new song or Stop at the end, and a later
        // assignment would overwrite that.
        if (m_playState == PlayState::Play && code == media::MediaDevice::kNotifySuccessful) {
            m_playState = PlayState::Wait;
            // With the source switched away from the karaoke files, or no continuation registered,
            // the state simply stays Wait.
            if (m_panel.cmdFixSource.value() && m_next) {
                m_next();
            }
        } else {
            m_playState = PlayState::Stop;
        }
    }
    // The user's stop: Done with another code follows.
    void stopByUser() {
        // A completion that arrives after this finds the state at Stop, or brings another code, so
        // it cannot start the next song.
        device.command(QStringLiteral("Stop"));
        m_playState = PlayState::Stop;
        m_panel.show();
    }
    // Lets at most `songs` songs of a sequence run to their ends, a second of play at a time.
    void playThrough(int songs) {
        // Each outer pass covers one song end: the inner loop leaves when another start is
        // recorded or play stops. After one start, playThrough(3) with endless play therefore
        // leaves four entries in started. The limit of 600 simulated seconds keeps a song that
        // never ends from hanging the test.
        for (int i = 0; i < songs && m_playState == PlayState::Play; ++i) {
            const auto before = started.size();
            for (int s = 0; s < 600 && m_playState == PlayState::Play && started.size() == before;
                 ++s) {
                device.advance(1000);
            }
        }
    }

    media::SimulatedMediaDevice device;
    QStringList started;
    std::vector<std::size_t> eventCounts;
    std::string laidOut;
    // Counts the ends of a sequence, not of songs: three songs played in a row give 1.
    int parks = 0;
    QStringList clipStepsAt;  // the file chosen when the sequencing took its clip step
    int updates = 0;
    std::string file;  // the file the last song started from

private:
    window::SharedState& m_state;
    window::SettingsPanel& m_panel;
    std::function<void()> m_next;
    PlayState m_playState = PlayState::Wait;
};

// A loaded, activated main window with the karaoke-file panel on a folder of songs.
struct Fixture {
    // Members are destroyed in reverse order, so the window goes first, while the playback, the
    // shared state and the folder that it or its children may refer to still exist. Keep window
    // declared after them.
    TestFolder home;
    window::SharedState state;
    fs::path songs;
    std::unique_ptr<TestPlayback> playback;
    std::unique_ptr<window::MainWindow> window;
    // Plain pointers, not owned by the fixture; switches is made as a child of the window and goes
    // with it.
    FilesPanel* files = nullptr;
    sources::PlaySwitches* switches = nullptr;
    QStringList told;
    QStringList asked;
    // What each question is answered with. It starts as No, so a test must opt in before anything
    // is overwritten or deleted.
    bool answer = false;

    // The default names mix extensions and letter case on purpose, so ordinary tests also cover
    // case-insensitive listing. They sort as alpha, beta, gamma at indexes 0, 1 and 2.
    explicit Fixture(const std::vector<std::string>& names = {"alpha.kar", "beta.KAR",
                                                              "gamma.mid"}) {
        // Must come before the window is made, because Qt widgets need an application object.
        testApplication();
        state.userDataFolder = test_support::makeUserDataFolder(home);
        songs = home.path() / "songs";
        fs::create_directories(songs);
        for (const std::string& name : names) {
            writeSong(name);
        }
        // Folder strings in the shared state end with a slash, so a file name can be appended
        // directly and comparisons must include the slash.
        state.currentFolder = songs.string() + "/";
        state.previousFolder = state.currentFolder;
        state.discImagePath = state.currentFolder + "rmidi.img";
        window = std::make_unique<window::MainWindow>(state, test_support::templatesFolder());
        files = attachFilesPanel(*window, state);
        switches = new sources::PlaySwitches(window->panel(), state, window.get());
        // Questions are stored as "title|question", which lets one string check both parts. No
        // real message box opens, so a test cannot block on one.
        files->ask = [this](const QString& title, const QString& question) {
            asked << title + "|" + question;
            return answer;
        };
        files->tell = [this](const QString& text) { told << text; };
        playback = std::make_unique<TestPlayback>(state, window->panel());
        files->setPlayback(playback.get());
        // Loading comes last, when the songs, the state, the message hooks and the playback are
        // all in place, since the load already shows the current folder.
        window->Form_Load();
        window->Form_Activate();
    }

    // Every name gets its own words: "<stem> song", then "line two".
    void writeSong(const std::string& name) {
        // The words follow the name without its extension: beta.KAR sings "beta two", then "la".
        // That tells apart which file was previewed or played.
        const std::string stem = fs::path(name).stem().string();
        const QString extension = QString::fromStdString(fs::path(name).extension().string());
        // The comparison ignores case so that tune.MP3 counts as audio too. These files hold plain
        // text instead of sound, enough for tests that only follow names and events.
        if (extension.compare(QStringLiteral(".wav"), Qt::CaseInsensitive) == 0 ||
            extension.compare(QStringLiteral(".mp3"), Qt::CaseInsensitive) == 0) {
            writeText(songs / name, "RIFF sampled sound");
        } else {
            writeBytes(songs / name, karaokeSong(stem, "two"));
        }
    }

    window::SettingsPanel& p() { return window->panel(); }
    // Reads the rows in the order shown, so a position in this list is also the list index of that
    // file.
    QStringList fileNames() {
        QStringList names;
        for (int i = 0; i < p().File1->count(); ++i) {
            names << p().File1->item(i)->text();
        }
        return names;
    }
    QStringList listNames() {
        QStringList names;
        for (int i = 0; i < p().lstPLKar->count(); ++i) {
            names << p().lstPLKar->item(i)->text();
        }
        return names;
    }
    // A name that is not listed gives -1, which clears the selection instead of failing, so a
    // misspelt name shows up only in later checks.
    void select(const QString& name) { p().File1->setListIndex(fileNames().indexOf(name)); }
    fs::path playLists() { return fs::path(state.userDataFolder) / "PlayLists"; }
    // Sends a real mouse click to the widget, so the control changes its value and runs its
    // handlers as it would for a user.
    static void click(components::ControlHandle& control) {
        QTest::mouseClick(control.widget(), Qt::LeftButton);
    }
    // Reads the control's own "Enabled" property rather than asking the widget with isEnabled().
    static bool enabled(const components::ControlHandle& control) {
        return control.widget()->property("Enabled").toBool();
    }
    // The box is clicked only when it differs from the wanted mode, since a click toggles it.
    // Pressing the button runs the whole search before setValue returns, so results can be checked
    // on the next line.
    void search(const QString& pattern, bool byText) {
        p().txtFindKar->setText(pattern);
        if (p().chkFindKar.value() != byText) {
            click(p().chkFindKar);
        }
        p().cmdFindKar.setValue(true);
    }
};

// ---- Browser ---------------------------------------------------------------------------------

TEST(FilesBrowser, ListsSongsFollowsFoldersAndPreviewsTheWords) {
    // The names cover mixed case in the extension, a file type that is not a song, and a hidden
    // song.
    Fixture f({"b.kar", "A.MID", "c.Wav", "d.mp3", "notes.txt", ".hidden.kar"});
    fs::create_directories(f.songs / "Sub");
    writeBytes(f.songs / "Sub" / "inner.kar", karaokeSong("inner", "x"));

    // Without a disc image the window opens on the karaoke files of the current folder.
    EXPECT_TRUE(f.p().cmdFixSource.value());
    // The text file and the hidden song are left out, and the order ignores case: A.MID comes
    // before b.kar.
    EXPECT_EQ(f.fileNames(), (QStringList{"A.MID", "b.kar", "c.Wav", "d.mp3"}));

    f.select("b.kar");
    EXPECT_EQ(f.p().lbTxtLyric->text(), QStringLiteral("b.kar"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("b two\nla"));
    // A sampled sound with no words beside it must empty the text box, or the words of b.kar would
    // stay under the wrong title.
    f.select("c.Wav");
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QString());
    EXPECT_EQ(f.state.previousFolder, f.songs.string() + "/");
    // The arrow keys choose as a click does: the title and the words follow.
    QTest::keyClick(f.p().File1, Qt::Key_Up);
    EXPECT_EQ(f.p().lbTxtLyric->text(), QStringLiteral("b.kar"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("b two\nla"));

    // A folder change moves the current folder and the disc image path together and drops the old
    // title and preview, because no file is chosen in the new list yet.
    f.p().Dir1->setPath(QString::fromStdString((f.songs / "Sub").string()));
    EXPECT_EQ(f.state.currentFolder, (f.songs / "Sub").string() + "/");
    EXPECT_EQ(f.state.discImagePath, (f.songs / "Sub").string() + "/rmidi.img");
    EXPECT_EQ(f.fileNames(), QStringList{"inner.kar"});
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QString());
    EXPECT_EQ(f.p().lbTxtLyric->text(), QString());

    // "->" jumps to the play lists, "<-" back to where a file was last clicked.
    Fixture::click(f.p().Check3);
    EXPECT_EQ(f.state.currentFolder, f.playLists().string() + "/");
    EXPECT_EQ(f.p().Dir1->path().toStdString(), f.playLists().string());
    // The way back leads to songs and not to Sub: files were clicked only in songs, and a mere
    // folder change does not move the previous folder.
    Fixture::click(f.p().Check4);
    EXPECT_EQ(f.state.currentFolder, f.songs.string() + "/");
    EXPECT_EQ(f.fileNames().size(), 4);
}

TEST(FilesBrowser, NamesLeftInCp1251AreListedAndOpenedByTheirStoredBytes) {
    Fixture f({"alpha.kar", "omega.kar"});
    // "Песня.kar" as a Windows archive leaves it: not valid UTF-8.
    const fs::path stored = f.songs / std::string("\xCF\xE5\xF1\xED\xFF.kar");
    // The words are in the same one-byte encoding as the name, so both the name and the text must
    // be decoded for display.
    writeBytes(stored, karaokeSong("\xEF\xE5\xF1\xED\xFF", "two"));
    // A name that needs decoding is still filtered by its extension.
    writeText(f.songs / std::string("\xCF.txt"), "not a song");
    // The files were written after the window had loaded, so the list has to be read again.
    f.p().File1->refresh();
    EXPECT_EQ(f.fileNames(), (QStringList{"alpha.kar", "omega.kar", "Песня.kar"}));

    // The selection uses the decoded name, while the file can be opened only by its stored bytes.
    // A preview with words shows that the panel kept the link between the two.
    f.select(QStringLiteral("Песня.kar"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("песня two\nla"));
    Fixture::click(f.p().cmdPlayKarFile);
    EXPECT_EQ(f.playback->playState(), PlayState::Play);
    EXPECT_EQ(f.playback->laidOut, "песня two");
}

TEST(FilesBrowser, UnreadableDriveLeavesTheBrowserWhereItWas) {
    Fixture f;
    f.p().Drive1->addItem(QStringLiteral("/no/such/volume"));
    f.p().Drive1->setCurrentIndex(f.p().Drive1->count() - 1);
    // The handler is called directly after the drive is chosen. The folder cannot be read, so the
    // shared state, the folder list and the file list must all keep their old values.
    f.files->Drive1_Change();
    EXPECT_EQ(f.state.currentFolder, f.songs.string() + "/");
    EXPECT_EQ(f.p().Dir1->path().toStdString(), f.songs.string());
    EXPECT_EQ(f.fileNames().size(), 3);
}

// ---- Search ----------------------------------------------------------------------------------

TEST(FilesSearch, ByNameMatchesTheExtensionAndWrapsToTheSelectedFileLast) {
    Fixture f;  // alpha.kar, beta.KAR, gamma.mid
    f.select("beta.KAR");
    // The pattern is trimmed and compared without case. From beta.KAR the order is gamma.mid,
    // alpha.kar, beta.KAR, so alpha.kar is the first match although beta.KAR matches as well.
    f.search(QStringLiteral(" kar "), false);
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("alpha.kar"));  // after the wrap
    EXPECT_EQ(f.p().lbTxtLyric->text(), QStringLiteral("alpha.kar"));
    EXPECT_FALSE(f.p().cmdFindKar.value());
    EXPECT_EQ(f.p().cmdFindKar.caption(), QStringLiteral("Find Lyric"));
    EXPECT_FALSE(f.state.busy);

    // From alpha.kar the search passes beta.KAR and stops at gamma.mid, matched by its extension
    // alone.
    f.search(QStringLiteral("MID"), false);
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("gamma.mid"));
    // The starting file is tested last, after alpha and beta, so finding it again is a success and
    // brings no message.
    f.search(QStringLiteral("gamma"), false);  // only the selected file itself matches
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("gamma.mid"));
    EXPECT_TRUE(f.told.isEmpty());

    // With no match the selection stays, the user is told once, and both the button and the busy
    // flag are released.
    f.search(QStringLiteral("zeta"), false);
    EXPECT_EQ(f.told, QStringList{QStringLiteral("Песня не найдена")});
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("gamma.mid"));
    EXPECT_FALSE(f.state.busy);
    EXPECT_FALSE(f.p().cmdFindKar.value());
}

TEST(FilesSearch, ByTextShowsEachFileAndWraps) {
    Fixture f;
    f.select("gamma.mid");
    // The file name takes no part in a text search, and the failed search puts the starting file
    // back with its own words.
    f.search(QStringLiteral("BETA SONG"), true);  // no such words: "beta two"
    EXPECT_EQ(f.told, QStringList{QStringLiteral("Песня не найдена")});
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("gamma.mid"));  // back on the start
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("gamma two\nla"));

    f.search(QStringLiteral("beta TWO"), true);
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("beta.KAR"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("beta two\nla"));
    EXPECT_TRUE(f.p().cmdRight[0].value());  // the words panel is in view
    EXPECT_FALSE(f.state.busy);
}

TEST(FilesSearch, ByTextReadsUtf8AndWesternWordsAndIgnoresCaseInUnicode) {
    Fixture f({"a.kar", "b.kar", "c.kar"});
    using namespace lyrics::test;
    // The first file holds UTF-8 and the second one-byte western letters, where \xE9 alone is an
    // accented e. Both have to become the same kind of text before the pattern is compared.
    writeBytes(
        f.songs / "b.kar",
        karaokeFile(cat({text(0, "\xC3\xB3 p\xC3\xA9 "), text(4, "dos meus"), endOfTrack(4)})));
    writeBytes(f.songs / "c.kar",
               karaokeFile(cat({text(0, "caf\xE9 "), text(4, "cr\xE8me"), endOfTrack(4)})));
    f.select(QStringLiteral("a.kar"));
    f.search(QStringLiteral("pé"), true);
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("b.kar"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("ó pé dos meus"));
    // Capital accented letters match the small ones only if case is folded on Unicode characters;
    // folding ASCII letters would miss them.
    f.search(QStringLiteral("CAFÉ CRÈME"), true);
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("c.kar"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("café crème"));
    EXPECT_TRUE(f.told.isEmpty());
}

// An audio song with an .lrc beside it shows the .lrc's words and the text search finds them;
// with a .cdg beside it too it is an MP3+G song, whose .lrc is not its words.
TEST(FilesSearch, ByTextFindsTheWordsOfLrcSongs) {
    Fixture f({"a.kar", "Echo.mp3", "Pic.mp3", "z.kar"});
    // The words file differs from Echo.mp3 in letter case and must still be paired with it. Its
    // tag line and its times are not words, and the timed line without text becomes the empty line
    // in the preview.
    writeText(f.songs / "echo.LRC",
              "[ar:Someone]\n[00:01.00]<00:01.00>Over <00:01.40>the hills\n[00:03.00]\n"
              "[00:04.00]and far away\n");
    writeText(f.songs / "Pic.lrc", "[00:01.00]hidden hills\n");
    // This companion makes Pic.mp3 a song with a picture, so the words in Pic.lrc must be neither
    // shown nor searched.
    writeText(f.songs / "Pic.cdg", std::string(96, '\0'));
    f.select(QStringLiteral("z.kar"));
    // From z.kar the search wraps to a.kar and then reaches Echo.mp3.
    f.search(QStringLiteral("far away"), true);
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("Echo.mp3"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("Over the hills\n\nand far away"));
    f.search(QStringLiteral("hidden"), true);
    EXPECT_EQ(f.told, QStringList{QStringLiteral("Песня не найдена")});
}

// The search tests the words without showing them: it finds what a walk that showed each file in
// the lyric box finds, in the same order. Words split over events, cp1251 and UTF-8, no-break
// spaces, line ends made by any character (a pasted pattern may hold one), an ignored title.
TEST(FilesSearch, ByTextFindsWhatShowingEachFileWouldFind) {
    using namespace lyrics::test;
    // Each string becomes a Text event of its own, one tick after the last, so a word can be cut
    // anywhere between events and must still be found whole.
    const auto song = [](std::initializer_list<std::string> texts) {
        ByteVector third;
        for (const std::string& t : texts) third = cat({third, text(1, t)});
        return karaokeFile(cat({third, endOfTrack()}));
    };
    Fixture f(std::vector<std::string>{});
    // The four pieces join to one word and, after the slash, a second row. Only this file has that
    // second row.
    writeBytes(f.songs / "a.kar", song({"\xCA\xE0", "\xEB\xE8\xED", "\xEA\xE0/", "\xEC\xE0"}));
    // The same word as in a.kar, this time in UTF-8 and without the second row.
    writeBytes(f.songs / "b.kar",
               song({"\xD0\x9A\xD0\xB0", "\xD0\xBB\xD0\xB8\xD0\xBD", "\xD0\xBA\xD0\xB0"}));
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the "e" would be read as part of it.
    writeBytes(f.songs / "c.kar", song({"one\xC2\xA0two ",
                                        "stra\xC3\x9F"
                                        "e"}));
    // Three kinds of line end in one song: a slash followed by a line feed, a carriage return, and
    // the Unicode paragraph separator. The slash with its line feed counts as one line end, so
    // "x\ny" matches and "x\n\ny" does not.
    writeBytes(f.songs / "d.kar", song({"x", "/\ny ", "p\rq ", "r\xE2\x80\xA9s"}));
    // The text starting with @ is not part of the words, so searching for "title" finds nothing.
    // The spaces around "words" do not matter because the pattern is trimmed too.
    writeBytes(f.songs / "e.kar", song({"@Title", "  words  "}));
    // A file with a single track: its text event is not taken as words, so "hidden" is not found.
    writeBytes(f.songs / "f.mid",
               cat({header(0, 1, 4), track(cat({text(0, "hidden"), endOfTrack()}))}));
    f.p().File1->refresh();
    ASSERT_EQ(f.fileNames(), (QStringList{"a.kar", "b.kar", "c.kar", "d.kar", "e.kar", "f.mid"}));

    // The walk the search made before: every file shown in the box, the box's text tested.
    const auto shownWalk = [&](const QString& pattern, int start) {
        // Trims and upper-cases the pattern as well as the shown text, so the reference walk
        // compares like with like.
        const QString key = pattern.trimmed().toUpper();
        const int count = f.p().File1->listCount();
        // Counting from 1 to count tests the starting file last. With six files and start 3 the
        // order is 4, 5, 0, 1, 2, 3.
        for (int k = 1; k <= count; ++k) {
            f.p().File1->setListIndex((start + k) % count);
            if (f.p().txbLyric->toPlainText().trimmed().toUpper().contains(key)) {
                return (start + k) % count;
            }
        }
        return -1;
    };
    const struct {
        const char* pattern;
        // "STRASSE" finds index 2 because upper-casing turns the sharp s into SS, and "one two"
        // finds it because the no-break space is matched as a space.
        int fromFirst;  // the file found from a.kar, -1 for none
    } cases[] = {
        {"калинка", 1}, {"КАЛИНКА\nма", 0}, {"one two", 2}, {"STRASSE", 2},
        {"x\ny", 3},    {"x\n\ny", -1},     {"p\nq", 3},    {"q r\ns", 3},
        {" words ", 4}, {"title", -1},      {"hidden", -1},
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        // Two starts check the order as well as the match: "калинка" gives 1 from index 0, but 0
        // from index 3, because the wrap reaches a.kar before b.kar. The table holds only the
        // results from index 0.
        for (const int start : {0, 3}) {
            f.told.clear();
            f.p().File1->setListIndex(start);
            f.search(pattern, true);
            // The only sign of failure is the message, so an empty list of messages means that the
            // current index is the file found.
            const int found = f.told.isEmpty() ? f.p().File1->listIndex() : -1;
            EXPECT_EQ(f.p().File1->listIndex(), found < 0 ? start : found) << c.pattern;
            // The reference walk moves the selection itself, so it must run after the search's own
            // index has been read and checked.
            EXPECT_EQ(found, shownWalk(pattern, start)) << c.pattern << " from " << start;
            if (start == 0) {
                EXPECT_EQ(found, c.fromFirst) << c.pattern;
            }
        }
    }
}

// A long text search says over the panels how far it got while it runs, and ends on its file.
TEST(FilesSearch, ALongTextSearchShowsHowFarItGot) {
    std::vector<std::string> many;
    // Numbering starts at 10 so that each name has two digits and the alphabetical order equals
    // the numeric one.
    for (int i = 0; i < 60; ++i) {
        many.push_back("song" + std::to_string(10 + i) + ".kar");
    }
    Fixture f(many);
    f.select(QStringLiteral("song10.kar"));
    // Each turn of the event loop (every fifth file) takes a while, as on a slow disk.
    QStringList seen;
    QTimer slow;
    // An interval of 0 fires on each turn of the event loop, so the handler samples the title
    // whenever the search lets events run. Its sleep makes the search long enough to report
    // progress.
    slow.setInterval(0);
    QObject::connect(&slow, &QTimer::timeout, [&] {
        seen << f.p().lbTxtLyric->text();
        QTest::qSleep(30);
    });
    slow.start();
    f.search(QStringLiteral("nowhere"), true);
    slow.stop();
    // Repeated readings are removed, so the counts below are separate progress steps.
    seen.removeDuplicates();
    std::vector<int> counts;
    for (const QString& text : seen) {
        const QStringList words = text.split(QLatin1Char(' '));
        // The progress text splits into six words, with the files done at index 3 and the total at
        // index 5. Other titles, such as a song's name, are passed over.
        if (text.startsWith(QStringLiteral("Поиск по тексту: ")) && words.size() == 6 &&
            words[5] == QStringLiteral("60")) {
            counts.push_back(words[3].toInt());
        }
    }
    // Two different steps at least are expected, and they may only grow. An exact number would
    // depend on timing.
    EXPECT_GE(counts.size(), 2u) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(f.told, QStringList{QStringLiteral("Песня не найдена")});
    // The progress text shares the title label, so the search must put back the title and the
    // words of the starting file.
    EXPECT_EQ(f.p().lbTxtLyric->text(), QStringLiteral("song10.kar"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("song10 two\nla"));
}

TEST(FilesSearch, RefusedWhileBusyOrWithoutTextAndAbortedByTheButton) {
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back("song" + std::to_string(10 + i) + ".kar");
    }
    Fixture f(many);

    f.state.busy = true;  // a song being prepared: the button stays down, nothing searched
    // Nothing is searched and nothing gets selected. The button stays down because the refused
    // search does not release it, so the test does that itself.
    f.search(QStringLiteral("song"), false);
    EXPECT_TRUE(f.p().cmdFindKar.value());
    EXPECT_EQ(f.p().File1->listIndex(), -1);
    f.p().cmdFindKar.setValue(false);
    EXPECT_EQ(f.p().cmdFindKar.caption(), QStringLiteral("Find Lyric"));
    f.state.busy = false;

    f.search(QStringLiteral("   "), false);  // nothing to look for: released at once
    EXPECT_FALSE(f.p().cmdFindKar.value());
    // Before this call no file was selected; the released search leaves the first one chosen.
    EXPECT_EQ(f.p().File1->listIndex(), 0);

    // The user releases the button while the search lets events run after five files.
    QTimer::singleShot(0, [&] { f.p().cmdFindKar.setValue(false); });
    f.search(QStringLiteral("nowhere"), true);
    // The start was index 0, so the five files tested are 1 to 5. An aborted search stays on the
    // file it reached and says nothing.
    EXPECT_EQ(f.p().File1->listIndex(), 5);
    EXPECT_TRUE(f.told.isEmpty());
    EXPECT_FALSE(f.state.busy);
    EXPECT_FALSE(f.p().cmdFindKar.value());
    EXPECT_EQ(f.p().cmdFindKar.caption(), QStringLiteral("Find Lyric"));
}

// ---- Play and sequencing ---------------------------------------------------------------------

TEST(FilesPlay, KaraokeFilePlaysFromItsWorkingCopyWithItsWords) {
    Fixture f;
    f.select("beta.KAR");
    Fixture::click(f.p().cmdPlayKarFile);
    // The user data folder already ends with a slash. A .KAR song is copied under the .MID
    // extension.
    const std::string copy = f.state.userDataFolder + "midiFile.MID";
    EXPECT_EQ(f.playback->file, copy);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(f.playback->playState(), PlayState::Play);
    EXPECT_EQ(f.playback->device.fileName().toStdString(), copy);
    EXPECT_EQ(f.playback->laidOut, "beta two");
    EXPECT_GT(f.files->lyrics().events.count(), 2u);
    // The interval is set only for songs with events, so 10 shows that the event table reached the
    // playback.
    EXPECT_EQ(f.playback->device.updateInterval(), 10);
    EXPECT_TRUE(f.p().isHidden());

    // Auto play off: after the song the panel is back and the sequence is over.
    f.playback->playThrough(1);
    // The state passes through Wait when the song ends; Stop shows that the continuation ran and
    // closed the sequence.
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_FALSE(f.p().isHidden());
    EXPECT_EQ(f.playback->started, QStringList{"beta.KAR"});
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("beta.KAR"));
    EXPECT_EQ(f.playback->parks, 1);
}

TEST(FilesPlay, SampledSoundPlaysWithoutWords) {
    Fixture f({"tone.wav", "tune.MP3"});
    for (const char* name : {"tone.wav", "tune.MP3"}) {
        f.select(name);
        f.p().File1->DblClick();
        EXPECT_EQ(f.playback->eventCounts.back(), 0u) << name;
        EXPECT_EQ(f.playback->device.updateInterval(), 0) << name;
        // Each song runs to its end before the next is chosen, so the two are separate sequences.
        f.playback->playThrough(1);
    }
    EXPECT_EQ(f.playback->started, (QStringList{"tone.wav", "tune.MP3"}));
    // The working copy takes the extension of its song, so a change from WAV to MP3 gives a new
    // name and the old copy has to be removed separately.
    EXPECT_EQ(f.playback->file, f.state.userDataFolder + "midiFile.MP3");
    // Each song replaced the copy of the one before.
    EXPECT_FALSE(fs::exists(f.state.userDataFolder + "midiFile.WAV"));
}

TEST(FilesPlay, TheWorkingCopyItselfAndAVanishedFileAreNotPlayed) {
    Fixture f;
    // The browser can be pointed at the user data folder, where the chosen song would be both
    // source and target of the copy. It has to be refused with the file left in place.
    writeBytes(fs::path(f.state.userDataFolder) / "midiFile.MID", karaokeSong("copy", "x"));
    f.p().Dir1->setPath(QString::fromStdString(f.state.userDataFolder));
    f.select("midiFile.MID");
    Fixture::click(f.p().cmdPlayKarFile);
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_TRUE(f.playback->started.isEmpty());
    EXPECT_TRUE(fs::exists(fs::path(f.state.userDataFolder) / "midiFile.MID"));

    f.p().Dir1->setPath(QString::fromStdString(f.songs.string()));
    f.select("alpha.kar");
    // The list is not read again, so the vanished file is still listed and the failure comes only
    // when it is played.
    fs::remove(f.songs / "alpha.kar");
    Fixture::click(f.p().cmdPlayKarFile);
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_TRUE(f.playback->started.isEmpty());
    ASSERT_EQ(f.told.size(), 1);
    EXPECT_TRUE(f.told[0].contains(QStringLiteral("alpha.kar")));
    EXPECT_FALSE(f.p().isHidden());
}

TEST(FilesPlay, AFileTooLargeToBeASongIsRefusedByNameBeforeItIsRead) {
    Fixture f;
    const fs::path huge = f.songs / "huge.kar";
    writeBytes(huge, karaokeSong("huge", "x"));
    // One byte over the limit is the smallest size that must be refused. The words at the start
    // are valid, so the size alone decides.
    fs::resize_file(huge, lyrics::kMaxSongFileBytes + 1);  // sparse: nothing to read
    f.p().File1->refresh();
    f.select("huge.kar");
    EXPECT_EQ(f.p().lbTxtLyric->text(), QStringLiteral("huge.kar"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QString());
    Fixture::click(f.p().cmdPlayKarFile);
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_TRUE(f.playback->started.isEmpty());
    // The single message comes from the play: selecting the file left the preview empty without
    // saying anything.
    ASSERT_EQ(f.told.size(), 1);
    EXPECT_TRUE(f.told[0].contains(QStringLiteral("huge.kar"))) << f.told[0].toStdString();
    EXPECT_TRUE(f.told[0].contains(QStringLiteral("too large to be a song")));
    EXPECT_FALSE(fs::exists(f.state.userDataFolder + "midiFile.MID"));
    EXPECT_FALSE(f.p().isHidden());
}

// A large song file is read while the event loop turns (the window repaints, timers run); what a
// timer's handler does meanwhile is not undone by the read when it ends.
TEST(FilesLargeFile, ItsWordsAreReadWhileTheWindowGoesOn) {
    Fixture f({"small.kar"});
    writeBytes(f.songs / "large.kar", largeSong("large", "two"));
    f.p().File1->refresh();
    int turns = 0;
    QTimer loop;
    // An interval of 0 counts turns of the event loop, so a count above zero after the select
    // shows that events ran during the read.
    loop.setInterval(0);
    QObject::connect(&loop, &QTimer::timeout, [&] { ++turns; });
    loop.start();
    f.select("large.kar");
    EXPECT_GT(turns, 0);
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("large two\nla"));

    // Another file, or none, chosen while the large one is read keeps what goes with it on show.
    for (const QString& other : {QStringLiteral("small.kar"), QString()}) {
        bool chosen = false;
        // Fires inside the select below, while the large file is being read, and so changes the
        // choice before the read has finished.
        QTimer::singleShot(0, [&] {
            chosen = true;
            // An empty name is not in the list and gives -1, which covers the case of no file
            // being chosen.
            f.p().File1->setListIndex(f.fileNames().indexOf(other));
        });
        f.select("large.kar");
        // Without this check the test could pass even if the timer had never run during the read.
        ASSERT_TRUE(chosen);
        EXPECT_EQ(f.p().lbTxtLyric->text(), other);
        // The late result of the large file must be dropped, or its words would appear under
        // another file's title.
        EXPECT_EQ(f.p().txbLyric->toPlainText(),
                  other.isEmpty() ? QString() : QStringLiteral("small two\nla"));
    }

    // Played: copied and its words extracted away from the window; a second play asked for
    // meanwhile starts nothing.
    f.select("large.kar");
    // Reset because the earlier reads have already counted turns.
    turns = 0;
    bool asked = false;
    QTimer::singleShot(0, [&] {
        asked = true;
        // Calls the handler directly while the first play is still preparing. Two preparations at
        // once would write the same working copy.
        f.files->cmdPlayKarFile_Click();
    });
    Fixture::click(f.p().cmdPlayKarFile);
    loop.stop();
    ASSERT_TRUE(asked);
    EXPECT_GT(turns, 0);
    EXPECT_EQ(f.playback->started, QStringList{"large.kar"});
    EXPECT_EQ(f.playback->laidOut, "large two");
    // Equal sizes show that the file was copied whole, although its words come only after the
    // notes.
    EXPECT_EQ(fs::file_size(f.state.userDataFolder + "midiFile.MID"),
              fs::file_size(f.songs / "large.kar"));
}

TEST(FilesPlay, AutoPlayRunsThroughTheFolderAndEndlessPlayWraps) {
    Fixture f;
    Fixture::click(f.p().chAutoPlayKar);
    f.select("beta.KAR");
    Fixture::click(f.p().cmdPlayKarFile);
    // Ten songs are allowed, but the sequence ends by itself after gamma.mid, the last in the
    // folder; alpha.kar is not reached without endless play.
    f.playback->playThrough(10);
    EXPECT_EQ(f.playback->started, (QStringList{"beta.KAR", "gamma.mid"}));
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_EQ(f.p().File1->fileName(), QStringLiteral("gamma.mid"));
    EXPECT_FALSE(f.p().isHidden());

    Fixture::click(f.p().chCiklPlayKar);
    f.playback->started.clear();
    Fixture::click(f.p().cmdPlayKarFile);
    // One start and three song ends give four entries, wrapping from gamma.mid to alpha.kar.
    f.playback->playThrough(3);
    EXPECT_EQ(f.playback->started,
              (QStringList{"gamma.mid", "alpha.kar", "beta.KAR", "gamma.mid"}));
    // A stop by the user ends the sequence.
    f.playback->stopByUser();
    // Lets a pending completion arrive before the check. The count of four then shows that it did
    // not start another song.
    QCoreApplication::processEvents();
    f.playback->device.advance(10);
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
    EXPECT_EQ(f.playback->started.size(), 4);
}

TEST(FilesPlay, OneFileFolderLoopsWithEndlessPlay) {
    Fixture f({"only.kar"});
    Fixture::click(f.p().chAutoPlayKar);
    Fixture::click(f.p().chCiklPlayKar);
    f.select("only.kar");
    Fixture::click(f.p().cmdPlayKarFile);
    f.playback->playThrough(3);
    // The next file after the only one is itself, so three ends give four starts and play is still
    // going on.
    EXPECT_EQ(f.playback->started, (QStringList{"only.kar", "only.kar", "only.kar", "only.kar"}));
    EXPECT_EQ(f.playback->playState(), PlayState::Play);
}

TEST(FilesPlay, TheClipStepComesWithEveryNextSongButNotAtTheEnd) {
    Fixture f;
    Fixture::click(f.p().chAutoPlayKar);
    f.select("alpha.kar");
    Fixture::click(f.p().cmdPlayKarFile);
    f.playback->playThrough(3);
    EXPECT_EQ(f.playback->started, (QStringList{"alpha.kar", "beta.KAR", "gamma.mid"}));
    // The recorded names show that the selection moves before the clip step. The first song takes
    // no step, and neither does the end of the sequence.
    EXPECT_EQ(f.playback->clipStepsAt, (QStringList{"beta.KAR", "gamma.mid"}));
    EXPECT_EQ(f.playback->parks, 1);
}

// ---- From outside the browser ----------------------------------------------------------------

TEST(FilesOpen, AFileFromOutsidePlaysFromItsFolderAsIfChosenThere) {
    Fixture f;
    const fs::path other = f.home.path() / "other songs";
    for (const char* name : {"a1.kar", "b2.kar", "c3.mid"}) {
        writeBytes(other / name, karaokeSong(fs::path(name).stem().string(), "two"));
    }
    // The user is elsewhere: the "Display" column, another song selected; auto play is on.
    f.select("gamma.mid");
    // Starts from another column with another song selected, so the checks below show that the
    // call itself brings the karaoke files into view.
    f.p().cmdLeft[1].setValue(true);
    Fixture::click(f.p().chAutoPlayKar);

    ASSERT_TRUE(f.files->playFromOutside(other / "b2.kar"));
    EXPECT_TRUE(f.p().cmdFixSource.value());
    EXPECT_TRUE(f.p().cmdLeft[0].value());
    EXPECT_TRUE(f.p().frmTXT->isHidden());
    EXPECT_FALSE(f.p().frmInfo[0]->isHidden());
    EXPECT_EQ(f.state.currentFolder, other.string() + "/");
    EXPECT_EQ(f.state.discImagePath, other.string() + "/rmidi.img");
    // The previous folder moves too, because selecting the file counts as a click on it.
    EXPECT_EQ(f.state.previousFolder, other.string() + "/");
    EXPECT_EQ(f.fileNames(), (QStringList{"a1.kar", "b2.kar", "c3.mid"}));
    EXPECT_EQ(f.p().lbTxtLyric->text(), QStringLiteral("b2.kar"));
    EXPECT_EQ(f.p().txbLyric->toPlainText(), QStringLiteral("b2 two\nla"));
    // Played as a double-click plays: from the working copy, with its words.
    EXPECT_EQ(f.playback->file, f.state.userDataFolder + "midiFile.MID");
    EXPECT_EQ(f.playback->laidOut, "b2 two");
    EXPECT_TRUE(f.p().isHidden());
    // Auto play goes on through that folder.
    f.playback->playThrough(5);
    // Playing goes on from the file handed over: a1.kar lies before it and is not played.
    EXPECT_EQ(f.playback->started, (QStringList{"b2.kar", "c3.mid"}));
}

// With a singers' screen the panel stays up while the song handed over plays: the keyboard goes
// on on the songs, not in the first control after the hidden disc grid (the words' text box,
// where the singer's [ and ] would be typed into the song's words).
TEST(FilesOpen, AFolderShownFromOutsideTakesTheFocusToItsSongs) {
    Fixture f;
    f.window->show();
    f.window->activateWindow();
    // Focus can be checked only in an active window, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    // The host was on the "Display" column, which the folder shown from outside hides.
    f.p().cmdLeft[1].setValue(true);
    QWidget* control = nullptr;
    // Takes the first visible control that accepts focus, so the test does not depend on which
    // controls the column holds.
    for (QWidget* w : f.p().frmTXT->findChildren<QWidget*>()) {
        if (w->isVisible() && w->focusPolicy() != Qt::NoFocus) {
            control = w;
            break;
        }
    }
    ASSERT_NE(control, nullptr);
    control->setFocus();
    // Confirms the focus is in the column about to be hidden; otherwise the final check could pass
    // without any move.
    ASSERT_EQ(QApplication::focusWidget(), control);

    const fs::path other = f.home.path() / "other songs";
    writeBytes(other / "a1.kar", karaokeSong("a1", "two"));
    ASSERT_TRUE(f.files->showFromOutside(other));
    EXPECT_EQ(QApplication::focusWidget(), f.p().File1);
}

TEST(FilesOpen, WhatTheBrowserDoesNotListIsNotPlayedAndAFolderIsShown) {
    Fixture f;
    const fs::path other = f.home.path() / "other";
    writeBytes(other / ".hidden.kar", karaokeSong("hidden", "x"));
    writeBytes(other / "shown.kar", karaokeSong("shown", "x"));
    // The file exists, but the browser leaves hidden files out, and only listed files may be
    // played.
    EXPECT_FALSE(f.files->playFromOutside(other / ".hidden.kar"));
    EXPECT_FALSE(f.files->playFromOutside(f.home.path() / "gone" / "a.kar"));
    EXPECT_TRUE(f.playback->started.isEmpty());
    EXPECT_NE(f.playback->playState(), PlayState::Play);

    EXPECT_TRUE(f.files->showFromOutside(other));
    EXPECT_EQ(f.state.currentFolder, other.string() + "/");
    EXPECT_EQ(f.fileNames(), QStringList{"shown.kar"});
    EXPECT_TRUE(f.playback->started.isEmpty());
    // A folder that cannot be read leaves the one shown before in place.
    EXPECT_FALSE(f.files->showFromOutside(f.home.path() / "gone"));
    EXPECT_EQ(f.state.currentFolder, other.string() + "/");
}

TEST(FilesSwitches, AutoPlayAndEndlessPlayFollowTheirDiscTwins) {
    Fixture f;
    window::SettingsPanel& p = f.p();
    // Endless play depends on auto play, so both boxes start disabled.
    EXPECT_FALSE(Fixture::enabled(p.chCiklPlayKar));
    EXPECT_FALSE(Fixture::enabled(p.chCiklPlay));

    Fixture::click(p.chAutoPlayKar);
    EXPECT_TRUE(p.chAutoPlay.value());
    EXPECT_TRUE(Fixture::enabled(p.chCiklPlayKar));
    EXPECT_TRUE(Fixture::enabled(p.chCiklPlay));
    Fixture::click(p.chCiklPlayKar);
    EXPECT_TRUE(p.chCiklPlay.value());

    f.switches->lbChAutoPlayKar_Click();  // the label toggles the box
    EXPECT_FALSE(p.chAutoPlayKar.value());
    EXPECT_FALSE(p.chAutoPlay.value());
    EXPECT_FALSE(Fixture::enabled(p.chCiklPlayKar));
    EXPECT_FALSE(Fixture::enabled(p.chCiklPlay));
    // Turning auto play off only disables endless play. The kept values come back into force when
    // auto play is turned on again.
    EXPECT_TRUE(p.chCiklPlayKar.value());  // values kept
    EXPECT_TRUE(p.chCiklPlay.value());
}

TEST(FilesSwitches, TheSharedFlagKeepsHandlersFromRunningInsideEachOther) {
    Fixture f;
    // While the flag is set, the click still changes its own box, but the handler leaves the twin
    // alone.
    f.state.switchUpdate = 1;  // the disc side is setting the twins
    Fixture::click(f.p().chAutoPlayKar);
    EXPECT_FALSE(f.p().chAutoPlay.value());
    f.state.switchUpdate = 0;
    // The box was already switched on by the click above, so the handler only has to carry that
    // value to its twin.
    f.switches->chAutoPlayKar_Click();
    EXPECT_TRUE(f.p().chAutoPlay.value());
}

TEST(FilesPlay, DemoSongsSingThroughWithTheirWords) {
    const fs::path demo = test_support::templatesFolder() / "demo" / "karaoke";
    // The demo songs are produced by a build target, so a missing file stops the test with a hint
    // instead of a puzzling failure later.
    ASSERT_TRUE(fs::exists(demo / "kalinka.kar")) << "build the melodrix_demo target";
    Fixture f(std::vector<std::string>{});
    for (const char* name : {"kalinka.kar", "twinkle.kar"}) {
        fs::copy_file(demo / name, f.songs / name);
    }
    f.p().File1->refresh();
    f.select("kalinka.kar");
    EXPECT_TRUE(f.p().txbLyric->toPlainText().startsWith(QStringLiteral("Калинка, калинка")))
        << f.p().txbLyric->toPlainText().toStdString();

    Fixture::click(f.p().chAutoPlayKar);
    f.p().File1->DblClick();
    // Read before play goes on, because the next song replaces these tables.
    const std::size_t kalinkaEvents = f.files->lyrics().events.count();
    EXPECT_GT(kalinkaEvents, 50u);  // one event a character
    // The display is fed: status updates run while the song plays.
    const int updatesBefore = f.playback->updates;
    f.playback->device.advance(1000);
    // One second at an interval of 10 ms allows about 100 updates; asking for more than 50 leaves
    // room for timing differences.
    EXPECT_GT(f.playback->updates, updatesBefore + 50);
    f.playback->playThrough(5);
    EXPECT_EQ(f.playback->started, (QStringList{"kalinka.kar", "twinkle.kar"}));
    // A different count shows that the second song brought its own tables.
    EXPECT_NE(f.files->lyrics().events.count(), kalinkaEvents);
    EXPECT_EQ(f.playback->playState(), PlayState::Stop);
}

// The program's own playback control and karaoke screen over the simulated device.
TEST(FilesPlay, TheProgramsPlaybackControlSingsADemoSongThrough) {
    const fs::path demo = test_support::templatesFolder() / "demo" / "karaoke";
    testApplication();
    TestFolder home;
    window::SharedState state;
    state.userDataFolder = test_support::makeUserDataFolder(home);
    const fs::path songs = home.path() / "songs";
    fs::create_directories(songs);
    for (const char* name : {"kalinka.kar", "twinkle.kar"}) {
        fs::copy_file(demo / name, songs / name);
    }
    state.currentFolder = songs.string() + "/";
    state.previousFolder = state.currentFolder;
    state.discImagePath = state.currentFolder + "rmidi.img";
    media::SimulatedMediaDevice device;
    window::MainWindow window(state, test_support::templatesFolder());
    auto* screen = new playback::KaraokeScreen(window, state);
    // The control takes the window, the state, the device and the screen by reference, so all of
    // them are made before it. As a local declared later, it is also destroyed before the window.
    playback::PlaybackControl control(window, state, device, *screen);
    FilesPanel* files = attachFilesPanel(window, state);
    // Set before the load, in the same order as in the fixture.
    files->setPlayback(&control);
    sources::PlaySwitches switches(window.panel(), state);
    window.Form_Load();
    window.Form_Activate();
    window::SettingsPanel& p = window.panel();

    Fixture::click(p.chAutoPlayKar);
    p.File1->setListIndex(0);  // kalinka.kar
    p.File1->DblClick();
    EXPECT_TRUE(p.isHidden());
    EXPECT_EQ(control.playState(), PlayState::Play);
    EXPECT_EQ(device.fileName().toStdString(), state.userDataFolder + "midiFile.MID");
    EXPECT_GT(screen->rows().pointSize, 1);  // the layout fitted the font to the words
    // Taken at the start of the song, as the picture to compare with once words have been filled.
    const QImage before = screen->widget().composed();
    device.advance(4000);
    EXPECT_GT(screen->tick().currentEvent(), 10);  // the words are being filled
    EXPECT_NE(screen->widget().composed(), before);

    // The normal end hands over to the next file, whose end closes the sequence.
    for (int s = 0; s < 600 && p.File1->listIndex() == 0; ++s) {
        // The index leaves 0 when the sequencing moves to the second file, and that ends the loop.
        // The limit of 600 simulated seconds makes a lost end signal fail the test instead of
        // hanging it.
        device.advance(1000);
    }
    EXPECT_EQ(p.File1->fileName(), QStringLiteral("twinkle.kar"));
    EXPECT_EQ(control.playState(), PlayState::Play);
    for (int s = 0; s < 600 && control.playState() == PlayState::Play; ++s) {
        device.advance(1000);
    }
    EXPECT_EQ(control.playState(), PlayState::Stop);
    EXPECT_FALSE(p.isHidden());
    // Updates must stop with the song, or the display would go on being driven with nothing
    // playing.
    EXPECT_EQ(device.updateInterval(), 0);
}

// ---- Play-list folders -----------------------------------------------------------------------

TEST(FilesPlayLists, AddGoesToTheDefaultTheChosenOrTheTypedList) {
    Fixture f;
    EXPECT_TRUE(f.listNames().isEmpty());
    f.select("alpha.kar");
    // With no list chosen and no name typed, the song goes to the default list, whose folder is
    // made on first use.
    Fixture::click(f.p().cmdAddLyric[0]);
    EXPECT_TRUE(fs::exists(f.playLists() / "No Set Play List" / "alpha.kar"));
    EXPECT_EQ(f.listNames(), QStringList{"No Set Play List"});

    // The spaces around the typed name are trimmed, so the folder is called "party".
    f.p().txtNewPLKar->setText(QStringLiteral("  party "));
    Fixture::click(f.p().cmdAddLyric[0]);
    EXPECT_TRUE(fs::exists(f.playLists() / "party" / "alpha.kar"));
    fs::create_directories(f.playLists() / "Zebra");
    // Zebra was made directly on disk, so the list is emptied and read again to show it.
    f.p().lstPLKar->clear();
    f.files->readFileSys(f.playLists().string());
    // The order ignores case; by plain character codes Zebra would come before party.
    EXPECT_EQ(f.listNames(), (QStringList{"No Set Play List", "party", "Zebra"}));

    // Choosing an item fills the name and keeps the choice.
    f.select("beta.KAR");
    // Filling in the name changes the text box, whose handler normally drops the choice. A change
    // made by the choice itself must not do that.
    f.p().lstPLKar->setCurrentRow(2);
    EXPECT_EQ(f.p().txtNewPLKar->text(), QStringLiteral("Zebra"));
    EXPECT_EQ(f.p().lstPLKar->currentRow(), 2);
    Fixture::click(f.p().cmdAddLyric[0]);
    EXPECT_TRUE(fs::exists(f.playLists() / "Zebra" / "beta.KAR"));
    EXPECT_EQ(f.p().lstPLKar->currentRow(), -1);  // the list was rebuilt

    // Editing the name after choosing drops the choice: the typed name wins.
    f.p().lstPLKar->setCurrentRow(2);
    f.p().txtNewPLKar->setText(QStringLiteral("Zebra 2"));
    EXPECT_EQ(f.p().lstPLKar->currentRow(), -1);
    Fixture::click(f.p().cmdAddLyric[0]);
    EXPECT_TRUE(fs::exists(f.playLists() / "Zebra 2" / "beta.KAR"));
    EXPECT_TRUE(f.asked.isEmpty());
}

TEST(FilesPlayLists, OverwriteAsksWithNoAsTheSafeAnswer) {
    Fixture f;
    const fs::path target = f.playLists() / "No Set Play List" / "alpha.kar";
    // Five bytes that cannot be mistaken for the song, so the size alone tells whether the file
    // was replaced.
    writeText(target, "older");
    f.select("alpha.kar");
    Fixture::click(f.p().cmdAddLyric[0]);
    EXPECT_EQ(f.asked, QStringList{QStringLiteral(
                           "Выбранная песни уже есть в выбранном каталоге.|Перезаписать?")});
    EXPECT_EQ(fs::file_size(target), 5u);
    f.answer = true;
    Fixture::click(f.p().cmdAddLyric[0]);
    EXPECT_EQ(fs::file_size(target), fs::file_size(f.songs / "alpha.kar"));

    // Adding a list's own song to its own list loses nothing, and says so.
    f.p().Dir1->setPath(QString::fromStdString(target.parent_path().string()));
    f.select("alpha.kar");
    f.told.clear();
    Fixture::click(f.p().cmdAddLyric[0]);
    // The answer is still Yes here, but source and target are the same file, so the song must stay
    // whole and the user is told instead of a copy being made.
    EXPECT_EQ(fs::file_size(target), fs::file_size(f.songs / "alpha.kar"));
    EXPECT_EQ(f.told, QStringList{QStringLiteral("Эта песня уже есть в этом плей-листе.")});
}

TEST(FilesPlayLists, NamesThatLeaveTheRootAreRefused) {
    Fixture f;
    f.select("alpha.kar");
    // Covers the parent folder, both kinds of slash, a control character, and a name that becomes
    // a single dot once trimmed.
    for (const char* name : {"../escape", "..", "a/b", " . ", "x\ty", "sub\\dir"}) {
        f.told.clear();
        f.p().txtNewPLKar->setText(QString::fromUtf8(name));
        Fixture::click(f.p().cmdAddLyric[0]);
        ASSERT_EQ(f.told.size(), 1) << name;
        EXPECT_TRUE(f.told[0].startsWith(QStringLiteral("Недопустимое имя плей-листа"))) << name;
    }
    EXPECT_FALSE(fs::exists(fs::path(f.state.userDataFolder) / "escape"));
    // No subfolder at all may appear, since a refused name must not leave a partly made path
    // behind.
    EXPECT_TRUE(subfolderNames(f.playLists()).empty());
}

TEST(FilesPlayLists, DeletingTheLastSongRemovesTheListAndShowsTheRoot) {
    Fixture f;
    writeBytes(f.playLists() / "Party" / "alpha.kar", karaokeSong("alpha", "x"));
    writeBytes(f.playLists() / "Party" / "beta.kar", karaokeSong("beta", "x"));
    f.files->readFileSys(f.playLists().string());
    f.p().Dir1->setPath(QString::fromStdString((f.playLists() / "Party").string()));

    f.select("alpha.kar");
    // The answer is still No at this point, so the song has to survive the click.
    Fixture::click(f.p().cmdDelLyric[0]);  // answered No
    EXPECT_TRUE(fs::exists(f.playLists() / "Party" / "alpha.kar"));
    f.answer = true;
    Fixture::click(f.p().cmdDelLyric[0]);
    EXPECT_FALSE(fs::exists(f.playLists() / "Party" / "alpha.kar"));
    EXPECT_EQ(f.fileNames(), QStringList{"beta.kar"});
    // The deleted song was the chosen one, so its title goes too, although the list still has
    // another file.
    EXPECT_EQ(f.p().lbTxtLyric->text(), QString());

    f.select("beta.kar");
    Fixture::click(f.p().cmdDelLyric[0]);
    // Removing the last song empties the folder, and the empty list goes with it. The browser must
    // then leave for the root, since its own folder no longer exists.
    EXPECT_FALSE(fs::exists(f.playLists() / "Party"));
    EXPECT_EQ(f.state.currentFolder, f.playLists().string() + "/");
    EXPECT_TRUE(f.listNames().isEmpty());
    // One question for each of the three clicks, including the one answered No.
    EXPECT_EQ(f.asked.size(), 3);
    EXPECT_EQ(f.asked[0], QStringLiteral("Удаление песни из плей-листа|Удалить?"));
}

TEST(FilesPlayLists, DeleteOutsideTheRootDoesNothingAndAsksNothing) {
    Fixture f;
    // A folder whose path holds the root's text but lies elsewhere, reached by a link.
    fs::create_directories(f.playLists());
    // The link points at the folder that holds songs, so trap/songs begins with the root's path
    // but really is the songs folder. Comparing paths as text would accept it; links have to be
    // resolved first.
    fs::create_directory_symlink(f.home.path(), f.playLists() / "trap");
    // With Yes prepared, any question asked would lead to a deletion, so the surviving file and
    // the empty list of questions both count.
    f.answer = true;
    for (const fs::path& folder : {f.songs, f.playLists() / "trap" / "songs"}) {
        f.p().Dir1->setPath(QString::fromStdString(folder.string()));
        f.select("alpha.kar");
        Fixture::click(f.p().cmdDelLyric[0]);
    }
    EXPECT_TRUE(fs::exists(f.songs / "alpha.kar"));
    EXPECT_TRUE(f.asked.isEmpty());
}

}  // namespace
}  // namespace melodrix::files
