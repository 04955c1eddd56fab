/*
 * Checks both disc streams with small hand-made inputs, then the function that chooses between
 * MIDI markers and the code stream. Rows are compared as UTF-8 text with their running letter
 * counts, events as whole lists, so an extra or missing entry fails too. Most cases sit in tables,
 * and the name of a case is printed when it fails.
 */
#include "player/lyrics/disc_lyric_stream.h"

#include <gtest/gtest.h>

#include "player/lyrics/disc_song_lyrics.h"
#include "tests/support/lyric_test_support.h"
#include "tests/support/midi_test_builder.h"

namespace melodrix::lyrics {
namespace {

using namespace test;
using settings::TranslationTable;

// Takes the characters as they are, zero bytes included, since the string knows its length.
ByteVector bytes(const std::string& s) { return ByteVector(s.begin(), s.end()); }

// A row in a form that compares and prints easily; the count runs on over the rows, so "ab" then
// "cd" gives 2 and 4.
struct Row {
    std::string text;
    std::int64_t cumulative;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(const LyricRowTable& table) {
    std::vector<Row> out;
    for (const auto& r : table.rows()) out.push_back({settings::toUtf8(r.text), r.cumulative});
    return out;
}

// Covers the pairs that swallow a byte. In CR CR CR the first two end one row, and the third then
// opens and ends an empty one.
TEST(DiscLyricRows, LineBreaksSpacesAndTheLookAheadByte) {
    // Every input ends with one extra byte ("#"): it is only ever the look-ahead.
    struct Case {
        const char* name;
        std::string lyric;
        std::vector<Row> rows;
        std::string longest;
    } cases[] = {
        {"CR LF ends a row", "ab\r\ncd#", {{"ab", 2}, {"cd", 4}}, "ab"},
        {"CR CR ends one row", "ab\r\rcd#", {{"ab", 2}, {"cd", 4}}, "ab"},
        {"CR CR CR leaves an empty row", "a\r\r\rbc#", {{"a", 1}, {"", 1}, {"bc", 3}}, "bc"},
        {"lone LF joins", "ab\ncd#", {{"abcd", 4}}, "abcd"},
        {"three spaces become two", "a   b#", {{"a  b", 2}}, "a  b"},
        {"two spaces become one", "a  b#", {{"a b", 2}}, "a b"},
        {"byte 0 is a letter",
         std::string("a\0b#", 4),
         {{std::string("a\0b", 3), 3}},
         std::string("a\0b", 3)},
        {"first of the longest wins",
         "abc\r\nxyz\r\nq#",
         {{"abc", 3}, {"xyz", 6}, {"q", 7}},
         "abc"},
        {"trailing CR opens no row", "ab\r#", {{"ab", 2}}, "ab"},
        {"last byte never read", "ab", {{"a", 1}}, "a"},
        {"one byte is read", "a", {{"a", 1}}, "a"},
        {"empty file", "", {}, ""},
        {"a lone CR makes an empty row", "\r#", {{"", 0}}, ""},
    };
    for (const auto& c : cases) {
        LyricRowTable rows;
        // A row left from before must be gone afterwards, which shows that the table is rebuilt
        // and not extended.
        rows.appendRow().text = U"old song";
        const auto longest = buildDiscLyricRows(bytes(c.lyric), TranslationTable::identity(), rows);
        EXPECT_EQ(rowsOf(rows), c.rows) << c.name;
        EXPECT_EQ(settings::toUtf8(longest), c.longest) << c.name;
    }
}

TEST(DiscLyricRows, StoredBytesGoThroughTheDiscColumnButLookAheadDoesNot) {
    // The column starts at byte 1, so the entry for a byte stands at its value minus one.
    TranslationTable table = TranslationTable::identity();
    table.disc['x' - 1] = 13;   // stored "x" is shown as CR
    table.disc['s' - 1] = ' ';  // stored "s" is shown as a space
    table.disc['\n' - 1] = 'n';
    LyricRowTable rows;
    // "x" ends the row; the untranslated LF after it is skipped. A stored "s" then "s": the
    // look-ahead is not a stored 32, so both stay. The translated LF is an ordinary letter.
    buildDiscLyricRows(bytes("axLb ss\n#"), table, rows);
    // The second row holds L, b, three spaces and n. Spaces are not counted, so the total goes
    // from 1 to 4.
    EXPECT_EQ(rowsOf(rows), (std::vector<Row>{{"a", 1}, {"Lb   n", 4}}));
    // Here the stored byte after "x" is a real LF, so it is skipped before the table could turn it
    // into "n".
    buildDiscLyricRows(bytes("ax\nb#"), table, rows);
    EXPECT_EQ(rowsOf(rows), (std::vector<Row>{{"a", 1}, {"b", 2}}));
}

// Starts from an empty table, so the result holds just what the code bytes produced.
std::vector<LyricEvent> parse(const ByteVector& code, const LyricRowTable& rows) {
    LyricEventTable events;
    parseCodeStream(code, rows, events);
    return events.events();
}

// Entries are halves of a sixteenth: the bytes 0, 4, 2 give the running times 0, 2 and 3, and the
// events fire at 0, 1 and 2. A gap of exactly 50 brings no countdown, while 50.5 does.
TEST(CodeStream, EntriesTimeLettersOneSixteenthEarly) {
    // Three letters in two rows: letters 1 and 3 start a row, and a fourth entry finds no letter.
    const auto rows = discRows({"ab", "c"});
    struct Case {
        const char* name;
        ByteVector code;
        std::vector<LyricEvent> events;
    } cases[] = {
        {"first entry at 0 stays at 0",
         {0, 4, 2},
         {page(), {kRowStartEvent, 0, 1, 1}, {1, 1, 1, 2}, {kRowStartEvent, 2, 2, 1}}},
        {"first entry at 0.5 goes below 0", {1}, {page(), {kRowStartEvent, -0.5, 1, 1}}},
        {"128 is one byte worth 64",
         {128, 2},
         join({{page()}, countdown(64, 1), {{kRowStartEvent, 63, 1, 1}, {1, 64, 1, 2}}})},
        {"129 starts a two-byte entry",
         {129, 0, 2},
         join({{page()}, countdown(64, 1), {{kRowStartEvent, 63, 1, 1}, {1, 64, 1, 2}}})},
        {"two-byte entry",
         {0xFF, 0x7F, 1},
         join({{page()}, countdown(8191.5, 1), {{kRowStartEvent, 8190.5, 1, 1}, {1, 8191, 1, 2}}})},
        {"gap of exactly 50", {100}, {page(), {kRowStartEvent, 49, 1, 1}}},
        {"gap of 50.5",
         {101},
         join({{page()}, countdown(50.5, 1), {{kRowStartEvent, 49.5, 1, 1}}})},
        {"more entries than letters",
         {2, 2, 2, 2},
         {page(),
          {kRowStartEvent, 0, 1, 1},
          {1, 1, 1, 2},
          {kRowStartEvent, 2, 2, 1},
          {1, 3, kNone, kNone}}},
        {"two-byte entry cut off", {2, 200}, {page(), {kRowStartEvent, 0, 1, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.code, rows), c.events) << c.name;
}

// The page event and the appended one must both survive, so the empty check has to come before the
// reset.
TEST(CodeStream, EmptyCodeLeavesTheTableAlone) {
    LyricEventTable events;
    events.resetToPage();
    events.append(1, 7);
    parseCodeStream({}, discRows({"a"}), events);
    EXPECT_EQ(events.count(), 2u);
}

TEST(DiscSongLyrics, MarkersFirstThenTheCodeStreamThenNothingWithoutCode) {
    const auto lyric = bytes("ab\r\nc#");
    // Four ticks a quarter make one tick a sixteenth, so the marker after 8 ticks stands at time
    // 8.
    const auto withMarker = cat({header(1, 1, 4), track(cat({vlq(8), {0xCF, 1}, endOfTrack()}))});
    const auto withoutMarker = cat({header(1, 1, 4), track(endOfTrack())});
    const auto table = TranslationTable::identity();

    // The code bytes would give an event at 1; the event at 8 proves that the marker was used
    // instead.
    auto song = buildDiscSongLyrics(withMarker, ByteVector{4}, lyric, table);
    EXPECT_EQ(song.markers, 2u);
    EXPECT_FALSE(song.codeUsed);
    EXPECT_EQ(song.events.events(), (std::vector<LyricEvent>{page(), {kRowStartEvent, 8, 1, 1}}));
    EXPECT_EQ(song.longest, U"ab");

    // Without a marker the single entry of 4 halves gives time 2, which fires at 1.
    song = buildDiscSongLyrics(withoutMarker, ByteVector{4}, lyric, table);
    EXPECT_EQ(song.markers, 1u);
    EXPECT_TRUE(song.codeUsed);
    EXPECT_EQ(song.events.events(), (std::vector<LyricEvent>{page(), {kRowStartEvent, 1, 1, 1}}));

    // An empty code stream switches off the markers as well, and no page event is made, yet the
    // lyric rows are still built.
    song = buildDiscSongLyrics(withMarker, ByteVector{}, lyric, table);
    EXPECT_FALSE(song.markers);
    EXPECT_FALSE(song.codeUsed);
    EXPECT_EQ(song.events.count(), 0u);
    EXPECT_EQ(rowsOf(song.rows), (std::vector<Row>{{"ab", 2}, {"c", 3}}));
}

}  // namespace
}  // namespace melodrix::lyrics
