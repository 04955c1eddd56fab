// The singers' screen on two monitors (the offscreen platform's screens come from
// testing/two_screens.json: LEFT 1280 × 1024 at 0,0 and RIGHT 1920 × 1080 beside it).
#include <algorithm>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/grid/folder_lists.h"
#include "player/playback/ui/singers_screen.h"
#include "player/sources/source_dialogs.h"
#include "player/window/singers_screen_setting.h"
#include "tests/support/backgrounds_fixture.h"

namespace melodrix::backgrounds {
namespace {

using testing::BackgroundsFixture;

QWidget* singersWindow(BackgroundsFixture& f) { return f.screen->widget().window(); }

void choose(BackgroundsFixture& f, const QString& name) {
    QComboBox* list = f.p().cmbSingersScreen;
    const int index = list->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The page's rows, as the walk printed them.
std::vector<Rect> printedRows(BackgroundsFixture& f) {
    std::vector<Rect> regions;
    for (const auto& r : f.screen->rows().regions) {
        if (r) regions.push_back(*r);
    }
    return regions;
}

bool inside(const std::vector<Rect>& regions, QSize area) {
    return !regions.empty() && std::all_of(regions.begin(), regions.end(), [&](const Rect& r) {
        return r.left >= 0 && r.top >= 0 && r.right <= area.width() && r.bottom <= area.height();
    });
}

TEST(SingersScreen, TheWordsOnTheChosenMonitorThePanelStaysWithTheHost) {
    BackgroundsFixture f(5, 0);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QComboBox* list = f.p().cmbSingersScreen;
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("нет"));
    EXPECT_EQ(list->currentIndex(), 0);  // none by default: everything on the main window
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(singersWindow(f), f.window.get());

    choose(f, QStringLiteral("RIGHT"));
    QWidget* singers = singersWindow(f);
    ASSERT_NE(singers, f.window.get());
    EXPECT_TRUE(singers->isVisible());
    EXPECT_TRUE(singers->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(singers->geometry(), QRect(1280, 0, 1920, 1080));
    EXPECT_EQ(f.screen->widget().size(), QSize(1920, 1080));
    EXPECT_EQ(f.state.lyricAreaWidth, 1920);
    EXPECT_EQ(f.state.lyricAreaHeight, 1080);
    EXPECT_EQ(f.player->width(), 1920);  // a clip plays at the singers' size
    EXPECT_EQ(window::readSingersScreen(f.state.userDataFolder), "RIGHT");
    // The main window keeps to the host's monitor.
    EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(f.window->geometry()));

    // A song: the words are laid out for the singers' screen, the panel stays usable.
    f.startSong(3);
    EXPECT_EQ(f.screen->rows().areaWidth, 1920);
    EXPECT_TRUE(f.shown(&f.p()));
    EXPECT_EQ(f.control->playState(), window::PlayState::Play);
    // Esc on the singers' screen stops the song as it does on the main window.
    QTest::keyClick(singers, Qt::Key_Escape);
    EXPECT_EQ(f.control->playState(), window::PlayState::Stop);
    EXPECT_TRUE(f.shown(&f.p()));

    // Switching the main window's mode changes nothing of the singers' screen.
    f.p().cmdScreen.setValue(true);
    EXPECT_EQ(f.state.lyricAreaWidth, 1920);
    f.p().cmdScreen.setValue(false);

    // "нет": the karaoke screen comes back to the main window.
    choose(f, QStringLiteral("нет"));
    EXPECT_EQ(singersWindow(f), f.window.get());
    EXPECT_FALSE(singers->isVisible());
    EXPECT_EQ(f.state.lyricAreaWidth, 793);
    EXPECT_EQ(f.screen->widget().size(), QSize(793, 529));
    EXPECT_EQ(window::readSingersScreen(f.state.userDataFolder), "");
    f.startSong(3);
    EXPECT_FALSE(f.shown(&f.p()));  // as always with one screen
}

// The singers' monitor gone while a song plays (unplugged, or "нет" chosen): the song goes on
// on the main window, over the panel as on one monitor; a monitor taken mid-song gives the
// host the panel back.
TEST(SingersScreen, AMonitorChangedMidSongLeavesTheSongInSight) {
    BackgroundsFixture f(1, 0);
    choose(f, QStringLiteral("RIGHT"));
    f.startSong(3);
    ASSERT_TRUE(f.shown(&f.p()));
    f.device.advance(2700);  // rows 1 and 2 begun (10 and 20 sixteenths)
    const auto printed = [&f] { return printedRows(f); };
    ASSERT_TRUE(inside(printed(), QSize(1920, 1080)));
    const int filled = f.screen->tick().currentEvent();

    choose(f, QStringLiteral("нет"));
    ASSERT_EQ(singersWindow(f), f.window.get());
    EXPECT_EQ(f.control->playState(), window::PlayState::Play);
    EXPECT_FALSE(f.shown(&f.p())) << "the panel would hide the song's words";
    EXPECT_EQ(f.screen->widget().size(), f.window->size());
    // The words laid out again for the window, the page and its fill printed there anew.
    EXPECT_EQ(f.screen->rows().areaWidth, f.window->width());
    EXPECT_TRUE(inside(printed(), f.window->size()));
    EXPECT_EQ(f.screen->tick().currentEvent(), filled);

    choose(f, QStringLiteral("RIGHT"));
    ASSERT_NE(singersWindow(f), f.window.get());
    EXPECT_EQ(f.control->playState(), window::PlayState::Play);
    EXPECT_TRUE(f.shown(&f.p())) << "the host's panel, as for a song started there";
    EXPECT_EQ(f.screen->rows().areaWidth, 1920);
    EXPECT_TRUE(inside(printed(), QSize(1920, 1080)));
    f.device.advance(1300);  // row 3 fills in the new place
    EXPECT_EQ(f.control->playState(), window::PlayState::Play);
    EXPECT_TRUE(inside(printed(), QSize(1920, 1080)));
}

// One monitor: the window's size changes while a song plays (the window system's full-screen
// answer comes after the song started, a window manager resizes it). The words follow.
TEST(SingersScreen, TheMainWindowResizedMidSongLaysTheWordsOutAgain) {
    BackgroundsFixture f(1, 0);
    f.startSong(3);
    f.device.advance(2700);  // rows 1 and 2 begun
    const QSize before = f.window->size();
    const std::vector<Rect> small = printedRows(f);
    ASSERT_TRUE(inside(small, before));
    const int filled = f.screen->tick().currentEvent();

    f.window->resize(1280, 1024);
    EXPECT_EQ(f.control->playState(), window::PlayState::Play);
    EXPECT_EQ(f.screen->rows().areaWidth, 1280);
    const std::vector<Rect> large = printedRows(f);
    EXPECT_TRUE(inside(large, QSize(1280, 1024)));
    // Printed anew, not merely laid out: the page stands elsewhere now.
    EXPECT_EQ(large.size(), small.size());
    EXPECT_NE(large.front().bottom, small.front().bottom);
    EXPECT_EQ(f.screen->tick().currentEvent(), filled);

    f.window->resize(before);
    EXPECT_EQ(f.screen->rows().areaWidth, before.width());
    EXPECT_TRUE(inside(printedRows(f), before));
}

TEST(SingersScreen, RememberedAcrossRunsAndAGoneMonitorFallsBackToOneScreen) {
    const struct {
        const char* stored;
        bool ownWindow;
        int listed;
    } cases[] = {
        {"RIGHT", true, 2},    // the next run opens it again
        {"LEFT", true, 1},     // either monitor
        {"HDMI-9", false, 0},  // unplugged since: the main window shows the words
    };
    for (const auto& c : cases) {
        // Written before the main window loads, as a former run left it.
        BackgroundsFixture probe(1, 0);
        window::rememberSingersScreen(probe.state.userDataFolder, c.stored);
        probe.window->Form_Load();
        EXPECT_EQ(singersWindow(probe) != probe.window.get(), c.ownWindow) << c.stored;
        EXPECT_EQ(probe.p().cmbSingersScreen->currentIndex(), c.listed) << c.stored;
        // The stored choice is kept for when the monitor is back.
        EXPECT_EQ(window::readSingersScreen(probe.state.userDataFolder), c.stored);
    }
}

// While a song plays on the singers' screen the panel stays up, and the singer's key and tempo
// keys still reach the song: on the singers' window always, on the main window unless the focus
// is in a control that moves or edits with them (where the host chooses the next song).
TEST(SingersScreen, TheSingersKeysReachTheSongWhileThePanelStaysUp) {
    BackgroundsFixture f(1, 0);
    choose(f, QStringLiteral("RIGHT"));
    QWidget* singers = singersWindow(f);
    ASSERT_NE(singers, f.window.get());
    f.startSong(3);
    ASSERT_TRUE(f.shown(&f.p()));

    singers->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(singers));
    QTest::keyClick(singers, Qt::Key_Up);
    QTest::keyClick(singers, Qt::Key_Right);
    EXPECT_EQ(f.device.transpose(), 1);
    EXPECT_EQ(f.device.tempoPercent(), 105);
    // Said where the singer looks.
    EXPECT_EQ(f.control->keyTempoLabel().window(), singers);
    EXPECT_TRUE(f.control->keyTempoLabel().isVisible());
    EXPECT_EQ(f.control->keyTempoLabel().text(), QStringLiteral("Темп 105 %"));

    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    const struct {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        int transpose;
        int tempo;
    } cases[] = {
        // each row goes on from where the one before left the song
        {"the folder list moves", f.p().Dir1, Qt::Key_Up, 1, 105},
        {"the search box edits", f.p().txtFindKar, Qt::Key_Backspace, 1, 105},
        {"a button: the key", f.p().cmdAbout.widget(), Qt::Key_Down, 0, 105},
        {"a button: the tempo", f.p().cmdAbout.widget(), Qt::Key_Left, 0, 100},
        {"a button: back to normal", f.p().cmdAbout.widget(), Qt::Key_Backspace, 0, 100},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.focus->isVisible()) << c.name;
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus) << c.name;
        QTest::keyClick(c.focus, c.key);
        EXPECT_EQ(f.device.transpose(), c.transpose) << c.name;
        EXPECT_EQ(f.device.tempoPercent(), c.tempo) << c.name;
        EXPECT_EQ(f.control->playState(), window::PlayState::Play) << c.name;
    }
    f.p().cmdAbout.widget()->setFocus();
    QTest::keyClick(f.p().cmdAbout.widget(), Qt::Key_Up);
    EXPECT_EQ(f.device.transpose(), 1);

    // Once the song is stopped the keys are the controls' own again.
    QTest::keyClick(singers, Qt::Key_Escape);
    ASSERT_EQ(f.control->playState(), window::PlayState::Stop);
    QTest::keyClick(singers, Qt::Key_Up);
    QTest::keyClick(f.p().cmdAbout.widget(), Qt::Key_Up);
    EXPECT_EQ(f.device.transpose(), 1);
}

// A box never covers the singers' words: the panels' boxes open over the main window, for the
// window system too (transient for it), even while the singers' window is the active one.
TEST(SingersScreen, BoxesOpenOverTheMainWindowNotTheSingersScreen) {
    BackgroundsFixture f(1, 0);
    choose(f, QStringLiteral("RIGHT"));
    QWidget* singers = singersWindow(f);
    ASSERT_NE(singers, f.window.get());
    f.startSong(3);
    singers->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(singers));

    QWidget* over = nullptr;
    QWindow* transientFor = nullptr;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            over = box->parentWidget()->window();
            transientFor = box->windowHandle()->transientParent();
            box->close();
        }
    });
    sources::messageBox (&f.p())(QStringLiteral("Плей-лист не найден"));
    EXPECT_EQ(over, f.window.get());
    EXPECT_EQ(transientFor, f.window->windowHandle());
}

}  // namespace
}  // namespace melodrix::backgrounds
