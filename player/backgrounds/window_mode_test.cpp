// Window and full-screen mode on a 1024 × 768 screen (the offscreen platform's screen comes from
// testing/screen_1024x768.json, given by the test's environment).
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include "tests/support/backgrounds_fixture.h"

namespace melodrix::backgrounds {
namespace {

using testing::BackgroundsFixture;

TEST(WindowMode, FullScreenAndBackOnA1024By768Screen) {
    BackgroundsFixture f(5, 0);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));

    // Window mode after the activation: the panel's size, centred (115.5 and 119.5 go to the
    // even neighbours); the panel at (0, 0).
    EXPECT_EQ(f.window->geometry(), QRect(116, 120, 793, 529));
    EXPECT_EQ(f.p().pos(), QPoint(0, 0));

    // The window system's full-screen state, not a size and place of the program's own.
    f.p().cmdScreen.setValue(true);
    EXPECT_EQ(f.window->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_TRUE(f.window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f.window->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(f.p().pos(), QPoint(116, 120));
    EXPECT_TRUE(f.shown(&f.p()));
    EXPECT_EQ(f.state.lyricAreaWidth, 1024);
    EXPECT_EQ(f.state.lyricAreaHeight, 768);
    EXPECT_EQ(f.player->width(), 1024);
    EXPECT_EQ(f.player->height(), 768);
    EXPECT_EQ(f.player->top(), 2000);  // parked until a clip plays
    const QImage fullScreen = f.preparedFile();
    EXPECT_EQ(fullScreen.size(), QSize(1024, 768));
    EXPECT_EQ(f.window->picture().size(), QSize(1024, 768));
    EXPECT_EQ(f.p().imgTxt->pixmap().size(), QSize(1024, 768));  // shown shrunk
    EXPECT_EQ(f.state.pictureState, window::PictureState::Prepared);
    // What is seen behind the panel is the new picture, over the whole screen.
    const QImage seen = f.seen();
    EXPECT_EQ(seen.size(), QSize(1024, 768));
    EXPECT_EQ(seen.pixelColor(1020, 764), fullScreen.pixelColor(1020, 764));

    // Back to window mode: centred again, the panel at (0, 0), the full-screen picture kept.
    f.p().cmdScreen.setValue(false);
    EXPECT_FALSE(f.window->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(f.window->geometry(), QRect(116, 120, 793, 529));
    EXPECT_EQ(f.p().pos(), QPoint(0, 0));
    EXPECT_EQ(f.state.lyricAreaWidth, 793);
    EXPECT_EQ(f.state.lyricAreaHeight, 529);
    EXPECT_EQ(f.player->width(), 793);
    EXPECT_EQ(f.window->picture().size(), QSize(1024, 768));
    EXPECT_EQ(f.preparedFile(), fullScreen);
}

TEST(WindowMode, TheLayoutFollowsTheSizeTheWindowSystemGives) {
    // A compositor answers the full-screen state with a size of its own, and may do so later
    // (or change it: another monitor, a panel): the words are laid out in what the window has.
    BackgroundsFixture f(5, 0);
    f.p().cmdScreen.setValue(true);
    f.window->resize(1000, 700);
    EXPECT_EQ(f.state.lyricAreaWidth, 1000);
    EXPECT_EQ(f.state.lyricAreaHeight, 700);
    EXPECT_EQ(f.player->width(), 1000);
    EXPECT_EQ(f.player->height(), 700);
    EXPECT_EQ(f.p().pos(), QPoint(104, 86));  // (1000 - 793) / 2 = 103.5 → 104
    EXPECT_EQ(f.screen->widget().size(), QSize(1000, 700));
    f.startSong(3);
    EXPECT_EQ(f.screen->rows().areaWidth, 1000);
}

}  // namespace
}  // namespace melodrix::backgrounds
