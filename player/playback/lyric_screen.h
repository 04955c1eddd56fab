// The drawing surface of the karaoke screen as the layout and the display tick see it: text
// measurement, printing on the text layer, erasing it back to the background, the countdown's
// masked copies and the background swap. The Qt widget implements it; tests record its calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/rect.h"

namespace melodrix::playback {

using melodrix::Rect;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Colours as stored in the settings: 0x00BBGGRR.
using Colour = std::uint32_t;

class LyricScreen {
public:
    virtual ~LyricScreen() = default;

    // Width in pixels of `text` in the screen's lyric font at its current size.
    virtual std::int32_t textWidth(std::u32string_view text) const = 0;
    // Erases the text layer inside `area` at once, so the background shows there again.
    virtual void repaintBackground(const Rect& area) = 0;
    // Prints `text` on the text layer, top left corner at `at`, transparent background.
    virtual void printText(Point at, std::u32string_view text, Colour colour) = 0;
    // Countdown step 0..4: frame `step` of the moving picture copied through its mask to `at`.
    // Nothing erases it but a later repaint of the area.
    virtual void drawCountdownStep(int step, Point at) = 0;
    // A hint that `text` will soon be printed in `colour`: the screen may get it ready while
    // idle, so that a later page turn or fill only copies pixels.
    virtual void prepareText(std::u32string_view /*text*/, Colour /*colour*/) {}
    // Makes the slide show's prepared picture (PIC.BMP) the background; the text layer stays.
    virtual void showPreparedBackground() = 0;
};

}  // namespace melodrix::playback
