/*
 * Checks the rounding, font fitting, row stacking and row clearing with plain arithmetic, needing
 * neither a real font nor a window. LinearMeasure stands in for the font so that every expected
 * size can be worked out by hand, and RecordingScreen keeps the drawing calls as text, which lets
 * a test compare their order.
 */
#include "player/playback/row_layout.h"

#include <gtest/gtest.h>

#include "tests/support/recording_screen.h"

namespace melodrix::playback {
namespace {

// Characters are `size` pixels wide and 5 × `size` high.
class LinearMeasure : public TextMeasure {
public:
    // Empty text has width 0 at every size, so then the height alone ends the climb.
    Size measure(std::u32string_view text, int pointSize) const override {
        return {static_cast<std::int32_t>(text.size()) * pointSize, 5 * pointSize};
    }
};

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // For -0.5 the floor is -1 with fraction 0.5; -1 is odd, so it goes up to 0. For -1.5 the
    // floor -2 is even and stays.
    const std::pair<double, int> cases[] = {{0.5, 0},     {1.5, 2},   {2.5, 2},
                                            {3.49, 3},    {-0.5, 0},  {-1.5, -2},
                                            {729.6, 730}, {-2.6, -3}, {7.0, 7}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(roundHalfEven(value), expected) << value;
    }
}

TEST(LayOutRows, SixHundredPixelScreenWithThreeRows) {
    ScreenRows rows;
    // 80 characters fit 800 pixels at 10 points (50 high, under 60); 11 points are too wide.
    layOutRows(rows, LinearMeasure{}, std::u32string(80, U'a'), 800, 600, 3);
    EXPECT_EQ(rows.pointSize, 10);
    EXPECT_EQ(rows.rowHeight, 50);
    EXPECT_EQ(rows.rowsOnScreen, 3);
    // The stack starts at 600 - 30 = 570 and goes up in steps of 50; then each bottom gains 2, so
    // 570 becomes 572 while the tops stay.
    EXPECT_EQ(rows.rects[0], (Rect{0, 520, 800, 572}));
    EXPECT_EQ(rows.rects[1], (Rect{0, 470, 800, 522}));
    EXPECT_EQ(rows.rects[2], (Rect{0, 420, 800, 472}));
    EXPECT_EQ(rows.rects[3], (Rect{0, 370, 800, 422}));
}

TEST(LayOutRows, FittingLimitsAndRowSettings) {
    struct Case {
        const char* name;
        std::size_t length;
        std::int32_t width, height;
        int rowsSetting;
        int pointSize, rowsOnScreen;
        // At height 768 the stack starts at 729.6, rounded to 730, and the overlap of 2 makes 732.
        std::int32_t bottom0;
    };
    // 600 characters at 2 points need 1200 of 1000 pixels, so the size falls back to 1. In the
    // empty case 12 points are exactly 60 high, which still fits because the limit is inclusive.
    const Case cases[] = {
        // Height limit 76.8: 15 points are 75 high, 16 points 80.
        {"height decides", 4, 1024, 768, 4, 15, 4, 732},
        {"never chosen rows setting lays out two", 4, 1024, 768, 0, 15, 2, 732},
        {"wider than the screen at 2 points", 600, 1000, 768, 3, 1, 3, 732},
        {"empty text: only the height limit", 0, 10, 600, 5, 12, 5, 572},
    };
    for (const auto& c : cases) {
        ScreenRows rows;
        layOutRows(rows, LinearMeasure{}, std::u32string(c.length, U'x'), c.width, c.height,
                   c.rowsSetting);
        EXPECT_EQ(rows.pointSize, c.pointSize) << c.name;
        EXPECT_EQ(rows.rowsOnScreen, c.rowsOnScreen) << c.name;
        EXPECT_EQ(rows.rects[0].bottom, c.bottom0) << c.name;
        // Holds because the row is measured again after stepping back; the last size tried in the
        // climb was too large.
        EXPECT_EQ(rows.rowHeight, 5 * c.pointSize) << c.name;
    }
}

TEST(ClearRows, RepaintsOnlyTheRowsWithRegionsAndKeepsThem) {
    ScreenRows rows;
    rows.rowsOnScreen = 3;
    rows.regions[2] = Rect{10, 20, 30, 40};
    rows.regions[0] = Rect{1, 2, 3, 4};
    rows.regions[3] = Rect{9, 9, 9, 9};  // above the text rows: not one of the printed rows
    RecordingScreen screen;
    clearRows(rows, screen);
    // The top row is erased first, and row 1, which has no region, is skipped.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"erase 10,20,30,40", "erase 1,2,3,4"}));
    EXPECT_TRUE(rows.regions[2].has_value());
}

}  // namespace
}  // namespace melodrix::playback
