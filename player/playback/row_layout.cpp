#include "player/playback/row_layout.h"

#include <algorithm>
#include <cmath>

namespace melodrix::playback {

namespace {
// A measurer that never reports a size over the limits would make the fitting climb forever.
constexpr int kLargestPointSize = 1000;
}  // namespace

std::int32_t roundHalfEven(double value) {
    const double down = std::floor(value);
    const double fraction = value - down;
    double result = down;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(down, 2.0) != 0.0)) {
        result = down + 1.0;
    }
    return static_cast<std::int32_t>(result);
}

int rowsOnScreen(int rowsSetting) {
    return rowsSetting == 0 ? 2 : std::clamp(rowsSetting, 2, kMaxRowsOnScreen);
}

void layOutRows(ScreenRows& rows, const TextMeasure& measure, std::u32string_view longestRow,
                std::int32_t areaWidth, std::int32_t areaHeight, int rowsSetting) {
    const double heightLimit = static_cast<double>(areaHeight) / 10.0;
    const double widthLimit = areaWidth;

    // Climb whole point sizes until the row no longer fits, then step back one.
    int size = 1;
    TextMeasure::Size measured;
    while (measured.height <= heightLimit && measured.width <= widthLimit &&
           size < kLargestPointSize) {
        ++size;
        measured = measure.measure(longestRow, size);
    }
    size = std::max(1, size - 1);
    measured = measure.measure(longestRow, size);
    rows.pointSize = size;
    rows.rowHeight = measured.height;
    rows.areaWidth = areaWidth;

    // The bottom text row ends at 95 % of the height.
    const std::int32_t bottom = roundHalfEven(areaHeight - areaHeight * 0.1 / 2);
    rows.rowsOnScreen = rowsOnScreen(rowsSetting);

    std::int32_t nextBottom = bottom;
    for (int i = 0; i <= rows.rowsOnScreen; ++i) {
        Rect& r = rows.rects[static_cast<std::size_t>(i)];
        r.left = 0;
        r.right = areaWidth;
        r.bottom = nextBottom;
        r.top = nextBottom - rows.rowHeight;
        nextBottom = r.top;
    }
    // Each rectangle reaches 2 pixels into the one below: room for the raised fill.
    for (int i = 0; i <= rows.rowsOnScreen; ++i) {
        rows.rects[static_cast<std::size_t>(i)].bottom += 2;
    }
}

void clearRows(const ScreenRows& rows, LyricScreen& screen) {
    for (int i = rows.rowsOnScreen - 1; i >= 0; --i) {
        if (const auto& region = rows.regions[static_cast<std::size_t>(i)]) {
            screen.repaintBackground(*region);
        }
    }
}

}  // namespace melodrix::playback
