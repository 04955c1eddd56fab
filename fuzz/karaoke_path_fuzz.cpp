// Feeds arbitrary bytes down the whole karaoke-file path: the first byte gives the screen
// settings, the rest is a .kar file. Extractor, row layout and the display tick over a recording
// screen run as the player runs them, the tick reported past every event in turn.
#include <cmath>
#include <limits>

#include "fuzz/fuzz_support.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/playback/display_tick.h"
#include "player/playback/row_layout.h"
#include "tests/support/recording_screen.h"

namespace {

using namespace melodrix;
using namespace melodrix::playback;

// Characters are `size` pixels wide and twice as high, as a plain screen font roughly is.
class LinearMeasure : public TextMeasure {
public:
    Size measure(std::u32string_view text, int pointSize) const override {
        return {static_cast<std::int32_t>(text.size()) * pointSize, 2 * pointSize};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t setup = data[0];
    const auto k = lyrics::extractKaraokeLyrics({data + 1, size - 1}, fuzz::identityTable());
    fuzz::checkTables(k.rows, k.events);

    ScreenRows rows;
    const int rowsSetting = setup & 7;  // 0..7: the layout keeps it within 2..5
    const std::int32_t width = (setup & 0x08) ? 1280 : 320;
    const std::int32_t height = (setup & 0x10) ? 1024 : 200;
    layOutRows(rows, LinearMeasure{}, k.longest, width, height, rowsSetting);
    fuzz::check(rows.rowsOnScreen >= 2 && rows.rowsOnScreen <= kMaxRowsOnScreen);
    fuzz::check(rows.pointSize >= 1);

    RecordingScreen screen;
    RecordingHost host;
    DisplayTick tick(screen, rows, host);
    tick.setTables(&k.events, &k.rows);
    tick.setSettings({(setup & 0x20) != 0, (setup & 0x40) != 0, 0x0000FF, 0x00FF00, {7, 9}});
    tick.start();

    // One report just past each event's time (the tick fires events strictly before it), then
    // reports at the end of time until the walk stops.
    const double last = std::numeric_limits<std::int32_t>::max();
    bool allReachable = true;
    for (const auto& e : k.events.events()) {
        if (!tick.running()) break;
        screen.calls.clear();
        host.ops.clear();
        if (!(e.time < last - 1)) {
            allReachable = false;
            break;
        }
        tick.tick(static_cast<std::int32_t>(std::floor(e.time)) + 1);
        fuzz::check(tick.currentEvent() >= 1 &&
                    static_cast<std::size_t>(tick.currentEvent()) <= k.events.count());
    }
    for (std::size_t i = 0; i <= k.events.count() && tick.running(); ++i) {
        screen.calls.clear();
        tick.tick(std::numeric_limits<std::int32_t>::max());
    }
    if (allReachable) fuzz::check(!tick.running());
    clearRows(rows, screen);
    return 0;
}
