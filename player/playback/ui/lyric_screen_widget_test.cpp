/*
 * Checks the karaoke screen by its pixels: a real widget is driven by DisplayTick over a plain
 * grey background, and the composed image is searched for the verse and active colours. Screen
 * sets up the same one-row song for each test, with one event that fills the first word. After
 * tick(1) the row stands unsung and after tick(2) the word is filled, so a test composes the image
 * at the stage it wants to judge. Search areas come from the layout and textWidth, not from fixed
 * glyph positions.
 */
#include "player/playback/ui/lyric_screen_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "player/playback/display_tick.h"
#include "tests/support/recording_screen.h"

namespace melodrix::playback {
namespace {

QApplication& app() {
    // QApplication keeps references to argc and argv, so they are static. The instance is created
    // on the first call, shared by all tests and never deleted.
    static int argc = 1;
    static char name[] = "lyric-screen-test";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

// A Colour holds red in its low byte, the reverse of QRgb, so 0xFF0000 is blue here.
constexpr Colour kVerse = 0xFF0000;   // blue
constexpr Colour kActive = 0x0000FF;  // red

// The limits accept nearly pure colour only. An edge pixel half red and half grey 128 is about
// (192, 64, 64) and counts as neither colour.
bool isActive(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool isVerse(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }

// Bounding box of the pixels of `image` inside `area` that `match` accepts.
template <class Match>
QRect boxOf(const QImage& image, const QRect& area, Match match) {
    // A default QRect is empty, and uniting it with the first hit gives that pixel, so no match
    // returns an empty box. QRect's right and bottom are inclusive, hence the <= in both loops.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (match(image.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Member order matters: tick is built from widget, rows and host, so it comes after them and is
// destroyed before them.
struct Screen {
    explicit Screen(bool raised) {
        widget.resize(600, 300);
        QImage grey(600, 300, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        widget.setBackgroundPicture(grey);
        widget.setLyricFont(QStringLiteral("DejaVu Sans"), true, false);
        layOutRows(rows, widget, U"HELLO WORLD", 600, 300, 2);
        // The layout chose this size by measuring through the widget; printing at another size
        // would not fit the row rectangles.
        widget.setLyricPointSize(rows.pointSize);
        rowTable.appendRow().text = U"HELLO WORLD";
        events.resetToPage();
        auto& rowStart = events.event(events.append(lyrics::kRowStartEvent, 1));
        rowStart.row = 1;
        rowStart.fill = 5;
        tick.setTables(&events, &rowTable);
        tick.setSettings({false, raised, kVerse, kActive, {10, 10}});
        tick.start();
    }
    QApplication& application = app();  // before any widget
    LyricScreenWidget widget;
    RecordingHost host;
    ScreenRows rows;
    LyricEventTable events;
    LyricRowTable rowTable;
    DisplayTick tick{widget, rows, host};
};

TEST(LyricScreenWidget, RaisedFillSitsTwoPixelsRightAndBelowTheVerseText) {
    Screen s(true);
    s.tick.tick(1);  // the page only
    const Rect top = s.rows.rects[1];
    const int prefixEnd = top.left + s.widget.textWidth(U"HELLO");
    // Four pixels of room on the left take in glyph parts that reach past the row's start.
    const QRect prefixArea(top.left - 4, top.top, prefixEnd - top.left + 4, top.bottom - top.top);
    const QRect verse = boxOf(s.widget.composed(), prefixArea, isVerse);
    ASSERT_FALSE(verse.isEmpty());

    s.tick.tick(2);  // fills "HELLO"
    const QImage shown = s.widget.composed();
    const QRect active = boxOf(shown, prefixArea.adjusted(0, 0, 4, 4), isActive);
    ASSERT_FALSE(active.isEmpty());
    // Both boxes start at the same letter H, so the difference of their corners is the offset of
    // the fill.
    EXPECT_EQ(active.topLeft(), verse.topLeft() + QPoint(2, 2));
    // The verse colour stays visible along the upper edge of the sung text.
    EXPECT_FALSE(boxOf(shown, QRect(prefixArea.left(), verse.top(), prefixArea.width(), 2), isVerse)
                     .isEmpty());
    // The rest of the row is still unsung.
    const QRect rest(prefixEnd + 6, top.top, top.right - prefixEnd - 6, top.bottom - top.top);
    EXPECT_TRUE(boxOf(shown, rest, isActive).isEmpty());
    EXPECT_FALSE(boxOf(shown, rest, isVerse).isEmpty());
}

TEST(LyricScreenWidget, FlatFillCoversTheVerseTextExactly) {
    Screen s(false);
    s.tick.tick(1);
    const Rect top = s.rows.rects[1];
    const int prefixEnd = top.left + s.widget.textWidth(U"HELLO");
    // Starts at x = 0 so that a strip of verse colour left of the row would be found too.
    const QRect prefixArea(0, top.top, prefixEnd, top.bottom - top.top);
    ASSERT_FALSE(boxOf(s.widget.composed(), prefixArea, isVerse).isEmpty());
    s.tick.tick(2);
    const QImage shown = s.widget.composed();
    EXPECT_FALSE(boxOf(shown, prefixArea, isActive).isEmpty());
    EXPECT_TRUE(boxOf(shown, prefixArea, isVerse).isEmpty()) << "no verse colour left uncovered";
}

TEST(LyricScreenWidget, ErasingARowAndTheCountdownShowTheBackground) {
    Screen s(false);
    // Frame: a black 8×8 mask square in the middle; a green picture below it.
    QImage frame(20, 40, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter p(&frame);
    p.fillRect(6, 6, 8, 8, Qt::black);
    p.fillRect(0, 20, 20, 20, Qt::green);
    p.end();
    s.widget.setCountdownFrames({frame, frame, frame, frame, frame});
    // Drawn at (100, 50), screen pixel (110, 60) is mask pixel (10, 10), inside the black square 6
    // to 13, and shows green. Pixel (101, 51) is mask pixel (1, 1), which is white and lets the
    // grey through.
    s.widget.drawCountdownStep(2, {100, 50});
    QImage shown = s.widget.composed();
    EXPECT_EQ(shown.pixel(110, 60), QColor(Qt::green).rgb());
    EXPECT_EQ(shown.pixel(101, 51), QColor(128, 128, 128).rgb()) << "outside the mask";

    s.tick.tick(2);
    ASSERT_TRUE(s.rows.regions[1].has_value());
    clearRows(s.rows, s.widget);
    // Read after the erase, so this relies on clearRows leaving the region set.
    const Rect r = *s.rows.regions[1];
    shown = s.widget.composed();
    const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
    EXPECT_TRUE(
        boxOf(shown, area, [](QRgb c) { return c != QColor(128, 128, 128).rgb(); }).isEmpty());
    EXPECT_EQ(shown.pixel(110, 60), QColor(Qt::green).rgb()) << "the picture is not a row";
}

}  // namespace
}  // namespace melodrix::playback
