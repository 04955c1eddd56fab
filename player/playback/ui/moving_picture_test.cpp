/*
 * Checks how a moving picture is cut from a five-frame strip, scaled to the chosen size and placed
 * on the screen. The tests share a fixture that saves a drawn strip in a temporary folder, lists
 * it in a settings panel and counts how often a save is asked for. Input arrives as mouse events
 * sent to the panel's labels or as direct calls, and the results are read back from the widgets
 * and the shared settings.
 */
#include "player/playback/ui/moving_picture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "platform/grid/folder_lists.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/test_folder.h"
#include "tests/support/window_test_support.h"  // controls from a registry of the test's own

namespace melodrix::playback {
namespace {

// A 500 × 80 strip: frame k is 100 wide; its mask (upper 40 rows) is black in a 40 × 20 block,
// its picture a block of grey level 40·k.
QImage strip() {
    QImage s(500, 80, QImage::Format_RGB32);
    s.fill(Qt::white);
    QPainter p(&s);
    for (int k = 0; k < 5; ++k) {
        p.fillRect(100 * k + 30, 10, 40, 20, Qt::black);
        p.fillRect(100 * k + 30, 50, 40, 20, QColor(40 * k, 40 * k, 40 * k));
    }
    return s;
}

// Members are built in the order they are declared and destroyed in reverse: the application comes
// before any widget, and the panel goes before the screen that is its parent, so the screen never
// deletes it a second time.
struct Picture {
    Picture() {
        screen.resize(793, 529);
        strip().save(QString::fromStdString((folder.path() / "star.bmp").string()), "BMP");
        panel.fileImageRev->setPattern(QStringLiteral("*.bmp;*.jpg;*.gif"));
        panel.fileImageRev->setPath(QString::fromStdString(folder.path().string()));
    }
    // The position is local to the given widget. sendEvent delivers at once, so a test can check
    // the effect on the next line without running an event loop.
    void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    QApplication& app = testApplication();  // before any widget
    TestFolder folder;
    window::SharedState state;
    QWidget screen;
    window::SettingsPanel panel{&screen};
    int saves = 0;
    MovingPicture picture{panel, state, screen, [this] { ++saves; }};
};

TEST(MovingPicture, SizesAndFrames) {
    EXPECT_EQ(MovingPicture::frameSize(0), 38);
    EXPECT_EQ(MovingPicture::frameSize(1), 76);
    EXPECT_EQ(MovingPicture::frameSize(2), 113);

    // At size 100 the 40 mask rows and the 40 picture rows each stretch to 100, a factor of 2.5.
    // Row 50 therefore comes from strip row 20, inside the mask block (10 to 29), and row 150 from
    // row 60, inside the picture block (50 to 69) with grey 40 × 3 = 120.
    const QImage frame = MovingPicture::frameOf(strip(), 3, 100);
    ASSERT_EQ(frame.size(), QSize(100, 200));
    EXPECT_EQ(frame.pixel(50, 50), qRgb(0, 0, 0)) << "mask of frame 3";
    EXPECT_EQ(frame.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(frame.pixel(50, 150), qRgb(120, 120, 120)) << "picture of frame 3";
}

TEST(MovingPicture, ChoosingASizeRebuildsTheFrames) {
    Picture t;
    std::array<QImage, 5> handed;
    t.picture.setFramesChanged([&](const std::array<QImage, 5>& f) { handed = f; });
    t.panel.fileImageRev->setListIndex(0);
    EXPECT_EQ(t.picture.frames()[0].size(), QSize(38, 76));
    // The frames start at size 0, so the order 2, 0, 1 makes every click a real change of size.
    for (int i : {2, 0, 1}) {
        t.picture.chSize_Click(i);
        const int size = MovingPicture::frameSize(i);
        EXPECT_EQ(t.picture.frames()[4].size(), QSize(size, 2 * size));
        EXPECT_EQ(handed[4].size(), QSize(size, 2 * size));
        EXPECT_EQ(t.panel.ImgSize->size(), QSize(size, size));
        // The preview shows whole in its frame, beside the switches.
        const QRect preview = t.panel.ImgSize->geometry();
        EXPECT_TRUE(t.panel.ImgSize->parentWidget()->rect().contains(preview));
        for (auto& box : t.panel.chSize) EXPECT_FALSE(box.widget()->geometry().intersects(preview));
        EXPECT_EQ(t.state.settings.pictureSizeIndex, i);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(t.panel.chSize[static_cast<std::size_t>(j)].value(), i == j);
        }
    }
    EXPECT_EQ(t.state.settings.pictureFileIndex, 0);
    // Five masked pictures on black in the strip preview.
    const QImage preview = t.panel.Picture1->pixmap().toImage();
    // A tenth of the width is the middle of the first of the five pictures. The mask drops the
    // alpha byte, so only the colour is compared.
    EXPECT_EQ(preview.pixel(preview.width() / 10, preview.height() / 2) & 0xFFFFFF, 0u);
}

TEST(MovingPicture, MarkerDragMapsOntoTheScreen) {
    Picture t;
    QLabel* marker = t.panel.ImageRev;
    const QSize mini = t.panel.imgTxt->size();  // 200 × 133
    // Pressed at (5, 5), moved far right and down: stops at the miniature's edges.
    t.mouse(marker, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    t.mouse(marker, QEvent::MouseMove, {1005, 1005}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(marker->pos(),
              QPoint(mini.width() - marker->width(), mini.height() - marker->height()));
    t.mouse(marker, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    // The whole drag asks for one save, at the release or before it, not one for each move.
    EXPECT_EQ(t.saves, 1);

    // Halves go to the even neighbour: 100 × 793 / 200 = 396.5 → 396.
    marker->move(100, 66);
    t.picture.markerReleased();
    EXPECT_EQ(t.state.settings.pictureLeft, 396);
    EXPECT_EQ(t.state.settings.pictureTop, 263);  // 66 × 529 / 133 = 262.5…
    marker->move(0, 0);
    t.picture.markerReleased();
    EXPECT_EQ(t.picture.position(), (Point{0, 0}));

    // The right button drags nothing.
    t.mouse(marker, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    t.mouse(marker, QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(marker->pos(), QPoint(0, 0));
}

TEST(MovingPicture, PlacementAtStartUp) {
    struct Case {
        std::int16_t top, left;
        QPoint marker;
        std::int16_t storedTop, storedLeft;
    };
    // On this screen top 469 and left 729 are still accepted; one more in either sends both to 0.
    // For the accepted pair the marker stands at 729 × 200 / 793 = 183.9 → 184 and 469 × 133 / 529
    // = 117.9 → 118.
    const Case cases[] = {
        {100, 730, {0, 0}, 0, 0}, {469, 729, {184, 118}, 469, 729}, {470, 10, {0, 0}, 0, 0}};
    for (const auto& c : cases) {
        // A new fixture for each case, so no marker position or setting carries over from the one
        // before.
        Picture t;
        t.state.settings.pictureTop = c.top;
        t.state.settings.pictureLeft = c.left;
        t.picture.placeAtStartUp();
        EXPECT_EQ(t.panel.ImageRev->pos(), c.marker) << c.top << "," << c.left;
        EXPECT_EQ(t.state.settings.pictureTop, c.storedTop);
        EXPECT_EQ(t.state.settings.pictureLeft, c.storedLeft);
    }
}

TEST(MovingPicture, TitleDragMovesThePanelWithinTheScreen) {
    Picture t;
    t.panel.resize(400, 300);
    QLabel* title = t.panel.lbTxtLyric;
    t.mouse(title, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, Qt::LeftButton);
    t.mouse(title, QEvent::MouseMove, {60, 45}, Qt::NoButton, Qt::LeftButton);
    // The panel moves by the distance from the press: 60 − 10 = 50 across and 45 − 5 = 40 down.
    EXPECT_EQ(t.panel.pos(), QPoint(50, 40));
    t.mouse(title, QEvent::MouseMove, {2000, 2000}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(t.panel.pos(), QPoint(793 - 400, 529 - 300));
    t.mouse(title, QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
    // Unlike the marker's drag, moving the panel asks for no save.
    EXPECT_EQ(t.saves, 0);
}

}  // namespace
}  // namespace melodrix::playback
