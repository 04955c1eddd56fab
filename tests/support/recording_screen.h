// Test double of the lyric screen: every call as one line of text (UTF-8), widths of 10
// pixels a character, so tests compare what the display asked for.
#pragma once

#include <string>
#include <vector>

#include "player/playback/display_tick.h"
#include "player/playback/lyric_screen.h"
#include "player/settings/utf8.h"

namespace melodrix::playback {

// Two test doubles that turn calls into lines of text, kept in the order they arrive: one stands
// in for the screen that is drawn on, the other for the host that is told about each step of the
// display walk. Neither clears its list, so a test that reuses one sees the earlier lines too. The
// exact wording and spacing of the lines is what tests compare, so changing a format changes their
// expected values.
class RecordingScreen : public LyricScreen {
public:
    // Counts UTF-32 code units, so an accented letter held as one code point is 10 wide, like any
    // other. The query itself leaves no line in `calls`.
    std::int32_t textWidth(std::u32string_view text) const override {
        return static_cast<std::int32_t>(text.size()) * 10;
    }
    void repaintBackground(const Rect& a) override {
        calls.push_back("erase " + std::to_string(a.left) + "," + std::to_string(a.top) + "," +
                        std::to_string(a.right) + "," + std::to_string(a.bottom));
    }
    void printText(Point at, std::u32string_view text, Colour colour) override {
        calls.push_back("print " + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                        std::to_string(colour) + " " + settings::toUtf8(text));
    }
    void drawCountdownStep(int step, Point at) override {
        calls.push_back("countdown " + std::to_string(step) + " " + std::to_string(at.x) + "," +
                        std::to_string(at.y));
    }
    void showPreparedBackground() override { calls.push_back("background"); }

    std::vector<std::string> calls;
};

// Records the walk as the inspect tool prints it, one line an operation.
class RecordingHost : public DisplayTickHost {
public:
    void stopStatusUpdates() override { ops.push_back("stop"); }
    // Reading the flag clears it, so each time a test sets `backgroundReady` one call returns true
    // and the following ones false. No line is recorded.
    bool takeReadyBackground() override {
        const bool ready = backgroundReady;
        backgroundReady = false;
        return ready;
    }
    void pageTurned() override { ops.push_back("turn"); }
    // One line for the whole page: first row 3 with texts A and B gives "page 3 [A] [B]". The
    // brackets keep empty texts and outer spaces visible.
    void pageDrawn(std::optional<int> first, const std::vector<LyricText>& texts) override {
        std::string line = "page " + (first ? std::to_string(*first) : "null");
        for (const auto& t : texts) {
            line += " [" + settings::toUtf8(t) + "]";
        }
        ops.push_back(line);
    }
    void rowFilled(int slot, std::optional<int> row, std::u32string_view text) override {
        ops.push_back("fill " + std::to_string(slot) + " " + (row ? std::to_string(*row) : "null") +
                      " " + settings::toUtf8(text));
    }
    void countdownDrawn(int step) override { ops.push_back("countdown " + std::to_string(step)); }

    bool backgroundReady = false;
    std::vector<std::string> ops;
};

}  // namespace melodrix::playback
