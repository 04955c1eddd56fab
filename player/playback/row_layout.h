// The lyric screen's rows: fitting the lyric font to the song's longest row, the stack of row
// rectangles above the bottom edge, the regions of the printed rows and clearing them. The
// display tick narrows the rectangles and makes the regions when it draws a page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "player/playback/lyric_screen.h"

namespace melodrix::playback {

inline constexpr int kMaxRowsOnScreen = 5;

// Round to the nearest integer, halves to the even neighbour (the rule of every computed
// screen position).
std::int32_t roundHalfEven(double value);

// Text measurement in a given whole point size of the lyric font (name, bold, italic as set).
class TextMeasure {
public:
    struct Size {
        std::int32_t width = 0;  // pixels
        std::int32_t height = 0;
    };
    virtual ~TextMeasure() = default;
    virtual Size measure(std::u32string_view text, int pointSize) const = 0;
};

// The rows of one song's screen, shared by the layout and the display tick.
struct ScreenRows {
    int rowsOnScreen = 2;  // N, 2..5
    int pointSize = 1;     // the fitted lyric font size
    std::int32_t rowHeight = 0;
    std::int32_t areaWidth = 0;  // lyric area width, pixels; page rows are centred in it
    // Index 0 is the bottom text row, N-1 the top one, N an empty one above it.
    std::array<Rect, kMaxRowsOnScreen + 1> rects{};
    // The printed text of row i, made by a page drawing and released by the next one.
    std::array<std::optional<Rect>, kMaxRowsOnScreen + 1> regions{};
    // The fixed square in the top left corner repainted at every page drawing, once the main
    // window has made it.
    std::optional<Rect> redrawRegion;
};

// The redraw square of the top left corner.
inline constexpr Rect kRedrawRect{0, 0, 114, 114};

// Rows on screen for the rows setting: 0 (never chosen) is 2; others are kept within 2..5.
int rowsOnScreen(int rowsSetting);

// Lays out one song: the largest whole point size at which `longestRow` fits the
// area's width and a tenth of its height (1 point when 2 points are already too large), then
// N + 1 rectangles from 95 % of the height upward, each reaching 2 pixels into the one below.
// `rowsSetting` of 0 lays out 2 rows; values above 5 are taken as 5. Row regions stay as
// they are (the next page drawing releases them).
void layOutRows(ScreenRows& rows, const TextMeasure& measure, std::u32string_view longestRow,
                std::int32_t areaWidth, std::int32_t areaHeight, int rowsSetting);

// End of a song: the areas of the printed rows show the background again. The regions are
// kept; the next page drawing releases them.
void clearRows(const ScreenRows& rows, LyricScreen& screen);

}  // namespace melodrix::playback
