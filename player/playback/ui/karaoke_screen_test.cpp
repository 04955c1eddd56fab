/*
 * Drives one song through a real main window and judges the result by counting coloured pixels.
 * Loading comes first, since it sets up the fonts, sample labels and countdown frames. The rows
 * are then laid out, playback starts, and two position reports take the walk from a printed page
 * to a partly filled row. Clearing the rows ends the run.
 */
#include "player/playback/ui/karaoke_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>

#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/moving_picture.h"
#include "player/playback/ui/text_style_panel.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "tests/support/window_test_support.h"

namespace melodrix::playback {
namespace {

// Each channel may be off by up to 39, so for white every channel must be at least 216; heavily
// blended glyph edges don't count.
bool near(QRgb pixel, QColor colour) {
    return std::abs(qRed(pixel) - colour.red()) < 40 &&
           std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// Bounds are inclusive, as QRect's right() and bottom() are. Pixels are read by image coordinates,
// so a logical `area` fits only at a device pixel ratio of 1.
int countNear(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += near(image.pixel(x, y), colour) ? 1 : 0;
        }
    }
    return n;
}

TEST(KaraokeScreen, LoadAppliesTheStyleAndASongShowsItsPagesAndFills) {
    QApplication& app = testApplication();
    static_cast<void>(app);
    TestFolder home;
    window::SharedState state;
    state.userDataFolder = test_support::makeUserDataFolder(home);
    state.currentFolder = state.userDataFolder;
    state.discImagePath = state.currentFolder + "rmidi.img";
    window::MainWindow window(state, test_support::templatesFolder());
    // Owned by `window` as its QObject parent. It must exist before the load, because its
    // constructor fills the window's hooks.
    auto* screen = new KaraokeScreen(window, state);
    int stops = 0;
    screen->setStopStatusUpdates([&] { ++stops; });
    window.Form_Load();
    window.Form_Activate();

    // The load ran the text style handlers and built the countdown frames.
    EXPECT_GT(window.panel().FontList->count(), 0);
    EXPECT_FALSE(screen->textStyle().fontFamily().isEmpty());
    // The samples show the stored font at 14 points from the first moment: the load's own
    // colouring must not replace their style afterwards.
    for (QLabel* sample : window.panel().lbColor) {
        // Resolves the style sheet into the label's font, which a widget not yet shown may not
        // have done.
        sample->ensurePolished();
        EXPECT_EQ(sample->font().family(), screen->textStyle().fontFamily());
        EXPECT_EQ(sample->font().pointSize(), 14);
    }
    EXPECT_EQ(screen->picture().frames()[0].width(),
              MovingPicture::frameSize(state.settings.pictureSizeIndex));
    EXPECT_EQ(screen->widget().size(), window.size());

    // Set before start(), which reads the style once for the song. Values are BGR, so 0x0000FF is
    // red.
    state.settings.verseTextColor = 0xFFFFFF;   // white
    state.settings.activeTextColor = 0x0000FF;  // red
    lyrics::LyricRowTable rows;
    rows.appendRow().text = U"SING ALONG";
    rows.appendRow().text = U"SECOND ROW";
    lyrics::LyricEventTable events;
    events.resetToPage();
    auto& first = events.event(events.append(lyrics::kRowStartEvent, 4));
    first.row = 1;
    // Four letters: "SING".
    first.fill = 4;

    screen->layOutRows(U"SECOND ROW");
    screen->start(&events, &rows);
    // Valid only after layOutRows() has placed the rows.
    const Rect top = screen->rows().rects[screen->rows().rowsOnScreen - 1];
    const QRect topRow(top.left, top.top, top.right - top.left, top.bottom - top.top);

    screen->statusUpdate(1);  // the page
    QImage shown = screen->widget().composed();
    EXPECT_GT(countNear(shown, topRow, Qt::white), 20);
    EXPECT_EQ(countNear(shown, topRow, Qt::red), 0);

    screen->statusUpdate(5);  // "SING" sung
    shown = screen->widget().composed();
    EXPECT_GT(countNear(shown, topRow, Qt::red), 20);
    EXPECT_EQ(stops, 1) << "the last event switches the status updates off";

    screen->clearRows();
    // The text layer alone, so white or red in a background picture cannot count; erased pixels
    // are transparent black and match neither colour.
    shown = screen->widget().textLayer();
    EXPECT_EQ(countNear(shown, topRow, Qt::red) + countNear(shown, topRow, Qt::white), 0);
}

}  // namespace
}  // namespace melodrix::playback
