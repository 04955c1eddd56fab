#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>

#include "player/playback/ui/lyric_screen_widget.h"
#include "tests/support/cdg_stream.h"

namespace melodrix::playback {
namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "cdg-view-test";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

// Colour indexes: 0 black, 1 red, 2 green, 3 blue, 5 yellow.
const std::array<std::array<std::uint8_t, 3>, 16> kTable = {
    {{0, 0, 0}, {15, 0, 0}, {0, 15, 0}, {0, 0, 15}, {8, 8, 8}, {15, 15, 0}}};
const QRgb kRgb[] = {qRgb(0, 0, 0),   qRgb(255, 0, 0),     qRgb(0, 255, 0),
                     qRgb(0, 0, 255), qRgb(136, 136, 136), qRgb(255, 255, 0)};

// Red all over, a yellow border, then 50 empty packets and a checked tile (green and blue) at
// the window's top left corner (tile row 1, column 1), then 100 empty packets.
test::CdgStream checkedTile() {
    test::CdgStream s;
    s.colours(kTable).memoryPreset(1).borderPreset(5).empty(50);
    s.tile(2, 3, 1, 1,
           {0b101010, 0b010101, 0b101010, 0b010101, 0b101010, 0b010101, 0b101010, 0b010101,
            0b101010, 0b010101, 0b101010, 0b010101});
    return s.empty(100);
}
// The window pixel (x, y) of the tile: blue where the bit is set.
QRgb tileColour(int x, int y) { return (x + y) % 2 == 0 ? kRgb[3] : kRgb[2]; }
constexpr std::int64_t kBeforeTile = 160;  // 48 packets
constexpr std::int64_t kAfterTile = 200;   // 60 packets

struct Screen {
    explicit Screen(QSize size) {
        widget.resize(size);
        widget.showCdg(checkedTile().bytes);
    }
    QApplication& application = app();
    LyricScreenWidget widget;
};

TEST(CdgView, WholeScaleShowsEveryPixelAsASquareWithTheBorderAround) {
    Screen s(QSize(640, 384));  // scale 2: the picture is 576 × 384 at x 32
    EXPECT_EQ(s.widget.cdg()->target(), QRect(32, 0, 576, 384));
    s.widget.setHeardPosition(kBeforeTile);
    QImage shown = s.widget.composed();
    EXPECT_EQ(shown.pixel(33, 1), kRgb[1]) << "the tile is not due yet";
    EXPECT_EQ(shown.pixel(5, 200), kRgb[5]);
    EXPECT_EQ(shown.pixel(620, 10), kRgb[5]);

    s.widget.setHeardPosition(kAfterTile);
    shown = s.widget.composed();
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 8; ++x) {
            const QRgb want = x < 6 && y < 12 ? tileColour(x, y) : kRgb[1];
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                ASSERT_EQ(shown.pixel(32 + 2 * x + dx, 2 * y + dy), want) << x << "," << y;
            }
        }
    }
    // Back in time: the picture is rendered again up to the earlier packet.
    s.widget.setHeardPosition(kBeforeTile);
    EXPECT_EQ(s.widget.composed().pixel(33, 1), kRgb[1]);
}

TEST(CdgView, OtherScalesFitKeepingTheShapeAndStaySharp) {
    for (const QSize size : {QSize(1920, 1080), QSize(1024, 768), QSize(300, 700)}) {
        Screen s(size);
        s.widget.setHeardPosition(kAfterTile);
        const QRect target = s.widget.cdg()->target();
        EXPECT_NEAR(target.width() * 192.0 / target.height(), 288.0, 2.0) << size.width();
        EXPECT_TRUE(target.width() == size.width() || target.height() == size.height());
        EXPECT_LE(std::abs(target.center().x() - size.width() / 2), 1);
        const QImage shown = s.widget.composed();
        const double scale = target.width() / 288.0;
        // The middle of every picture pixel of the tile has the pixel's own colour, unblended.
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 6; ++x) {
                const QPoint at(target.x() + static_cast<int>((x + 0.5) * scale),
                                target.y() + static_cast<int>((y + 0.5) * scale));
                if (scale >= 3) {
                    ASSERT_EQ(shown.pixel(at), tileColour(x, y))
                        << size.width() << ": " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(shown.pixel(target.center()), kRgb[1]);
    }
}

TEST(CdgView, TheBackgroundShowsThroughTheTransparentColourWhenSwitchedOn) {
    struct Case {
        bool declared;  // a transparent colour instruction (green) in the stream
        bool on;
        QRgb red, green, blue;  // what the red, green and blue pixels show
    };
    const QRgb grey = qRgb(128, 128, 128);
    const Case cases[] = {
        {true, false, kRgb[1], kRgb[2], kRgb[3]},
        {true, true, kRgb[1], grey, kRgb[3]},
        // None declared: the colour of the memory preset (red) is the title's background.
        {false, true, grey, kRgb[2], kRgb[3]},
    };
    for (const auto& c : cases) {
        Screen s(QSize(576, 384));
        QImage picture(576, 384, QImage::Format_RGB32);
        picture.fill(grey);
        s.widget.setBackgroundPicture(picture);
        auto stream = checkedTile();
        if (c.declared) stream.transparent(2);
        s.widget.showCdg(stream.bytes);
        s.widget.setCdgBackground(c.on);
        s.widget.setHeardPosition(10'000);
        const QImage shown = s.widget.composed();
        EXPECT_EQ(shown.pixel(100, 100), c.red) << c.declared << c.on;
        EXPECT_EQ(shown.pixel(2, 0), c.green) << c.declared << c.on;
        EXPECT_EQ(shown.pixel(0, 0), c.blue) << c.declared << c.on;
    }
}

// Paint events of a widget and the area each covered.
class PaintLog : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            areas.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
        }
        return false;
    }
    std::vector<QRect> areas;
};

TEST(CdgView, RepaintsOnlyWhatChanged) {
    Screen s(QSize(640, 384));
    s.widget.show();
    QApplication::processEvents();
    PaintLog log;
    s.widget.installEventFilter(&log);
    auto settle = [&] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };

    s.widget.setHeardPosition(100);  // the colours, presets and empty packets: all of it
    settle();
    ASSERT_FALSE(log.areas.empty());
    log.areas.clear();
    s.widget.setHeardPosition(kBeforeTile);                        // empty packets only
    s.widget.setVideoFrame(QImage(64, 64, QImage::Format_RGB32));  // hidden under the picture
    settle();
    EXPECT_TRUE(log.areas.empty());

    s.widget.setHeardPosition(kAfterTile);  // one tile: its 12 × 24 pixels
    settle();
    ASSERT_EQ(log.areas.size(), 1u);
    EXPECT_EQ(log.areas[0], QRect(32, 0, 12, 24));
}

}  // namespace
}  // namespace melodrix::playback
