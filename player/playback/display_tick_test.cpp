/*
 * Plays tiny songs through DisplayTick and compares what it reports and draws with expected lists
 * of strings. A Song fills the row and event tables, connects them to a tick with a recording
 * screen and host, and starts it; walk then feeds positions and gathers the host's operations.
 * Screen calls pile up across reports until a test clears them, while host operations are cleared
 * before each report. Positions and event times are in sixteenths, and an event fires at the first
 * report strictly after its time.
 */
#include "player/playback/display_tick.h"

#include <gtest/gtest.h>

#include "tests/support/recording_screen.h"

namespace melodrix::playback {
namespace {

constexpr Colour kVerse = 0x0000FF;
constexpr Colour kActive = 0x00FF00;

// Kinds used below: -1 draws a page, 0 starts a row, 1 is a syllable and -6 to -2 are countdown
// steps. The fill counts characters from the start of the row, not those added since the last
// event.
struct Ev {
    int kind;
    double time;
    std::optional<int> row;
    std::optional<int> fill;
};

// One song on a recording screen: rows of 52 pixels from 500 upward in an 800-pixel area.
struct Song {
    Song(int n, std::vector<std::string> rowTexts, std::vector<Ev> evs) {
        rows.rowsOnScreen = n;
        rows.areaWidth = 800;
        // Runs to n inclusive: slot 0 is the bottom row and slot n an extra one above the page,
        // where a syllable lands if no row has started. With n = 3 the page's top slot is 2, at y
        // 400, and the extra slot lies at 350.
        for (int i = 0; i <= n; ++i) {
            rows.rects[static_cast<std::size_t>(i)] = {0, 500 - 50 * i, 800, 552 - 50 * i};
        }
        for (auto& t : rowTexts) {
            rowTable.appendRow().text = settings::fromUtf8(t);
        }
        for (const auto& e : evs) {
            auto& added = events.event(events.append(e.kind, e.time));
            added.row = e.row;
            added.fill = e.fill;
        }
        // The tick keeps pointers to these members and references to others, so a Song must stay
        // where it was built.
        tick.setTables(&events, &rowTable);
        tick.setSettings({false, false, kVerse, kActive, {7, 9}});
        tick.start();
    }

    // Runs one report per position; each operation is prefixed with its report's position.
    std::vector<std::string> walk(const std::vector<std::int32_t>& positions) {
        std::vector<std::string> out;
        for (auto p : positions) {
            host.ops.clear();
            tick.tick(p);
            for (const auto& op : host.ops) {
                out.push_back(std::to_string(p) + ": " + op);
            }
        }
        return out;
    }

    // Works after the start as well, because the tick reads this setting at every report.
    void letterFill(bool on) {
        auto s = tick.settings();
        s.letterFill = on;
        tick.setSettings(s);
    }

    RecordingScreen screen;
    RecordingHost host;
    ScreenRows rows;
    LyricEventTable events;
    LyricRowTable rowTable;
    // Declared last: it binds to screen, rows and host, which must exist before it.
    DisplayTick tick{screen, rows, host};
};

using Ops = std::vector<std::string>;

// Row 3 turns the page because 3 - 0 equals the three rows on screen. The page base becomes 2 and
// the slot counter 1, so row 3 is filled in slot 3 - 1 = 2, the top. Row 5 turns again, as 5 - 2 =
// 3.
TEST(DisplayTick, WalksAThreeRowSongTurningPagesWhenTheBottomRowBegins) {
    Song song(3, {"aa bb", "cc", "dd", "ee", "ff"},
              {{-1, 0, 1, 0},
               {0, 1, 1, 3},
               {1, 2, 1, 5},
               {0, 3, 2, 2},
               {0, 4, 3, 2},
               {0, 5, 4, 1},
               {0, 6, 5, 2}});
    EXPECT_EQ(
        song.walk({1, 2, 3, 4, 5, 6, 7, 8}),
        (Ops{"1: page 1 [aa bb] [cc] [dd]", "2: fill 2 1 aa ", "3: fill 2 1 aa bb",
             "4: fill 1 2 cc", "5: turn", "5: page 3 [dd] [ee] [ff]", "5: fill 2 3 dd",
             "6: fill 1 4 e", "7: turn", "7: page 5 [ff] [] []", "7: fill 2 5 ff", "7: stop"}));
    // The end of the walk rewinds the current event but leaves page base and slot counter as the
    // last turn set them.
    EXPECT_EQ(song.tick.currentEvent(), 1);
    EXPECT_EQ(song.tick.pageBase(), 4);
    EXPECT_EQ(song.tick.slotCounter(), 1);
}

TEST(DisplayTick, FillLengthsAndWidthsCountCharactersNotBytes) {
    Song song(2, {"pé só", "мир"}, {{-1, 0, 1, 0}, {0, 1, 1, 2}, {1, 2, 1, 4}});
    EXPECT_EQ(song.walk({2, 3}),
              (Ops{"2: page 1 [pé só] [мир]", "2: fill 1 1 pé", "3: fill 1 1 pé s", "3: stop"}));
    // 10 pixels a character: "pé só" is 50 wide, centred in 800.
    EXPECT_EQ(song.rows.rects[1].left, 375);
    // Colours are recorded in decimal: 65280 is kActive. The fill starts at the row's own left
    // edge and reprints it from the first character.
    EXPECT_EQ(song.screen.calls.back(), "print 375,450 65280 pé s");
}

// With two rows the second is already the bottom one, so each row start after the first turns the
// page. One late report carries out the whole song, since letter fill is off.
TEST(DisplayTick, TwoRowsTurnThePageAtEveryRow) {
    Song song(2, {"a", "b", "c"}, {{-1, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 2, 1}, {0, 3, 3, 1}});
    EXPECT_EQ(song.walk({10}), (Ops{"10: page 1 [a] [b]", "10: fill 1 1 a", "10: turn",
                                    "10: page 2 [b] [c]", "10: fill 1 2 b", "10: turn",
                                    "10: page 3 [c] []", "10: fill 1 3 c", "10: stop"}));
}

// Position 3 has not passed 3.25, so that syllable waits for 4; the one at exactly 5 waits for 6.
TEST(DisplayTick, EventsFireOnlyOnceThePositionHasPassedThem) {
    Song song(3, {"abc"}, {{-1, 0, 1, 0}, {1, 3.25, 1, 1}, {1, 5, 1, 2}});
    // Before any row start the slot counter is 0: the syllable lands in the extra slot N.
    EXPECT_EQ(song.walk({0, 1, 3, 4, 5, 6}),
              (Ops{"1: page 1 [abc] [] []", "4: fill 3 1 a", "6: fill 3 1 ab", "6: stop"}));
}

// All five events are due at position 1. With letter fill on they take five reports, and the walk
// ends together with the last event, so position 6 brings nothing.
TEST(DisplayTick, LetterFillShowsDueEventsOnePerReport) {
    const std::vector<Ev> evs = {
        {-1, 0, 1, 0}, {0, 0, 1, 1}, {1, 0, 1, 2}, {1, 0, 1, 3}, {1, 0, 1, 4}};
    Song on(3, {"abcd"}, evs);
    on.letterFill(true);
    EXPECT_EQ(on.walk({1, 2, 3, 4, 5, 6}),
              (Ops{"1: page 1 [abcd] [] []", "2: fill 2 1 a", "3: fill 2 1 ab", "4: fill 2 1 abc",
                   "5: fill 2 1 abcd", "5: stop"}));

    Song off(3, {"abcd"}, evs);
    EXPECT_EQ(off.walk({1, 2}), (Ops{"1: page 1 [abcd] [] []", "1: fill 2 1 a", "1: fill 2 1 ab",
                                     "1: fill 2 1 abc", "1: fill 2 1 abcd", "1: stop"}));
}

// Position 3 yields no line at all, because an empty fill cell counts as 0 and returns before the
// host is told. The row start with fill 0 still raises the slot counter, so later fills land in
// slot 2.
TEST(DisplayTick, FillsThatPrintNothing) {
    // Fill length 0, an empty fill cell, a row that does not exist (an empty prefix is still
    // reported), a fill longer than its row.
    Song song(3, {"abc", "de"},
              {{-1, 0, 1, 0}, {0, 1, 1, 0}, {1, 2, 1, std::nullopt}, {1, 3, 9, 2}, {1, 4, 1, 99}});
    EXPECT_EQ(song.walk({2, 3, 4, 5}),
              (Ops{"2: page 1 [abc] [de] []", "4: fill 2 9 ", "5: fill 2 1 abc", "5: stop"}));
    const auto prints =
        std::count_if(song.screen.calls.begin(), song.screen.calls.end(),
                      [](const std::string& c) { return c.rfind("print", 0) == 0; });
    EXPECT_EQ(prints, 3);  // the two page rows and the full row
}

// A turn needs the row to be exactly three past the page base. Rows 5, 6 and 7 miss that, so the
// counter climbs to 4 and the slots run 2, 1, 0, -1. The last one fails and the final syllable is
// never reached.
TEST(DisplayTick, SlotsRunningPastThePageEndTheWalk) {
    Song song(
        3, {"a", "b", "c", "d", "e", "f", "g", "h"},
        {{-1, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 5, 1}, {0, 3, 6, 1}, {0, 4, 7, 1}, {1, 5, 7, 1}});
    EXPECT_EQ(song.walk({2, 3, 4, 5, 6}), (Ops{"2: page 1 [a] [b] [c]", "2: fill 2 1 a",
                                               "3: fill 1 5 e", "4: fill 0 6 f", "5: stop"}));
    EXPECT_FALSE(song.tick.running());
    EXPECT_EQ(song.tick.currentEvent(), 1);
}

// An empty event table and a null one end alike: there is no event 1 to read, and the host is told
// to stop once. A new start makes the tick accept reports again.
TEST(DisplayTick, MissingTablesStopAtTheFirstReport) {
    Song song(3, {}, {});
    EXPECT_EQ(song.walk({1, 2}), (Ops{"1: stop"}));
    song.tick.setTables(nullptr, nullptr);
    song.tick.start();
    EXPECT_EQ(song.walk({1}), (Ops{"1: stop"}));
}

// Steps count up from kind -6, so -2 is step 4. They leave the slot counter alone, and the row
// start after them still fills slot 2 - 1 = 1.
TEST(DisplayTick, CountdownStepsDrawAtThePicturePosition) {
    Song song(2, {"a"},
              {{-1, 0, 1, 0},
               {-6, 1, 1, 0},
               {-5, 2, 1, 0},
               {-4, 3, 1, 0},
               {-3, 4, 1, 0},
               {-2, 5, 1, 0},
               {0, 6, 1, 1}});
    EXPECT_EQ(song.walk({7}),
              (Ops{"7: page 1 [a] []", "7: countdown 0", "7: countdown 1", "7: countdown 2",
                   "7: countdown 3", "7: countdown 4", "7: fill 1 1 a", "7: stop"}));
    EXPECT_NE(std::find(song.screen.calls.begin(), song.screen.calls.end(), "countdown 4 7,9"),
              song.screen.calls.end());
}

TEST(DisplayTick, PagesEraseCentreAndPrintOnTheScreen) {
    Song song(3, {"cc", "abc", "dddd", "x"},
              {{-1, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 2, 2}, {0, 3, 3, 1}});
    song.rows.areaWidth = 805;
    song.rows.redrawRegion = kRedrawRect;
    auto s = song.tick.settings();
    s.raised = true;
    song.tick.setSettings(s);
    song.walk({1, 2});
    // Centring rounds halves to even: (805 - 20) / 2 = 392.5 → 392, (805 - 30) / 2 → 388,
    // (805 - 40) / 2 → 382.
    EXPECT_EQ(song.screen.calls,
              (Ops{"erase 0,0,114,114", "print 392,400 255 cc", "print 388,450 255 abc",
                   "print 382,500 255 dddd", "print 394,402 65280 c"}));
    // The region is the text's width plus 5 pixels: 392 + 20 + 5 = 417. The next page erases
    // exactly this rectangle.
    EXPECT_EQ(song.rows.regions[2], (Rect{392, 400, 417, 452}));
    song.screen.calls.clear();
    song.walk({3, 4});
    // Page 3 ("dddd", "x", nothing): the previous rows' regions are erased, the empty bottom
    // slot keeps its old left and gets no region.
    EXPECT_EQ(song.screen.calls,
              (Ops{"print 390,452 65280 ab", "erase 0,0,114,114", "erase 392,400,417,452",
                   "erase 388,450,423,502", "erase 382,500,427,552", "print 382,400 255 dddd",
                   "print 398,450 255 x", "print 384,402 65280 d"}));
    // Without a region the next page has nothing to erase in this slot.
    EXPECT_FALSE(song.rows.regions[0].has_value());
    EXPECT_EQ(song.rows.rects[0].left, 382);
}

// The first page comes from a page event, not a turn, so it does not ask for the picture. Row 2
// does turn, as 2 - 0 equals the two rows on screen.
TEST(DisplayTick, SlideShowPictureIsSwappedOnlyAtATurnBeforeTheNewPage) {
    Song song(2, {"a", "b", "c"}, {{-1, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 2, 1}});
    song.host.backgroundReady = true;
    song.walk({1, 2});
    EXPECT_TRUE(song.host.backgroundReady) << "no turn yet, the picture waits";
    EXPECT_EQ(std::count(song.screen.calls.begin(), song.screen.calls.end(), "background"), 0);
    song.walk({3});
    const auto& calls = song.screen.calls;
    const auto swap = std::find(calls.begin(), calls.end(), "background");
    ASSERT_NE(swap, calls.end());
    // Slot 1 held "a", 10 pixels wide: left (800 - 10) / 2 = 395 and right 395 + 10 + 5 = 410.
    // Erasing before the swap would repaint from the old picture.
    EXPECT_EQ(*(swap + 1), "erase 395,450,410,502") << "the old page is erased after the swap";
    EXPECT_EQ(calls.back(), "print 395,450 65280 b");
}

// Since the end rewinds to event 1, the running flag alone keeps the report at 6 from drawing the
// first page again.
TEST(DisplayTick, StrayReportsAfterTheEndDoNotReplayTheSong) {
    Song song(2, {"a"}, {{-1, 0, 1, 0}, {0, 1, 1, 1}});
    EXPECT_EQ(song.walk({5, 6}), (Ops{"5: page 1 [a] []", "5: fill 1 1 a", "5: stop"}));
    song.tick.start();
    EXPECT_EQ(song.walk({5}), (Ops{"5: page 1 [a] []", "5: fill 1 1 a", "5: stop"}));
}

}  // namespace
}  // namespace melodrix::playback
