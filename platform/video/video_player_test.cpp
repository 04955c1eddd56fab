#include "platform/video/simulated_video_player.h"
#include "platform/video/system_video_player.h"

#include <fstream>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/test_folder.h"

namespace melodrix::video {
namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "video_player_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication instance(argc, argv);
    return instance;
}

QString fixture(const char* name) {
    return QStringLiteral(VIDEO_FIXTURES "/") + QLatin1String(name);
}

TEST(SystemVideoPlayerTest, DeliversFramesAndStartsOverAtTheEnd) {
    app();
    SystemVideoPlayer player;
    QSignalSpy frames(&player, &VideoPlayer::frameReady);
    QSignalSpy rewound(&player, &VideoPlayer::positionChange);
    QSignalSpy failed(&player, &VideoPlayer::failed);
    player.setFileName(fixture("clip.mpg"));
    player.play();
    ASSERT_TRUE(rewound.wait(5000)) << "the 1 s clip ran to its end";
    EXPECT_NEAR(rewound.first().at(0).toDouble(), 1.0, 0.2);
    EXPECT_EQ(rewound.first().at(1).toDouble(), 0.0);
    EXPECT_GT(frames.count(), 10);
    EXPECT_EQ(player.currentFrame().size(), QSize(160, 120));
    // It plays on after starting over.
    const auto before = frames.count();
    QTest::qWait(300);
    EXPECT_GT(frames.count(), before);
    EXPECT_TRUE(failed.isEmpty());
    player.stop();
}

TEST(SystemVideoPlayerTest, ClipsThatCannotBeShownAreReported) {
    app();
    TestFolder folder;
    const auto garbage = folder.path() / "garbage.mpg";
    std::ofstream(garbage, std::ios::binary) << std::string(4000, '\x5a');

    SystemVideoPlayer player;
    QSignalSpy failed(&player, &VideoPlayer::failed);
    const QString clips[] = {fixture("sound_only.mpg"), QString::fromStdString(garbage.string()),
                             fixture("no_such_clip.mpg")};
    for (const auto& clip : clips) {
        failed.clear();
        player.setFileName(clip);
        player.play();
        ASSERT_TRUE(failed.count() == 1 || failed.wait(5000)) << clip.toStdString();
        EXPECT_FALSE(failed.first().first().toString().isEmpty());
        QTest::qWait(50);
        EXPECT_EQ(failed.count(), 1) << "one notice per clip";
    }
    // The same player goes on with a good clip.
    QSignalSpy frames(&player, &VideoPlayer::frameReady);
    player.setFileName(fixture("clip.mpg"));
    player.play();
    EXPECT_TRUE(frames.wait(5000));
    player.stop();
}

TEST(SimulatedVideoPlayerTest, FramesEndOfClipClickAndLayout) {
    app();
    SimulatedVideoPlayer player;
    QSignalSpy frames(&player, &VideoPlayer::frameReady);
    QSignalSpy rewound(&player, &VideoPlayer::positionChange);
    QSignalSpy failed(&player, &VideoPlayer::failed);
    QSignalSpy layout(&player, &VideoPlayer::layoutChanged);
    QSignalSpy clicks(&player, &VideoPlayer::click);

    player.setClipLengthMs(1000);
    player.setFileName(fixture("clip.mpg"));
    player.advance(100);
    EXPECT_TRUE(frames.isEmpty()) << "nothing before Play";
    player.play();
    for (int i = 0; i < 25; ++i) player.advance(100);
    EXPECT_EQ(rewound.count(), 2);
    EXPECT_EQ(player.clipPositionMs(), 500);
    EXPECT_EQ(frames.count(), 26);

    player.setWidth(800);
    player.setHeight(600);
    player.setTop(0);
    player.setVisible(true);
    player.setTop(0);
    EXPECT_EQ(layout.count(), 4);
    EXPECT_EQ(player.geometry(), QRect(0, 0, 800, 600));
    player.reportClick(1, 0, 10, 20);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.first().at(3).toInt(), 20);

    player.setFileName(fixture("no_such_clip.mpg"));
    player.play();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(player.isPlaying());
}

}  // namespace
}  // namespace melodrix::video
