/*
 * Tests both players and the conversion of decoded frames to pictures. The system player runs real
 * files, so its tests wait for signals with a time limit; the simulated player is stepped by hand,
 * so its counts are exact. The colour test builds tiny frames with frameOf() and compares the
 * pictures through near(). Each test calls app() first, because Qt needs its application object
 * before the players can work with events.
 */
#include "platform/video/frame_image.h"
#include "platform/video/simulated_video_player.h"
#include "platform/video/system_video_player.h"

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/test_folder.h"

namespace melodrix::video {
namespace {

// Made at the first call and shared by the tests, since Qt permits one application object at a
// time. The arguments are static because QGuiApplication keeps referring to them for its whole
// life.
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
    // wait() runs the event loop, which the player's queued conversions need; five seconds leaves
    // room for loading on top of the clip's own second.
    ASSERT_TRUE(rewound.wait(5000)) << "the 1 s clip ran to its end";
    EXPECT_NEAR(rewound.first().at(0).toDouble(), 1.0, 0.2);
    EXPECT_EQ(rewound.first().at(1).toDouble(), 0.0);
    // A lower bound, not an exact count: frames that arrive close together are converted as one.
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
        // A missing file fails inside play(), so its signal is already counted and waiting for
        // another would time out. The other clips may report later, from the event loop.
        ASSERT_TRUE(failed.count() == 1 || failed.wait(5000)) << clip.toStdString();
        EXPECT_FALSE(failed.first().first().toString().isEmpty());
        // Leaves time for a second report, such as a player error beside the invalid status, which
        // fail() has to swallow.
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

// A 4 × 2 frame of `format`: left half colour a, right half colour b, given as Y, U, V.
struct Yuv {
    int y, u, v;
};

// These formats keep one U and V pair for each 2 × 2 block of pixels, so a 4 × 2 frame holds two
// pairs: the first colours the left half, the second the right.
QVideoFrame frameOf(QVideoFrameFormat::PixelFormat pixelFormat, Yuv a, Yuv b,
                    QVideoFrameFormat::ColorSpace space, QVideoFrameFormat::ColorRange range) {
    QVideoFrameFormat format(QSize(4, 2), pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int row = 0; row < 2; ++row) {
        uchar* y = frame.bits(0) + row * frame.bytesPerLine(0);
        y[0] = y[1] = static_cast<uchar>(a.y);
        y[2] = y[3] = static_cast<uchar>(b.y);
    }
    const auto put = [](uchar* at, Yuv c, bool swap) {
        at[0] = static_cast<uchar>(swap ? c.v : c.u);
        at[1] = static_cast<uchar>(swap ? c.u : c.v);
    };
    switch (pixelFormat) {
        case QVideoFrameFormat::Format_YUV420P:
        case QVideoFrameFormat::Format_YV12: {
            // YV12 stores V in plane 1 and U in plane 2, the reverse of YUV420P.
            const bool yv12 = pixelFormat == QVideoFrameFormat::Format_YV12;
            uchar* u = frame.bits(yv12 ? 2 : 1);
            uchar* v = frame.bits(yv12 ? 1 : 2);
            u[0] = static_cast<uchar>(a.u);
            u[1] = static_cast<uchar>(b.u);
            v[0] = static_cast<uchar>(a.v);
            v[1] = static_cast<uchar>(b.v);
            break;
        }
        default:  // NV12, NV21
            put(frame.bits(1), a, pixelFormat == QVideoFrameFormat::Format_NV21);
            // Here the pairs lie interleaved in plane 1, U first for NV12 and V first for NV21. A
            // pair takes two bytes, so the right half's starts at offset 2.
            put(frame.bits(1) + 2, b, pixelFormat == QVideoFrameFormat::Format_NV21);
            break;
    }
    frame.unmap();
    return frame;
}

// Y, U and V are rounded to whole bytes, so the exact RGB value may be out of reach; three steps
// per channel are allowed.
bool near(QColor seen, QColor want) {
    return std::abs(seen.red() - want.red()) <= 3 && std::abs(seen.green() - want.green()) <= 3 &&
           std::abs(seen.blue() - want.blue()) <= 3;
}

TEST(FrameImageTest, DecodedFramesBecomeRgbPicturesOfTheirColours) {
    app();
    using F = QVideoFrameFormat;
    // Video range puts black at Y = 16 and white at Y = 235: with U and V at 128, (235 - 16) * 255
    // / 219 gives 255. Full range reaches white only at Y = 255, so a conversion that ignores the
    // frame's range misses the wanted colours.
    struct Case {
        F::PixelFormat format;
        F::ColorSpace space;
        F::ColorRange range;
        Yuv a, b;
        QColor wantA, wantB;
    };
    // Reference values: BT.601 and BT.709 test colours (video range unless said otherwise).
    const Case cases[] = {
        {F::Format_YUV420P,
         F::ColorSpace_BT601,
         F::ColorRange_Video,
         {235, 128, 128},
         {16, 128, 128},
         Qt::white,
         Qt::black},
        {F::Format_YUV420P,
         F::ColorSpace_BT601,
         F::ColorRange_Video,
         {81, 90, 240},
         {145, 54, 34},
         QColor(255, 0, 0),
         QColor(0, 255, 0)},
        {F::Format_YV12,
         F::ColorSpace_BT601,
         F::ColorRange_Video,
         {81, 90, 240},
         {41, 240, 110},
         QColor(255, 0, 0),
         QColor(0, 0, 255)},
        {F::Format_NV12,
         F::ColorSpace_BT709,
         F::ColorRange_Video,
         {63, 102, 240},
         {173, 42, 26},
         QColor(255, 0, 0),
         QColor(0, 255, 0)},
        {F::Format_NV21,
         F::ColorSpace_BT709,
         F::ColorRange_Video,
         {32, 240, 118},
         {63, 102, 240},
         QColor(0, 0, 255),
         QColor(255, 0, 0)},
        {F::Format_YUV420P,
         F::ColorSpace_BT601,
         F::ColorRange_Full,
         {255, 128, 128},
         {76, 85, 255},
         Qt::white,
         QColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        const QImage image = imageOfFrame(frameOf(c.format, c.a, c.b, c.space, c.range));
        ASSERT_EQ(image.size(), QSize(4, 2));
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        // Together with the right-hand points below, these touch both rows and all four columns,
        // so a slip in row stride or chroma position shows up.
        for (const QPoint at : {QPoint(0, 0), QPoint(1, 1)}) {
            EXPECT_TRUE(near(image.pixelColor(at), c.wantA))
                << int(c.format) << " left " << image.pixelColor(at).name().toStdString();
        }
        for (const QPoint at : {QPoint(2, 1), QPoint(3, 0)}) {
            EXPECT_TRUE(near(image.pixelColor(at), c.wantB))
                << int(c.format) << " right " << image.pixelColor(at).name().toStdString();
        }
    }

    // Packed RGB is copied as it is; an invalid frame gives nothing.
    QVideoFrame bgra(QVideoFrameFormat(QSize(2, 1), F::Format_BGRA8888));
    ASSERT_TRUE(bgra.map(QVideoFrame::WriteOnly));
    const uchar pixels[] = {0, 0, 255, 255, 255, 0, 0, 255};  // B G R A: red, blue
    std::memcpy(bgra.bits(0), pixels, sizeof pixels);
    bgra.unmap();
    const QImage packed = imageOfFrame(bgra);
    EXPECT_EQ(packed.format(), QImage::Format_RGB32);
    EXPECT_EQ(packed.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(packed.pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_TRUE(imageOfFrame(QVideoFrame()).isNull());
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
    // Before play() the call returns without moving the clock, so the counting below starts at
    // position 0.
    player.advance(100);
    EXPECT_TRUE(frames.isEmpty()) << "nothing before Play";
    player.play();
    for (int i = 0; i < 25; ++i) player.advance(100);
    // 25 steps of 100 ms make 2500 ms: the clip ends at 1000 and 2000, and 500 remain.
    EXPECT_EQ(rewound.count(), 2);
    EXPECT_EQ(player.clipPositionMs(), 500);
    // One frame comes from play() and one from each of the 25 steps; a step that crosses the clip
    // end still delivers a single frame.
    EXPECT_EQ(frames.count(), 26);

    player.setWidth(800);
    player.setHeight(600);
    player.setTop(0);
    player.setVisible(true);
    player.setTop(0);
    // Width, height, top and visibility change once each, the top from kParkedTop to 0; the second
    // setTop(0) changes nothing and stays silent.
    EXPECT_EQ(layout.count(), 4);
    EXPECT_EQ(player.geometry(), QRect(0, 0, 800, 600));
    player.reportClick(1, 0, 10, 20);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.first().at(3).toInt(), 20);

    player.setFileName(fixture("no_such_clip.mpg"));
    player.play();
    EXPECT_EQ(failed.count(), 1);
    // setFileName() already ended the previous clip, and play() returns at the missing file before
    // it sets the playing flag.
    EXPECT_FALSE(player.isPlaying());
}

}  // namespace
}  // namespace melodrix::video
