/*
 * Checks the building of lyric tables from LRC text by writing the tables back as one short
 * string, so that a case is just an input text and the string expected for it. The texts go
 * through the real LRC reader first, which means the times and part ends the builder sees are the
 * reader's. The last test goes a step further and feeds the tables to the display tick, comparing
 * the recorded host calls, to show that pages and fills follow from the events as intended.
 */
#include "player/playback/lrc_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "player/playback/display_tick.h"
#include "player/settings/utf8.h"
#include "tests/support/recording_screen.h"

namespace melodrix::playback {
namespace {

LrcTables tablesOf(std::string_view text) {
    // The reader takes unsigned bytes, so the text is viewed as such without a copy. The parsed
    // lines are a temporary that lives until the return statement ends, which covers the whole
    // build.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return buildLrcTables(songs::readLrc(bytes).lines);
}

// Rows as "text|", then the events: S a row start and L later letters, each with the letters of
// the same time after it as "S@time:row/first fill-last fill"; P a page event with its first
// row; C0..C4 the countdown steps.
std::string describe(const LrcTables& t) {
    std::string out;
    for (const auto& r : t.rows.rows()) out += settings::toUtf8(r.text) + "|";
    const auto& events = t.events.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        // Times are doubles; the cast drops a fraction of a millisecond, so 1500.0 prints as 1500.
        const auto time = std::to_string(static_cast<long long>(e.time));
        const auto row = e.row ? std::to_string(*e.row) : "-";
        if (e.kind == lyrics::kRowStartEvent || e.kind == lyrics::kSyllableEvent) {
            // Looks ahead over the letters that share this event's time and row. A row start can
            // open a run but not continue one, so two rows never merge even at the same time:
            // "Hel" at 1000 gives fills 1, 2, 3 and prints as S@1000:1/1-3.
            std::size_t j = i;
            while (j + 1 < events.size() && events[j + 1].kind == lyrics::kSyllableEvent &&
                   events[j + 1].time == e.time && events[j + 1].row == e.row)
                ++j;
            out += " " + std::string(e.kind == 0 ? "S" : "L") + "@" + time + ":" + row + "/" +
                   std::to_string(e.fill.value_or(-1)) + "-" +
                   std::to_string(events[j].fill.value_or(-1));
            // Continues from the last letter of the run; the loop's own increment then steps past
            // it.
            i = j;
        } else if (e.kind == lyrics::kPageEvent) {
            out += " P@" + time + ":" + row;
        } else {
            // Whatever is not a letter or a page is printed as a countdown step, so an unexpected
            // kind shows up as an odd number after the C.
            out += " C" + std::to_string(e.kind - lyrics::kCountdownStep0) + "@" + time + ":" + row;
        }
    }
    return out;
}

TEST(LrcTables, LinesBecomeRowsFilledPartByPart) {
    struct Case {
        const char* name;
        const char* lrc;
        const char* expected;
    };
    // The countdown cases turn on the 5000 ms limit: with "a" ending at 2000 and "b" at 7000 the
    // gap is exactly 5000, so the first step falls at 2000. In the overlap case "c" is due at
    // 7000, but "b" has already moved the walk to 9000, so "c" is placed at 9000 too.
    const Case cases[] = {
        {"line-timed lines fill whole at their time", "[0:01]Hi you\n[0:03]Bye",
         "Hi you|Bye| P@0:1 S@1000:1/1-6 S@3000:2/1-3"},
        {"each part's letters at the part's start", "[0:01]Hel<0:01.5>lo <0:02>world",
         "Hello world| P@0:1 S@1000:1/1-3 L@1500:1/4-6 L@2000:1/7-11"},
        {"blanks around a word tag show as one space", "[0:01] <0:01> Hello <0:02> world  ",
         "Hello world| P@0:1 S@1000:1/1-6 L@2000:1/7-11"},
        {"a blank clears the page: the next line starts one", "[0:01]a\n[0:02]\n[0:03]b",
         "a|b| P@0:1 S@1000:1/1-1 P@2000:2 S@3000:2/1-1"},
        {"a blank at the end clears with nothing after", "[0:01]a\n[0:02]",
         "a| P@0:1 S@1000:1/1-1 P@2000:2"},
        {"a blank before any words or after a blank changes nothing",
         "[0:00]\n[0:01]a\n[0:02]\n[0:02.5]\n[0:03]b",
         "a|b| P@0:1 S@1000:1/1-1 P@2000:2 S@3000:2/1-1"},
        {"5 s before the first line: countdown", "[0:05]a",
         "a| P@0:1 C0@0:1 C1@1500:1 C2@2500:1 C3@3500:1 C4@4500:1 S@5000:1/1-1"},
        {"less than 5 s: none", "[0:04.999]a", "a| P@0:1 S@4999:1/1-1"},
        {"the quiet counts from the end of the line before", "[0:01]a<0:02>\n[0:07]b",
         "a|b| P@0:1 S@1000:1/1-1 C0@2000:2 C1@3500:2 C2@4500:2 C3@5500:2 C4@6500:2 S@7000:2/1-1"},
        {"a line lasting to the next leaves no quiet", "[0:01]a\n[0:07]b",
         "a|b| P@0:1 S@1000:1/1-1 S@7000:2/1-1"},
        {"a blank in a long pause: the page clears before the countdown",
         "[0:01]a\n[0:02]\n[0:09]b",
         "a|b| P@0:1 S@1000:1/1-1 P@2000:2 C0@4000:2 C1@5500:2 C2@6500:2 C3@7500:2 C4@8500:2 "
         "S@9000:2/1-1"},
        {"words overlapping the next line keep the walk in order", "[0:05]a<0:09>b\n[0:07]c",
         "ab|c| P@0:1 C0@0:1 C1@1500:1 C2@2500:1 C3@3500:1 C4@4500:1 S@5000:1/1-1 L@9000:1/2-2 "
         "S@9000:2/1-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(tablesOf(c.lrc)), c.expected) << c.name;
}

TEST(LrcTables, LongestRowAndCountsForTheLayout) {
    const auto t = tablesOf("[0:01]ab\n[0:02]Привет\n[0:03]xyzabc");
    // Both six-letter rows tie, and only a strictly longer row replaces the kept one, so the first
    // stays.
    EXPECT_EQ(t.longest, U"Привет");
    ASSERT_EQ(t.rows.count(), 3u);
    EXPECT_EQ(t.rows.cumulative(1), 3);  // letters and the row break, as in a karaoke file
    // Each six-letter row adds 6 + 1 to the count carried over from the row before: 3, 10, 17.
    EXPECT_EQ(t.rows.cumulative(3), 3 + 7 + 7);
}

TEST(LrcTables, WordsBeyondTheLimitAreLeftOut) {
    const std::string_view text = "[0:01]abc\n[0:02]def\n[0:03]\n[0:04]ghi";
    const auto lines =
        songs::readLrc(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
            .lines;
    // "abc" leaves room for 2, so "def" is cut to "de". With 6 it fits exactly. Either way the
    // room is then 0 and the build stops before the blank at 3000, hence no second page event.
    EXPECT_EQ(describe(buildLrcTables(lines, 5)), "abc|de| P@0:1 S@1000:1/1-3 S@2000:2/1-2");
    EXPECT_EQ(describe(buildLrcTables(lines, 6)), "abc|def| P@0:1 S@1000:1/1-3 S@2000:2/1-3");
}

// Three rows on the screen, walked by the display tick in ms.
std::vector<std::string> walk(std::string_view lrc, const std::vector<std::int32_t>& positions) {
    // The tick is given pointers to these tables, so they are declared before it and outlive it.
    const LrcTables t = tablesOf(lrc);
    RecordingScreen screen;
    RecordingHost host;
    ScreenRows rows;
    rows.rowsOnScreen = 3;
    rows.areaWidth = 800;
    for (int i = 0; i <= 3; ++i)
        rows.rects[static_cast<std::size_t>(i)] = {0, 500 - 50 * i, 800, 552 - 50 * i};
    DisplayTick tick(screen, rows, host);
    tick.setTables(&t.events, &t.rows);
    tick.setSettings({false, false, 0xFF, 0xFF00, {7, 9}});
    tick.start();
    std::vector<std::string> out;
    for (auto p : positions) {
        // Drops what start() or the previous position recorded, so each operation is listed under
        // the position that caused it.
        host.ops.clear();
        tick.tick(p);
        for (const auto& op : host.ops) out.push_back(std::to_string(p) + ": " + op);
    }
    return out;
}

TEST(LrcTables, AfterABlankTheNextLineIsSungAtTheTopOfAFreshPage) {
    // Three rows a page; the blank comes after the second line, while "c" waits at the bottom.
    const auto ops = walk("[0:01]a\n[0:02]b\n[0:03]\n[0:04]c\n[0:05]d\n[0:06]e\n[0:07]f",
                          {1, 1001, 2001, 3001, 4001, 5001, 6001});
    // Each position from 1001 on is 1 ms past a line's start, so that line's event is already due.
    // In a fill the second number is the row, and the first goes from 2 to 1 down the page. The
    // blank puts "c" at the top with 2; "e" then takes the bottom row, and its start turns the
    // page.
    const std::vector<std::string> expected = {
        "1: page 1 [a] [b] [c]",
        "1001: fill 2 1 a",
        "2001: fill 1 2 b",
        "3001: page 3 [c] [d] [e]",  // what was sung is gone
        "4001: fill 2 3 c",
        "5001: fill 1 4 d",
        "6001: turn",  // the bottom row begins: the usual page turn
        "6001: page 5 [e] [f] []",
        "6001: fill 2 5 e",
    };
    EXPECT_EQ(ops, expected);
}

}  // namespace
}  // namespace melodrix::playback
