#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"

#include <gtest/gtest.h>

#include "tests/support/lyric_test_support.h"

namespace melodrix::lyrics {
namespace {

using test::kNone;

struct MappingCase {
    std::int64_t n;
    int kind;  // after mapping; the event starts as a kind-3 syllable
    std::optional<int> row;
    std::optional<int> fill;
};

TEST(DiscLetterMapping, PlacesEveryLetterOfRowsWithEmptyRowAndSpaces) {
    // Letters: "a bc" 1..3, "" none, "de f" 4..6, "x" 7.
    const auto rows = test::discRows({"a bc", "", "de f", "x"});
    const MappingCase cases[] = {
        {1, kRowStartEvent, 1, 2},  // one-letter word: its space is shown with it
        {2, 3, 1, 3},
        {3, 3, 1, 4},
        {4, kRowStartEvent, 2, 1},  // the empty row takes the next row's first letter
        {5, 3, 3, 3},               // "de" and the space after it
        {6, 3, 3, 4},               // later letters of that row fill it; no row start of its own
        {7, kRowStartEvent, 4, 1},  // one-character row
        {8, 3, kNone, kNone},       // beyond the last row
    };
    for (const auto& c : cases) {
        LyricEvent e{3, 10, kNone, kNone};
        rows.mapDiscLetter(c.n, e);
        EXPECT_EQ(e, (LyricEvent{c.kind, 10, c.row, c.fill})) << "letter " << c.n;
    }
}

TEST(DiscLetterMapping, LeadingSpaceAndCharacterZeroCountAsTheyAreStored) {
    // A row starting with a space: the row start still fills 1 (its second character is a
    // letter); a character of code 0 is a letter.
    const auto rows = test::discRows({std::string(" a\0b", 4)});
    const MappingCase cases[] = {{1, kRowStartEvent, 1, 1}, {2, 1, 1, 3}, {3, 1, 1, 4}};
    for (const auto& c : cases) {
        LyricEvent e{1, 0, kNone, kNone};
        rows.mapDiscLetter(c.n, e);
        EXPECT_EQ(e, (LyricEvent{c.kind, 0, c.row, c.fill})) << "letter " << c.n;
    }
}

TEST(KaraokeCharacterMapping, RowBreakBelongsToTheNextRowAndTheLastCharacterFillsNothing) {
    // "ab" + break (count 3), "cd" without a break (count 5).
    LyricRowTable rows;
    rows.appendRow().text = U"ab";
    rows.lastRow().cumulative = 3;
    rows.appendRow().text = U"cd";
    rows.lastRow().cumulative = 5;
    const MappingCase cases[] = {
        {1, kRowStartEvent, 1, 1}, {2, 1, 1, 2}, {3, 1, 2, 0},  // the row break
        {4, kRowStartEvent, 2, 1}, {5, 1, 3, 0},                // last character: never sung
        {6, 1, kNone, kNone},
    };
    for (const auto& c : cases) {
        LyricEvent e{1, 0, kNone, kNone};
        rows.mapKaraokeCharacter(c.n, e);
        EXPECT_EQ(e, (LyricEvent{c.kind, 0, c.row, c.fill})) << "character " << c.n;
    }
}

// The mappings search from row 1 as the rules are written; the table starts further down.
// Compare both on random tables, empty and all-space rows included.
LyricEvent literalDisc(const LyricRowTable& rows, std::int64_t n) {
    LyricEvent e{3, 0, kNone, kNone};
    for (std::size_t i = 1; i <= rows.count(); ++i) {
        const auto& text = rows.row(i).text;
        if (n == rows.cumulative(i - 1) + 1) {
            return {kRowStartEvent, 0, int(i), text.size() > 1 && text[1] == ' ' ? 2 : 1};
        }
        if (rows.cumulative(i - 1) < n && n <= rows.cumulative(i)) {
            std::int64_t count = rows.cumulative(i - 1);
            for (std::size_t j = 1; j <= text.size(); ++j) {
                if (text[j - 1] != ' ' && ++count == n) {
                    if (j < text.size() && text[j] == ' ') ++j;
                    return {3, 0, int(i), int(j)};
                }
            }
        }
    }
    return e;
}

LyricEvent literalKaraoke(const LyricRowTable& rows, std::int64_t n) {
    LyricEvent e{1, 0, kNone, kNone};
    for (std::size_t i = 1; i <= rows.count(); ++i) {
        if (n == rows.cumulative(i - 1) + 1) return {kRowStartEvent, 0, int(i), 1};
        if (rows.cumulative(i - 1) < n && n < rows.cumulative(i)) {
            return {1, 0, int(i), int(n - rows.cumulative(i - 1))};
        }
        if (n == rows.cumulative(i)) e = {1, 0, int(i) + 1, 0};
    }
    return e;
}

TEST(LetterMapping, AgreesWithASearchFromRowOneOnRandomTables) {
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int round = 0; round < 300; ++round) {
        LyricRowTable disc;
        LyricRowTable karaoke;
        const auto rowCount = next(8);
        for (std::uint32_t r = 0; r < rowCount; ++r) {
            auto& row = disc.appendRow();
            const auto length = next(5);
            for (std::uint32_t c = 0; c < length; ++c) row.text.push_back(next(3) == 0 ? ' ' : 'a');
            for (char32_t c : row.text) row.cumulative += c != ' ';
            karaoke.appendRow().cumulative += 1 + next(4);
        }
        for (std::int64_t n = 0; n <= disc.cumulative(disc.count()) + 2; ++n) {
            LyricEvent e{3, 0, kNone, kNone};
            disc.mapDiscLetter(n, e);
            EXPECT_EQ(e, literalDisc(disc, n)) << "round " << round << " letter " << n;
        }
        for (std::int64_t n = 0; n <= karaoke.cumulative(karaoke.count()) + 2; ++n) {
            LyricEvent e{1, 0, kNone, kNone};
            karaoke.mapKaraokeCharacter(n, e);
            EXPECT_EQ(e, literalKaraoke(karaoke, n)) << "round " << round << " character " << n;
        }
    }
}

TEST(Countdown, OnlyAPauseAboveFiftySixteenthsGetsOneAndItTakesTheSyllablesRow) {
    struct Case {
        const char* name;
        double gap;
        std::optional<int> row;
        bool countdown;
    } cases[] = {
        {"exactly 50", 50, 1, false},
        {"50.5", 50.5, 1, true},
        {"unmapped syllable", 80, kNone, true},
        {"negative gap", -100, 1, false},
    };
    for (const auto& c : cases) {
        LyricEventTable events;
        events.resetToPage();
        const auto number = events.appendSyllable(2, 99, c.gap, 100, [&](LyricEvent& e) {
            e.row = c.row;
            e.fill = 7;
        });
        auto expected = test::join({{test::page()}});
        if (c.countdown) expected = test::join({expected, test::countdown(100, c.row)});
        expected.push_back(LyricEvent{2, 99, c.row, 7});
        EXPECT_EQ(events.events(), expected) << c.name;
        EXPECT_EQ(number, expected.size()) << c.name;
    }
}

}  // namespace
}  // namespace melodrix::lyrics
