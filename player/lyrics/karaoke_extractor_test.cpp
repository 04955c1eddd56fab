/*
 * Checks the size limit on song files, then feeds small MIDI files built in memory to
 * extractKaraokeLyrics and compares the rows, events and times that come out. Expected event lists
 * begin with the page event and end with the event of the closing pair. The byte layouts matter:
 * several cases depend on what lies just after a character, an event or the track, so changing a
 * delta or a length can change what is tested.
 */
#include "player/lyrics/karaoke_extractor.h"

#include <gtest/gtest.h>

#include "player/lyrics/file_bytes.h"
#include "player/settings/record_file.h"
#include "player/settings/utf8.h"
#include "tests/support/lyric_test_support.h"
#include "tests/support/midi_test_builder.h"
#include "tests/support/test_folder.h"

namespace melodrix::lyrics {
namespace {

using namespace test;
using settings::TranslationTable;

// Puts each row in brackets, so that row borders and leading or doubled spaces show up in a
// comparison.
std::string rowTexts(const KaraokeLyrics& k) {
    std::string out;
    for (const auto& r : k.rows.rows()) out += "[" + settings::toUtf8(r.text) + "]";
    return out;
}

// A file too large to be a song is refused before anything loads it.
TEST(SongFiles, TooLargeToBeASongIsNeverLoaded) {
    TestFolder dir;
    const auto path = dir.path() / "huge.kar";
    settings::writeFileAtomically(path, std::vector<std::uint8_t>{'M', 'T', 'h', 'd'});
    EXPECT_FALSE(songFileTooLarge(path));
    EXPECT_EQ(readFileOrEmpty(path).size(), 4u);
    // The limit itself is still accepted; only the size is asked for here, so nothing of 64 MB is
    // loaded.
    std::filesystem::resize_file(path, kMaxSongFileBytes);
    EXPECT_FALSE(songFileTooLarge(path));
    // 60/50 of 64 MB is 76.8 MB, which the message rounds up to 77.
    std::filesystem::resize_file(path, 60 * kMaxSongFileBytes / 50);  // sparse
    EXPECT_EQ(songFileTooLarge(path),
              "too large to be a song: 77 MB (a song file holds at most 64 MB)");
    EXPECT_TRUE(readFileOrEmpty(path).empty());
    // A missing file is not reported as too large, because the failed size query gives no refusal.
    EXPECT_FALSE(songFileTooLarge(dir.path() / "missing.kar"));
}

KaraokeLyrics extract(const ByteVector& file,
                      const TranslationTable& table = TranslationTable::identity()) {
    return extractKaraokeLyrics(file, table);
}

TEST(KaraokeExtractor, CharactersOfATextEventShareItsTimeAndRowBreaksAreEvents) {
    // The second event lies 3 after the first, so "c" gets time 2 + 3 = 5, while "a", "b" and the
    // row break share time 2.
    const auto k = extract(karaokeFile(cat({text(2, "ab/"), text(3, "c"), endOfTrack()})));
    EXPECT_EQ(rowTexts(k), "[ab][c]");
    EXPECT_EQ(k.rows.cumulative(1), 3);  // the row break counts
    // Counts run on over the rows: 3 from the first row plus the one character of the second.
    EXPECT_EQ(k.rows.cumulative(2), 4);
    EXPECT_EQ(k.longest, U"ab");
    EXPECT_EQ(k.events.events(),
              (std::vector<LyricEvent>{page(),
                                       {kRowStartEvent, 2, 1, 1},
                                       {1, 2, 1, 2},
                                       {1, 2, 2, 0},  // the row break fills nothing
                                       {kRowStartEvent, 5, 2, 1},
                                       {1, 5, kNone, kNone}}));  // the closing pair
}

// A file with more words than any song stops being collected at the limit: it cannot take
// gigabytes.
TEST(KaraokeExtractor, CollectingStopsAtTheCharacterLimit) {
    // Five events of 250,001 characters make 1,250,005, over the character limit but well below
    // the byte limit of the walk, so it is the character limit that cuts here.
    const std::string words(250'000, 'w');
    ByteVector third;
    for (int i = 0; i < 5; ++i) third = cat({third, text(1, words + "/")});
    const auto k = extract(karaokeFile(cat({third, endOfTrack()})));
    EXPECT_EQ(k.timeline.size(), kMaxKaraokeCharacters + 1);  // and the closing pair
    EXPECT_EQ(k.timeline.back().code, 0);
    // One event for each timeline pair, plus the page event in front.
    EXPECT_EQ(k.events.count(), k.timeline.size() + 1);
    // Three full rows take 750,003 characters; the 249,997 left over go into a fourth row, and the
    // fifth is never begun.
    EXPECT_EQ(k.rows.count(), 4u);
}

TEST(KaraokeExtractor, TheLastCharacterWithoutRowBreakIsNeverShownSung) {
    const auto k = extract(karaokeFile(cat({text(0, "ab/"), text(1, "cd"), endOfTrack()})));
    // Index 0 is the page event, so index 5 is the fifth character, "d". It equals the cumulative
    // count of row 2 and is therefore mapped like a row break: to row 3, which does not exist,
    // with nothing filled.
    EXPECT_EQ(k.events.events().at(5), (LyricEvent{1, 1, 3, 0}));
}

TEST(KaraokeExtractor, CollectionRules) {
    // The space cases rest on the remembered previous character. It starts afresh with each event,
    // which keeps "a " and " b" apart, but the very first character takes the next file byte
    // instead: in "  a" the first space sees the second and is dropped, and the second then sees
    // the first.
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // Text events, one sixteenth apart
        std::string rows;
    } cases[] = {
        {"at sign first ignores the event", {"@title", "ab"}, "[ab]"},
        {"at sign after three letters", {"abc@def"}, "[abc]"},
        {"leading slash dropped", {"/ab", "/c"}, "[ab][c]"},
        {"backslash breaks too", {"a\\b"}, "[a][b]"},
        {"two spaces in one event become one", {"a  b"}, "[a b]"},
        {"spaces across events are kept", {"a ", " b"}, "[a  b]"},
        {"first space before a letter is kept", {" a"}, "[ a]"},
        {"first space before a space is dropped, and so is the next", {"  a"}, "[a]"},
        {"slash-only first event starts nothing", {"/", "/a"}, "[a]"},
        {"empty text event", {"", "a"}, "[a]"},
    };
    // A new extraction for each case, because the rule for the very first character applies once
    // per file.
    for (const auto& c : cases) {
        ByteVector track;
        for (const auto& t : c.texts) track = cat({track, text(1, t)});
        EXPECT_EQ(rowTexts(extract(karaokeFile(cat({track, endOfTrack()})))), c.rows) << c.name;
    }
}

TEST(KaraokeExtractor, FirstCharacterLooksAtTheNextByteOfTheFileEvenBeyondItsEvent) {
    // A one-space Text event followed by a delta of 32 ticks (byte 0x20, a space).
    auto k = extract(karaokeFile(cat({text(0, " "), text(32, "a"), endOfTrack()})));
    EXPECT_EQ(rowTexts(k), "[a]");
    // With a delta of 31 the byte after the space is 0x1F, no space, so the same leading space is
    // kept.
    k = extract(karaokeFile(cat({text(0, " "), text(31, "a"), endOfTrack()})));
    EXPECT_EQ(rowTexts(k), "[ a]");
}

TEST(KaraokeExtractor, BytesGoThroughTheKaraokeColumn) {
    TranslationTable table = TranslationTable::identity();
    table.karaoke['x'] = 0;    // ignored
    table.karaoke['%'] = '@';  // ends the event
    table.karaoke['|'] = '/';  // row break
    table.karaoke[0xE0] = 'A';
    table.karaoke[0xC8] = 0xFF;  // shown as cp1251 "я"
    // The bytes E0 E0 C8 are three in a row from 0xC0 up and no valid UTF-8, which settles the
    // encoding on cp1251. With a run of only two the file would count as cp1252 and the table
    // would not be used.
    const auto k = extract(karaokeFile(cat({text(0, "axb|\xE0\xE0\xC8%zz"), endOfTrack()})), table);
    EXPECT_EQ(rowTexts(k), "[ab][AAя]");
}

TEST(KaraokeExtractor, OnlyTextEventsOfTheThirdTrackCount) {
    // The meta event of type 0x05 is passed over, yet its delta still belongs to the track; only
    // type 0x01 gives words.
    const auto words = cat({text(1, "ab", 0x05), text(1, "c", 0x01), endOfTrack()});
    const auto file = cat({header(1, 3, 4), track(cat({text(0, "x"), endOfTrack()})),
                           track(endOfTrack()), track(words)});
    EXPECT_EQ(rowTexts(extract(file)), "[c]");
}

TEST(KaraokeExtractor, WalkQuirks) {
    // In the End of Track case this tail lies inside the third track and is read; in the last case
    // it follows the track and must not be.
    const auto tail = cat({text(0, "b"), endOfTrack()});
    // The times show how deltas are summed: 2, a 0x00 in the status place, then 3 gives 5. After
    // four continuation bytes the delta is 0 and the next byte is taken as the status, so "b"
    // stays at 7. The 0x7F payload FF 01 looks like the start of a Text event and must not be read
    // as one.
    struct Case {
        const char* name;
        ByteVector file;
        std::string rows;
        double lastTime;
    } cases[] = {
        {"0x00 where a status is expected: another delta follows",
         karaokeFile(cat({{0x02, 0x00, 0x03}, {0xFF, 0x01, 0x01, 'a'}, endOfTrack()})), "[a]", 5},
        {"a delta of five bytes counts as 0 after four",
         karaokeFile(
             cat({text(7, "a"), {0x81, 0x82, 0x83, 0x84}, {0xFF, 0x01, 0x01, 'b'}, endOfTrack()})),
         "[ab]", 7},
        {"End of Track does not end the walk of a complete file",
         karaokeFile(cat({text(1, "a"), endOfTrack(), tail})), "[ab]", 1},
        {"0x7F is skipped by its length",
         karaokeFile(cat({{0x00, 0xFF, 0x7F, 0x02, 0xFF, 0x01}, text(1, "a"), endOfTrack()})),
         "[a]", 1},
        {"a 0x00 skipped as the last track byte ends the walk",
         cat({header(1, 3, 4), track(endOfTrack()), track(endOfTrack()),
              track(cat({text(1, "a"), {0x00, 0x00}})), tail}),
         "[a]", 1},
    };
    for (const auto& c : cases) {
        const auto k = extract(c.file);
        EXPECT_EQ(rowTexts(k), c.rows) << c.name;
        // The closing pair carries the time of the last stored character, not the length of the
        // track.
        EXPECT_EQ(k.timeline.back().time, c.lastTime) << c.name;
    }
}

TEST(KaraokeExtractor, EndOfTrackEndsTheWalkWhenTheFileIsShorterThanTheTrackLength) {
    // The third track declares 1000 bytes, more than the whole file.
    const auto data = cat({text(1, "a"), endOfTrack(), text(0, "b")});
    const auto file =
        cat({header(1, 3, 4), track(endOfTrack()), track(endOfTrack()), track(data, 1000)});
    EXPECT_EQ(rowTexts(extract(file)), "[a]");
}

TEST(KaraokeExtractor, TextIsReadOnlyUpToTheEndOfTheTrackData) {
    // The Text event claims 4 bytes but the track ends after 2 of them.
    const auto data = cat({{0x00, 0xFF, 0x01, 0x04, 'a', 'b'}});
    // All four claimed bytes lie within the file, so decoding yields "abcd"; it is the collector
    // that stops at "c", whose offset equals the end of the track data.
    const auto file = cat({header(1, 3, 4), track(endOfTrack()), track(endOfTrack()), track(data),
                           ByteVector{'c', 'd'}});
    EXPECT_EQ(rowTexts(extract(file)), "[ab]");
}

TEST(KaraokeExtractor, ALongPauseGetsACountdownBeforeTheLaterEvent) {
    // "b" comes at 4 + 60 = 64, so its gap to the previous character is 60; the countdown events
    // are placed before its own event.
    const auto k = extract(karaokeFile(cat({text(4, "a"), text(60, "b"), endOfTrack()})));
    EXPECT_EQ(k.events.events(), join({{page(), {kRowStartEvent, 4, 1, 1}},
                                       countdown(64, 2),
                                       {{1, 64, 2, 0}, {1, 64, kNone, kNone}}}));
}

TEST(KaraokeExtractor, NothingCollectedGivesOneRowOfCharacterZero) {
    // An empty file, words in the only track, words in the second of two tracks, and a third track
    // holding just a non-Text event and an event cut off by its at sign.
    const ByteVector nothing[] = {
        {},
        cat({header(0, 1, 4), track(text(0, "a"))}),
        cat({header(1, 2, 4), track(endOfTrack()), track(text(0, "a"))}),
        karaokeFile(cat({text(0, "ab", 0x05), text(0, "@x"), endOfTrack()})),
    };
    for (const auto& file : nothing) {
        const auto k = extract(file);
        // The length is given because the text holds a zero character, at which a plain C string
        // would end.
        EXPECT_EQ(rowTexts(k), std::string("[\0]", 3));
        EXPECT_EQ(k.rows.cumulative(1), 1);
        EXPECT_EQ(k.longest, std::u32string(1, U'\0'));
        // The closing pair is the whole timeline here, and it still makes one row and one event at
        // time 0.
        EXPECT_EQ(k.events.events(), (std::vector<LyricEvent>{page(), {kRowStartEvent, 0, 1, 1}}));
    }
}

}  // namespace
}  // namespace melodrix::lyrics
