/*
 * Feeds hand-built MIDI files to readSyllableMarkers and mostly compares whole event lists, so
 * kinds, times and lyric positions are pinned together. Files come from marker and format1 or,
 * where the header or a length must disagree with the content, from header and track directly. run
 * starts each read on a used table, and expected counts include the page event.
 */
#include "player/lyrics/marker_reader.h"

#include <gtest/gtest.h>

#include "tests/support/lyric_test_support.h"
#include "tests/support/midi_test_builder.h"

namespace melodrix::lyrics {
namespace {

using namespace test;

// Program change on channel 16 after `delta` ticks (division 4: one tick is a sixteenth).
ByteVector marker(std::uint32_t delta, std::uint8_t program) {
    // Status 0xCF is 0xC0 with channel index 15, the one status the reader accepts. The time is a
    // delta, so markers in a row add up.
    return cat({vlq(delta), {0xCF, program}});
}

struct MarkerRun {
    std::size_t count;
    // Held by value, since the table it is taken from is local to run.
    std::vector<LyricEvent> events;
};

MarkerRun run(const ByteVector& file, const LyricRowTable& rows = discRows({"ab cd", "ef"})) {
    LyricEventTable events;
    events.resetToPage();
    events.append(1, 5);  // a previous song's leftovers must go
    const auto count = readSyllableMarkers(file, rows, events);
    return {count, events.events()};
}

ByteVector format1(std::initializer_list<ByteVector> tracks) {
    // The header declares exactly as many tracks as are passed; cases with a wrong count build
    // their header themselves.
    ByteVector out = header(1, static_cast<int>(tracks.size()), 4);
    for (const auto& t : tracks) out = cat({out, track(t)});
    return out;
}

TEST(MarkerReader, MarkersBecomeLetterEventsWithTheirProgramAsKind) {
    // Deltas 4, 2, 3 and 1 give the times 4, 6, 9 and 10. The bare pair 0x03, 0x03 is a delta of 3
    // and program 3 under the status still in force. The first marker comes out as a row start,
    // not as kind 1.
    const auto file =
        format1({cat({marker(4, 1), marker(2, 2), {0x03, 0x03}, marker(1, 10), endOfTrack()})});
    const auto r = run(file);
    EXPECT_EQ(r.count, 5u);
    EXPECT_EQ(r.events, (std::vector<LyricEvent>{page(),
                                                 {kRowStartEvent, 4, 1, 1},
                                                 {2, 6, 1, 3},  // "ab" and the space after it
                                                 {3, 9, 1, 4},  // running status 0xCF
                                                 {10, 10, 1, 5}}));
}

TEST(MarkerReader, NonMarkersAreIgnoredButTheirTimeCounts) {
    // Five deltas of 1 put the only marker at 5: program 4 is no marker, 0xC0 is another channel,
    // and the two system exclusive events are skipped by their lengths 2 and 1.
    const auto file = format1({cat({marker(1, 4),
                                    {0x01, 0xC0, 0x01},
                                    {0x01, 0xF0, 0x02, 1, 2},
                                    {0x01, 0xF7, 0x01, 0xF7},
                                    marker(1, 1),
                                    endOfTrack()})});
    EXPECT_EQ(run(file).events, (std::vector<LyricEvent>{page(), {kRowStartEvent, 5, 1, 1}}));
}

TEST(MarkerReader, TracksAreReadInFileOrderEachFromTimeZero) {
    // The text event reaches the listener's empty text() and leaves no trace. Letters run on over
    // the tracks, so the marker at 3 is letter 3; its gap is 3 - 62 = -59.
    const auto file = format1({cat({text(0, "title"), endOfTrack()}),
                               cat({marker(60, 1), marker(2, 1), endOfTrack()}),
                               cat({marker(3, 1), endOfTrack()})});
    const auto r = run(file);
    // The first marker after 60 sixteenths gets a countdown; the third track starts at 0 again
    // and is appended, not merged by time, without a countdown (the gap is negative).
    EXPECT_EQ(r.events, join({{page()},
                              countdown(60, 1),
                              {{kRowStartEvent, 60, 1, 1}, {1, 62, 1, 3}, {1, 3, 1, 4}}}));
}

TEST(MarkerReader, CountdownGapIsMeasuredFromThePreviousMarkerAcrossTracks) {
    // The gaps are 60 - 10 = 50, 111 - 60 = 51 and 161 - 111 = 50; only the middle one exceeds 50
    // and gets a countdown.
    const auto file = format1({cat({marker(10, 1), endOfTrack()}),
                               cat({marker(60, 1), marker(51, 1), marker(50, 1), endOfTrack()})});
    EXPECT_EQ(run(file).events, join({{page(), {kRowStartEvent, 10, 1, 1}, {1, 60, 1, 3}},
                                      countdown(111, 1),
                                      {{1, 111, 1, 4}, {1, 161, 1, 5}}}));
}

TEST(MarkerReader, LettersBeyondTheLyricKeepTheirKindWithoutRow) {
    // One letter meets three markers: the second and third keep kinds 3 and 2 but get kNone, and
    // the gap of 102 - 2 = 100 still brings a countdown.
    const auto file = format1({cat({marker(1, 1), marker(1, 3), marker(100, 2), endOfTrack()})});
    EXPECT_EQ(run(file, discRows({"a"})).events,
              join({{page(), {kRowStartEvent, 1, 1, 1}, {3, 2, kNone, kNone}},
                    countdown(102, kNone),
                    {{2, 102, kNone, kNone}}}));
}

TEST(MarkerReader, EndOfTrackEndsTheWalkAndTheNextChunkFollowsRightBehindIt) {
    // The first chunk declares more data than it holds before the second "MTrk".
    const auto first = cat({marker(1, 1), endOfTrack()});
    // The 20 zero bytes keep the first chunk's declared end inside the file, so lack of data
    // cannot be what stops the walk. Going on from the declared end would miss the second "MTrk"
    // and give 2 instead of 3.
    const auto file =
        cat({header(1, 2, 4), track(first, static_cast<std::int64_t>(first.size()) + 20),
             track(cat({marker(2, 1), endOfTrack()})), ByteVector(20, 0)});
    EXPECT_EQ(run(file).count, 3u);
}

TEST(MarkerReader, FfWhereADeltaIsExpectedIsAMetaEventWhoseEndOfTrackDoesNotEndTheTrack) {
    // The leading 0xFF adds no time, and the walk goes on behind it to the marker at 3.
    const auto file = format1({cat({{0xFF, 0x2F, 0x00}, marker(3, 1), endOfTrack()})});
    EXPECT_EQ(run(file).events, (std::vector<LyricEvent>{page(), {kRowStartEvent, 3, 1, 1}}));
}

TEST(MarkerReader, BrokenFilesKeepWhatWasFound) {
    // In the last two cases the walk stops at the fault and the marker ahead of it stays: four
    // continuation bytes make the delta too long, and the sysex length 0x8F, 0x7F is 15 * 128 +
    // 127 = 2047, far beyond the file.
    struct Case {
        const char* name;
        ByteVector file;
        std::size_t count;
    } cases[] = {
        {"not a MIDI file", ByteVector{'R', 'I', 'F', 'F'}, 1},
        {"empty", ByteVector{}, 1},
        {"format 0 with two tracks", cat({header(0, 2, 4), track(marker(1, 1))}), 1},
        {"format 0 with one track", cat({header(0, 1, 4), track(marker(1, 1))}), 2},
        {"format 2", cat({header(2, 1, 4), track(marker(1, 1))}), 2},
        {"negative division", cat({header(1, 1, -4), track(marker(1, 1))}), 1},
        {"second MTrk missing",
         cat({header(1, 2, 4), track(marker(1, 1)), ByteVector{'X', 'T', 'r', 'k', 0, 0, 0, 2},
              marker(1, 1)}),
         2},
        {"fewer tracks than declared", cat({header(1, 5, 4), track(marker(1, 1))}), 2},
        {"more tracks than declared",
         cat({header(1, 1, 4), track(marker(1, 1)), track(marker(1, 1))}), 2},
        {"track cut short", cat({header(1, 1, 4), track(cat({marker(1, 1), marker(1, 1)}), 100)}),
         3},
        {"five-byte delta",
         cat({header(1, 1, 4),
              track(cat({marker(1, 1), {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, marker(1, 1)}))}),
         2},
        {"sysex length past the end",
         cat({header(1, 1, 4), track(cat({marker(1, 1), {0x00, 0xF0, 0x8F, 0x7F}, marker(1, 1)}))}),
         2},
    };
    for (const auto& c : cases) {
        const auto r = run(c.file);
        EXPECT_EQ(r.count, c.count) << c.name;
        // The table is reset before the header check, so even a rejected file leaves the page
        // event in front.
        EXPECT_EQ(r.events.front(), page()) << c.name;
    }
}

}  // namespace
}  // namespace melodrix::lyrics
