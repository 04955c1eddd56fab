/*
 * Builds small MIDI files byte by byte and checks how far the track walk gets through them, which
 * events it hands over and when, and which headers and third chunks are accepted. The bytes go
 * through walkTrack with the rules of one reader and come back as Recorder's lists or as an end
 * position. The three readers differ in how they skip meta events and in the formats they take, so
 * expectations are tabled per reader. Recorder must hold the same bytes that are walked, because
 * text events carry positions in the file.
 */
#include "player/lyrics/midi_track_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/midi_test_builder.h"

namespace melodrix::lyrics {
namespace {

using namespace test;

struct Recorder {
    Bytes file;
    std::vector<std::string> texts;
    std::vector<double> textTimes;
    std::vector<std::pair<int, int>> programs;

    // The status is kept whole, channel included: 0xCF is a program change on the last of the
    // sixteen channels.
    void programChange(std::uint8_t status, std::uint8_t program, double) {
        programs.emplace_back(status, program);
    }
    void text(const TextEvent& e) {
        // An event may claim more bytes than the file holds, so both ends are clamped. With a
        // length of 127 and one byte left, the text is that single byte; a start beyond the end
        // gives an empty string.
        const std::size_t end = std::min<std::uint64_t>(file.size(), e.start + e.length);
        texts.emplace_back(file.begin() + std::min(e.start, end), file.begin() + end);
        textTimes.push_back(e.time);
    }
};

// Walks `data` as a track whose declared length is `declared`, with padding behind it so that
// skips never hit the end of the file. Returns the bytes the walk consumed.
std::size_t consumed(Reader reader, const ByteVector& data, std::uint64_t declared) {
    ByteVector file = cat({header(1, 1, 4), data, ByteVector(300, 0)});
    Recorder r{file};
    const TrackChunk chunk{kFirstTrackOffset, declared};
    return walkTrack(Bytes(file), chunk, 1.0, TrackWalkRules::forReader(reader), r).position -
           kFirstTrackOffset;
}

constexpr Reader kMarkers = Reader::kMarkerReader;
constexpr Reader kExtractor = Reader::kLyricExtractor;
constexpr Reader kPreview = Reader::kPreview;

// The declared length of 3 covers just the delta, 0xFF and the type byte. The one event is still
// consumed whole, past that limit, and the walk then stops, so a skip of the wrong size shows
// directly in the end position.
TEST(TrackWalk, MetaEventLengthsFollowEachReadersTable) {
    struct Case {
        Reader reader;
        ByteVector meta;       // type byte and what follows
        // Where a reader goes by the length, this is the length byte plus the payload: {0x7F, 2}
        // gives 1 + 2 = 3. Elsewhere the length is overruled: {0x51, 9} gives 4 and {0x2F, 5}
        // gives 1. In the 128-byte case the length itself takes two bytes: 2 + 128 = 130.
        std::size_t expected;  // bytes after the type byte
    } cases[] = {
        {kMarkers, {0x00, 0}, 1},
        {kMarkers, {0x00, 1}, 3},
        {kExtractor, {0x00, 1}, 1},
        {kExtractor, {0x00, 2}, 3},
        {kPreview, {0x00, 1}, 1},
        {kPreview, {0x00, 2}, 3},
        {kMarkers, {0x20, 3}, 2},
        {kExtractor, {0x20, 3}, 4},
        {kPreview, {0x20, 3}, 2},
        {kMarkers, {0x21, 0}, 2},
        {kExtractor, {0x21, 0}, 1},
        {kExtractor, {0x21, 1}, 2},
        {kPreview, {0x21, 0}, 2},
        {kMarkers, {0x59, 3}, 1},
        {kMarkers, {0x59, 2}, 3},
        {kExtractor, {0x59, 3}, 4},
        {kPreview, {0x59, 3}, 4},
        {kMarkers, {0x51, 9}, 4},
        {kExtractor, {0x58, 9}, 5},
        {kPreview, {0x54, 3}, 4},
        {kMarkers, {0x2F, 5}, 1},
        {kMarkers, {0x05, 0x81, 0}, 130},  // variable-length length of 128
        // Unlisted types, and 0x7F in the karaoke readers, are skipped by their length.
        {kMarkers, {0x7F, 2}, 3},
        {kExtractor, {0x7F, 2}, 3},
        {kPreview, {0x7F, 2}, 3},
        {kMarkers, {0x09, 2}, 3},
        {kExtractor, {0x60, 2}, 3},
        {kPreview, {0x22, 2}, 3},
    };
    for (const auto& c : cases) {
        const auto data = cat({{0x00, 0xFF}, c.meta});
        EXPECT_EQ(consumed(c.reader, data, 3), 3 + c.expected)
            << "reader " << int(c.reader) << " type " << int(c.meta[0]);
    }
}

TEST(TrackWalk, ChannelAndSystemEventLengths) {
    struct Case {
        ByteVector event;  // status and what follows
        // Bytes taken after the status. Sysex counts its length byte too: 1 + 3 = 4. After 0xF1,
        // 0xF8 and 0xFE nothing is taken and the 9 stays unread, because delta and status already
        // use up the declared 2 bytes.
        std::size_t expected;
    } cases[] = {
        {{0x80, 1, 2}, 2},
        {{0x93, 1, 2}, 2},
        {{0xA0, 1, 2}, 2},  // poly pressure: two
                            // bytes
        {{0xB0, 1, 2}, 2},
        {{0xE0, 1, 2}, 2},
        {{0xC5, 1}, 1},
        {{0xD0, 1}, 1},
        {{0xF0, 3, 1, 2, 3}, 4},
        {{0xF7, 3, 1, 2, 3}, 4},  // escaped sysex: like 0xF0
        {{0xF1, 9}, 0},
        {{0xF8, 9}, 0},
        {{0xFE, 9}, 0},
    };
    for (const auto& c : cases) {
        const auto data = cat({{0x00}, c.event});
        EXPECT_EQ(consumed(kMarkers, data, 2), 2 + c.expected) << "status " << int(c.event[0]);
    }
}

// At one tick per sixteenth the deltas 0, 2, 1 and 1 put the events at 0, 2, 3 and 4. The second
// event has no status byte: its first 0x02 is the delta and the other, being below 0x80, is data
// for the running 0xCF, so it reads as program 2.
TEST(TrackWalk, RunningStatusCarriesAcrossEventsIncludingMetaAndSysex) {
    // After a meta event the running status is 0xFF, so a data byte 0x01 opens a Text event.
    const auto data = cat({{0x00, 0xCF, 0x01}, {0x02, 0x02}, text(1, "A"), {0x01, 0x01, 1, 'B'}});
    ByteVector file = cat({header(1, 1, 4), data});
    Recorder r{file};
    const auto end = walkTrack(Bytes(file), TrackChunk{14, data.size()}, 1.0,
                               TrackWalkRules::forReader(kMarkers), r);
    EXPECT_EQ(r.programs, (std::vector<std::pair<int, int>>{{0xCF, 1}, {0xCF, 2}}));
    EXPECT_EQ(r.texts, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(r.textTimes, (std::vector<double>{3, 4}));
    EXPECT_EQ(end.position, file.size());
    EXPECT_EQ(end.time, 4);
}

TEST(TrackWalk, TimeIsTicksOverAQuarterOfTheDivision) {
    // Division 96: 24 ticks a sixteenth; deltas 12 and 36 give 0.5 and 2.
    const auto data = cat({text(12, "a"), text(36, "b")});
    ByteVector file = cat({header(1, 1, 96), data});
    Recorder r{file};
    walkTrack(Bytes(file), TrackChunk{14, data.size()}, 96 * 0.25,
              TrackWalkRules::forReader(kPreview), r);
    // Deltas add up before the division: (12 + 36) / 24 = 2, where the second delta alone would
    // give 1.5.
    EXPECT_EQ(r.textTimes, (std::vector<double>{0.5, 2.0}));
}

// A variable-length number in a MIDI file has at most four bytes, so a fourth byte with its top
// bit still set ends the walk and the "b" behind it is not reached.
TEST(TrackWalk, BrokenInputEndsTheWalkAndKeepsWhatWasFound) {
    struct Case {
        const char* name;
        Reader reader;
        ByteVector data;
        std::size_t texts;
    } cases[] = {
        {"five-byte delta", kMarkers,
         cat({text(0, "a"), {0x80, 0x80, 0x80, 0x80, 0}, text(0, "b")}), 1},
        {"five-byte delta, preview", kPreview,
         cat({text(0, "a"), {0x80, 0x80, 0x80, 0x80, 0}, text(0, "b")}), 1},
        {"five-byte sysex length", kMarkers,
         cat({text(0, "a"), {0, 0xF0, 0x80, 0x80, 0x80, 0x80, 0}, text(0, "b")}), 1},
        {"text longer than the file", kMarkers, cat({text(0, "a"), {0, 0xFF, 0x01, 0x7F, 'x'}}), 2},
        {"cut inside a delta", kExtractor, cat({text(0, "a"), {0x81}}), 1},
        {"cut inside a note", kExtractor, cat({text(0, "a"), {0x00, 0x90, 0x40}}), 1},
    };
    for (const auto& c : cases) {
        ByteVector file = cat({header(1, 1, 4), c.data});
        Recorder r{file};
        // A declared length far beyond the data: only the data's end can stop the walk.
        const auto end = walkTrack(Bytes(file), TrackChunk{14, 0xFFFFFFFFu}, 1.0,
                                   TrackWalkRules::forReader(c.reader), r);
        // The overlong text counts as found: it is reported although 127 bytes are claimed and one
        // is there.
        EXPECT_EQ(r.texts.size(), c.texts) << c.name;
        // Only a bound, since the walk may stop short of the end, but a claimed length must not
        // carry the position past the file.
        EXPECT_LE(end.position, file.size()) << c.name;
    }
}

TEST(MidiHeader, EachReaderAcceptsItsFormatsAndRejectsBrokenHeaders) {
    const ByteVector good = header(1, 3, 96);
    // Each call copies the good header and alters one byte, so a rejection has a single cause.
    // Byte 7 is the low byte of the header length, normally 6; byte 3 is the last letter of the
    // tag.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        ByteVector h = good;
        h[at] = value;
        return h;
    };
    struct Case {
        const char* name;
        ByteVector bytes;
        // In format 0 the marker reader takes at most one track. In format 1 the extractor needs
        // two tracks and the preview three.
        bool markers, extractor, preview;
    } cases[] = {
        {"format 0, 1 track", header(0, 1, 96), true, false, false},
        {"format 0, 0 tracks", header(0, 0, 96), true, false, false},
        {"format 0, 2 tracks", header(0, 2, 96), false, false, false},
        {"format 1, 2 tracks", header(1, 2, 96), true, true, false},
        {"format 1, 3 tracks", header(1, 3, 96), true, true, true},
        {"format 1, 65535 tracks (unsigned)", header(1, 0xFFFF, 96), true, true, true},
        {"format 2", header(2, 5, 96), true, false, false},
        {"format 3", header(3, 5, 96), false, false, false},
        {"division 0", header(1, 3, 0), false, false, false},
        {"time-code division", header(1, 3, 0xE728), false, false, false},
        {"header length 7", changed(7, 7), false, false, false},
        {"wrong tag", changed(3, 'x'), false, false, false},
        {"cut short", ByteVector(good.begin(), good.end() - 1), false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkMidiHeader(c.bytes, Reader::kMarkerReader).has_value(), c.markers) << c.name;
        EXPECT_EQ(checkMidiHeader(c.bytes, Reader::kLyricExtractor).has_value(), c.extractor)
            << c.name;
        EXPECT_EQ(checkMidiHeader(c.bytes, Reader::kPreview).has_value(), c.preview) << c.name;
    }
    EXPECT_EQ(checkMidiHeader(header(1, 3, 96), kPreview)->ticksPerSixteenth, 24.0);
}

TEST(MidiChunks, TheThirdChunkIsReachedByDeclaredLengths) {
    const auto file = cat({header(1, 3, 4), track({1, 2, 3}), track({}), track({9}, 5)});
    const auto third = thirdTrackChunk(file);
    ASSERT_TRUE(third);
    // The last track holds one data byte, so its data starts one byte before the end of the file.
    EXPECT_EQ(third->dataStart, file.size() - 1);
    // The length comes back as declared, 5, although one byte follows; it is not cut to the file.
    EXPECT_EQ(third->length, 5u);
    // A first chunk claiming more than the file holds leaves no third chunk.
    EXPECT_FALSE(thirdTrackChunk(cat({header(1, 3, 4), track({1}, 1000)})));
    // The third chunk is reached here but its tag differs in the last letter, so it is not taken
    // for a track.
    EXPECT_FALSE(thirdTrackChunk(
        cat({header(1, 3, 4), track({}), track({}), ByteVector{'M', 'T', 'r', 'x', 0, 0, 0, 0}})));
}

}  // namespace
}  // namespace melodrix::lyrics
