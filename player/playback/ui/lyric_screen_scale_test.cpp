// The lyric screen and the countdown on a scaled screen (the offscreen platform's screen, with
// its device pixel ratio, comes from the test's environment: ×2 and ×1.5). Letters and the
// countdown picture must be drawn at the screen's own pixels, not drawn at ×1 and enlarged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/moving_picture.h"
#include "tests/support/cdg_stream.h"

namespace melodrix::playback {
namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "lyric-screen-scale-test";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

qreal screenRatio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

// The screens below are dark: ink is whatever is clearly lighter.
bool inked(QRgb p) { return qGray(p) > 70; }

// An image enlarged from one at half its pixels is made of 2 × 2 blocks of one colour, on the
// letters' edges too. Counts, over the aligned 2 × 2 blocks of `area` on an edge (ink and no ink
// within one block around), how many are not one colour.
struct Blocks {
    int edges = 0;
    int mixed = 0;
};
Blocks blocksOf(const QImage& image, const QRect& area) {
    Blocks b;
    for (int y = (area.top() & ~1) + 2; y + 3 <= area.bottom(); y += 2) {
        for (int x = (area.left() & ~1) + 2; x + 3 <= area.right(); x += 2) {
            bool ink = false;
            bool bare = false;
            for (int dy = -2; dy < 4; ++dy) {
                for (int dx = -2; dx < 4; ++dx) {
                    (inked(image.pixel(x + dx, y + dy)) ? ink : bare) = true;
                }
            }
            if (!ink || !bare) continue;
            ++b.edges;
            const QRgb q[] = {image.pixel(x, y), image.pixel(x + 1, y), image.pixel(x, y + 1),
                              image.pixel(x + 1, y + 1)};
            if (q[0] != q[1] || q[0] != q[2] || q[0] != q[3]) ++b.mixed;
        }
    }
    return b;
}

// An image enlarged ×1.5 without new detail repeats every second column of the original: one
// column in three equals its left neighbour. Counts such column pairs among the inked ones.
double repeatedColumnShare(const QImage& image, const QRect& area) {
    int pairs = 0;
    int repeated = 0;
    for (int x = area.left() + 1; x <= area.right(); ++x) {
        bool ink = false;
        bool same = true;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            ink = ink || inked(image.pixel(x, y));
            same = same && image.pixel(x, y) == image.pixel(x - 1, y);
        }
        if (!ink) continue;
        ++pairs;
        repeated += same ? 1 : 0;
    }
    return pairs == 0 ? 1.0 : double(repeated) / pairs;
}

// The property that tells drawn-at-full-resolution from enlarged, for this screen's ratio.
void expectSharp(const QImage& image, const QRect& area, const char* what) {
    if (screenRatio() == 2.0) {
        const Blocks b = blocksOf(image, area);
        ASSERT_GT(b.edges, 50) << what;
        EXPECT_GT(b.mixed * 3, b.edges) << what << ": " << b.mixed << " of " << b.edges
                                        << " 2x2 blocks on edges hold more than one colour";
    } else {
        EXPECT_LT(repeatedColumnShare(image, area), 0.2) << what;
    }
}

TEST(ScaledLyricScreen, RowsAndTheTextLayerAreDrawnAtTheScreensPixels) {
    app();
    const qreal ratio = screenRatio();
    ASSERT_GT(ratio, 1.0) << "the test's screen is a scaled one";
    LyricScreenWidget widget;
    widget.resize(400, 120);
    QImage grey(400, 120, QImage::Format_RGB32);
    grey.fill(QColor(40, 40, 40));
    widget.setBackgroundPicture(grey);
    widget.setLyricFont(QStringLiteral("DejaVu Sans"), true, false);
    widget.setLyricPointSize(30);
    widget.show();
    widget.clearTextLayer();
    // Round letters: straight stems would repeat columns and blocks at any scale.
    widget.printText({20, 20}, U"SOS COGS", 0x00FFFF);  // yellow (BGR)
    widget.printText({20, 20}, U"SOS", 0x0000FF);       // a fill: red over its start

    const QImage& layer = widget.textLayer();
    EXPECT_EQ(layer.devicePixelRatio(), ratio);
    EXPECT_EQ(layer.deviceIndependentSize(), QSizeF(400, 120));
    EXPECT_EQ(layer.width(), qRound(400 * ratio));

    // What is painted on the screen: the window's own pixels.
    const QImage seen = widget.grab().toImage();
    ASSERT_EQ(seen.size(), QSize(qRound(400 * ratio), qRound(120 * ratio)));
    const QRect words = QRectF(20 * ratio, 20 * ratio, 360 * ratio, 60 * ratio).toRect();
    expectSharp(seen, words, "the words on the screen");
    // Fill and plain row meet where they did at ×1: the red part ends before the yellow.
    int red = 0;
    int yellow = 0;
    for (int x = words.left(); x <= words.right(); ++x) {
        for (int y = words.top(); y <= words.bottom(); ++y) {
            const QColor c = seen.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60) red = std::max(red, x);
            if (c.red() > 200 && c.green() > 200 && c.blue() < 60) yellow = std::max(yellow, x);
        }
    }
    EXPECT_GT(red, words.left());
    EXPECT_GT(yellow, red);

    // The composed screen, for screenshots and tests, has the same pixels.
    const QImage composed = widget.composed();
    EXPECT_EQ(composed.size(), seen.size());
}

TEST(ScaledLyricScreen, TheCountdownPictureIsScaledToTheRealPixels) {
    app();
    const qreal ratio = screenRatio();
    // A strip of five frames, 200 × 400 each: a round mask above, a gradient picture below.
    QImage strip(1000, 400, QImage::Format_RGB32);
    strip.fill(Qt::white);
    {
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 5; ++k) {
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(200 * k + 10, 10, 180, 180));
            QLinearGradient g(200 * k, 200, 200 * k + 200, 400);
            g.setColorAt(0, QColor(255, 220, 0));
            g.setColorAt(1, QColor(80, 200, 255));
            p.fillRect(QRect(200 * k, 200, 200, 200), g);
        }
    }
    const int size = MovingPicture::frameSize(0);
    const QImage frame = MovingPicture::frameOf(strip, 2, size, ratio);
    EXPECT_EQ(frame.devicePixelRatio(), ratio);
    EXPECT_EQ(frame.size(), QSize(qRound(size * ratio), 2 * qRound(size * ratio)));
    // At ratio 1 the frame stays the plain copy it always was.
    EXPECT_EQ(MovingPicture::frameOf(strip, 2, size, 1.0).size(), QSize(size, 2 * size));

    LyricScreenWidget widget;
    widget.resize(200, 100);
    QImage black(200, 100, QImage::Format_RGB32);
    black.fill(Qt::black);
    widget.setBackgroundPicture(black);
    widget.show();
    std::array<QImage, 5> frames;
    for (int k = 0; k < 5; ++k) {
        frames[std::size_t(k)] = MovingPicture::frameOf(strip, k, size, ratio);
    }
    widget.setCountdownFrames(frames);
    widget.clearTextLayer();
    widget.drawCountdownStep(2, {10, 10});
    const QImage seen = widget.grab().toImage();
    const QRect picture = QRectF(10 * ratio, 10 * ratio, size * ratio, size * ratio).toRect();
    expectSharp(seen, picture, "the countdown picture");
}

TEST(ScaledLyricScreen, TheCdgPictureFillsTheScreensRealPixels) {
    app();
    const qreal ratio = screenRatio();
    LyricScreenWidget widget;
    widget.resize(640, 384);
    // Colour 1 white all over, then a tile of colour 2 (red) in the window's top left corner.
    std::array<std::array<std::uint8_t, 3>, 16> table{};
    table[1] = {15, 15, 15};
    table[2] = {15, 0, 0};
    test::CdgStream stream;
    stream.colours(table).memoryPreset(1).tile(2, 2, 1, 1, {});
    widget.showCdg(stream.bytes);
    widget.show();
    QApplication::processEvents();
    widget.setHeardPosition(1000);

    // The picture is laid out in device pixels: ×2 gives the whole scale 4, ×1.5 gives 3.33.
    const QRect target = widget.cdg()->target();
    const QSize device(qRound(640 * ratio), qRound(384 * ratio));
    EXPECT_EQ(target.height(), device.height());
    EXPECT_EQ(target.width(), device.height() * 3 / 2);
    const QImage shown = widget.composed();
    ASSERT_EQ(shown.size(), device);
    const double scale = target.width() / 288.0;
    // The tile is 6 × 12 picture pixels: red up to its edge, white just after it, in device
    // pixels (an enlarged ×1 picture would put the edge on an even pixel only).
    const int right = target.x() + static_cast<int>(6 * scale);
    const int bottom = static_cast<int>(12 * scale);
    EXPECT_EQ(shown.pixel(right - 2, bottom / 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(right + 2, bottom / 2), qRgb(255, 255, 255));
    const int middle = (target.x() + right) / 2;
    EXPECT_EQ(shown.pixel(middle, bottom - 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(middle, bottom + 2), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(target.x() - 1, 10), qRgb(0, 0, 0)) << "the border colour around";
}

}  // namespace
}  // namespace melodrix::playback
