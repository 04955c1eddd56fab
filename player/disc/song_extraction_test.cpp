/*
 * Checks how the MIDI, code and lyric parts of a song are cut out of a disc image into work files.
 * Plain tests feed byte tables to the lyric unescaping and the track length repair. The fixture
 * tests collect parts in memory with place(), which hands back the 1-based starts for a
 * SongRecord. extract() then writes the image to a test folder and runs extractSong on it, so
 * parts have to be placed before that call.
 */
#include "player/disc/song_extraction.h"

#include <gtest/gtest.h>

#include "platform/base/file_error.h"
#include "player/disc/lyric_escape.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"

namespace melodrix::disc {
namespace {

using Bytes = std::vector<std::uint8_t>;
using settings::readWholeFile;

// A run of n bytes F0 leaves n / 2 of them, so five leave two. Runs are halved separately: F0 41
// F0 holds two runs of one, and just 41 remains.
TEST(LyricEscape, RunsOfF0KeepHalfOfThemRoundedDown) {
    const struct {
        Bytes stored, kept;
    } cases[] = {
        {{0x41, 0xF0, 0x42}, {0x41, 0x42}},
        {{0x41, 0xF0, 0xF0, 0x42}, {0x41, 0xF0, 0x42}},
        {{0xF0, 0xF0, 0xF0}, {0xF0}},
        {{0xF0, 0xF0, 0xF0, 0xF0}, {0xF0, 0xF0}},
        {{0xF0, 0xF0, 0xF0, 0xF0, 0xF0}, {0xF0, 0xF0}},
        {{0xF0, 0x41, 0xF0}, {0x41}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(unescapeLyric(c.stored), c.kept);
    const Bytes text{0xF0, 0xF0, 0x41, 0xF0, 0x0D, 0x0A, 0xF0};
    EXPECT_EQ(unescapeLyric(escapeLyric(text)), text);
}

// A minimal MIDI part: header chunk, track chunk header with length field `trackLength`.
Bytes midiPart(std::uint16_t format, std::uint32_t trackLength, std::size_t total) {
    // The headers take 22 bytes, with the track length high byte first at offsets 18 to 21. Filler
    // bytes repeat the low byte of their own offset, so a copy shifted by one byte does not
    // compare equal.
    Bytes m{'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            static_cast<std::uint8_t>(format >> 8),
            static_cast<std::uint8_t>(format),
            0,
            1,
            0,
            96,
            'M',
            'T',
            'r',
            'k',
            static_cast<std::uint8_t>(trackLength >> 24),
            static_cast<std::uint8_t>(trackLength >> 16),
            static_cast<std::uint8_t>(trackLength >> 8),
            static_cast<std::uint8_t>(trackLength)};
    while (m.size() < total) m.push_back(static_cast<std::uint8_t>(m.size()));
    return m;
}

class ExtractionTest : public ::testing::Test {
protected:
    TestFolder dir;
    Bytes image;

    // Appends `part` to the image and returns its 1-based start.
    std::int32_t place(const Bytes& part) {
        const auto start = static_cast<std::int32_t>(image.size() + 1);
        image.insert(image.end(), part.begin(), part.end());
        image.push_back(0xEE);  // the byte behind every part
        return start;
    }
    ExtractedSong extract(const SongRecord& song) {
        // Written anew on each call, into the folder that also receives the work files: a second
        // extract() meets the files of the first.
        settings::writeFileAtomically(dir.path() / kDiscImageFileName, image);
        return extractSong(DiscImage(dir.path() / kDiscImageFileName), song, dir.path());
    }
};

TEST_F(ExtractionTest, WritesTheThreeWorkFiles) {
    image = {1, 2, 3};
    SongRecord s;
    // 40 - 22 = 18 is the track length that already fits a 40-byte part, so no repair may be
    // reported.
    const auto midi = midiPart(0, 40 - 22, 40);
    s.midiStart = place(midi);
    s.midiLength = 40;
    s.codeStart = place({0x10, 0x81, 0x05});
    s.codeLength = 3;
    s.lyricStart = place({0x41, 0xF0, 0xF0, 0x42, 0xF0, 0x0D, 0x0A});
    s.lyricLength = 7;
    const auto result = extract(s);
    EXPECT_TRUE(result.hasCode);
    EXPECT_FALSE(result.trackLengthRepaired);
    auto expectedMidi = midi;
    expectedMidi.push_back(0xEE);  // L8 + 1 bytes: the byte at start + L8 comes along
    EXPECT_EQ(readWholeFile(result.files.midi), expectedMidi);
    EXPECT_EQ(readWholeFile(result.files.code), (Bytes{0x10, 0x81, 0x05}));
    // The seven stored bytes and the look-ahead EE are unescaped to six: F0 F0 becomes one F0, and
    // the lone F0 before 0D goes.
    EXPECT_EQ(readWholeFile(result.files.lyric), (Bytes{0x41, 0xF0, 0x42, 0x0D, 0x0A, 0xEE}));
}

TEST_F(ExtractionTest, EmptyCodePartLeavesNoCodeFile) {
    settings::writeFileAtomically(dir.path() / kCodeWorkFileName, Bytes{9, 9});  // last song's
    SongRecord s;
    s.midiStart = place(midiPart(1, 5, 30));
    s.midiLength = 30;
    s.lyricStart = place({0x41});
    s.lyricLength = 0;  // the single byte at the start is still copied
    s.codeStart = -7;   // not looked at without a code part
    // A negative code length counts as no code part here, although songFitsImage refuses such a
    // record.
    for (const std::int32_t length : {0, -3}) {
        s.codeLength = length;
        const auto result = extract(s);
        EXPECT_FALSE(result.hasCode);
        EXPECT_FALSE(std::filesystem::exists(result.files.code));
        EXPECT_EQ(readWholeFile(result.files.lyric), (Bytes{0x41}));
        EXPECT_EQ(readWholeFile(result.files.midi), [&] {
            auto m = midiPart(1, 5, 30);  // format 1 is never repaired
            m.push_back(0xEE);
            return m;
        }());
    }
}

// The fitting value is the part's length minus the 22 header bytes, 100 - 22 = 78. It may take 24
// bits at most: 0x1000015 - 22 gives 0xFFFFFF and is stored, while one more gives 0x1000000 and
// leaves the field alone.
TEST(TrackLengthRepair, OnlyFormat0AndOnlyWhenItFits) {
    const struct {
        const char* name;
        std::uint16_t format;
        std::uint32_t stored;
        std::int32_t length;
        bool repaired;
        std::uint32_t after;
    } cases[] = {
        {"differs", 0, 5, 100, true, 78},
        {"already right", 0, 78, 100, false, 78},
        {"high byte cleared", 0, 0xFF00004E, 100, true, 78},
        {"format 1", 1, 5, 100, false, 5},
        {"shorter than the headers", 0, 5, 21, false, 5},
        {"exactly the headers", 0, 5, 22, true, 0},
        {"needs more than 24 bits", 0, 5, 0x1000016, false, 5},
        {"largest that fits", 0, 5, 0x1000015, true, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        auto m = midiPart(c.format, c.stored, 23);
        EXPECT_EQ(repairTrackLength(m, c.length), c.repaired) << c.name;
        const auto after =
            static_cast<std::uint32_t>(m[18]) << 24 | m[19] << 16 | m[20] << 8 | m[21];
        EXPECT_EQ(after, c.after) << c.name;
    }
}

TEST_F(ExtractionTest, RecordsOutsideTheImageAreRefusedBeforeAnythingIsTouched) {
    const auto start = place(midiPart(0, 0, 30));  // image: 30 bytes + 1
    settings::writeFileAtomically(dir.path() / kMidiWorkFileName, Bytes{7});
    // The image ends at byte 31, so a MIDI length of 32 from start 1 is one too many, and code at
    // 30 with length 3 would need byte 32. Rows with a bad code or lyric part have a valid MIDI
    // part, which shows that nothing is written before the other parts are checked.
    const struct {
        const char* name;
        std::int32_t midiStart, midiLength, codeStart, codeLength, lyricStart, lyricLength;
    } cases[] = {
        {"midi start 0", 0, 10, 1, 1, 1, 1},
        {"negative midi length", start, -1, 1, 1, 1, 1},
        {"midi past the end", start, 32, 1, 1, 1, 1},
        {"huge midi length", start, INT32_MAX, 1, 1, 1, 1},
        {"code past the end", start, 10, 30, 3, 1, 1},
        {"negative code start", start, 10, -4, 3, 1, 1},
        {"lyric start past the end", start, 10, 1, 1, 40, 0},
        {"negative lyric length", start, 10, 1, 1, 1, -1},
    };
    for (const auto& c : cases) {
        SongRecord s;
        s.midiStart = c.midiStart;
        s.midiLength = c.midiLength;
        s.codeStart = c.codeStart;
        s.codeLength = c.codeLength;
        s.lyricStart = c.lyricStart;
        s.lyricLength = c.lyricLength;
        EXPECT_THROW(extract(s), FileError) << c.name;
        EXPECT_EQ(readWholeFile(dir.path() / kMidiWorkFileName), Bytes{7}) << c.name;
    }
}

TEST_F(ExtractionTest, PartEndingAtTheImageEndGetsAZeroLookAheadByte) {
    // Set directly, since place() would append EE and the parts would no longer end with the
    // image.
    image = {0x41, 0x42, 0x0D};
    SongRecord s;
    s.midiStart = 1;
    s.midiLength = 3;
    s.lyricStart = 2;
    s.lyricLength = 2;
    const auto result = extract(s);
    EXPECT_EQ(readWholeFile(result.files.midi), (Bytes{0x41, 0x42, 0x0D, 0}));
    EXPECT_EQ(readWholeFile(result.files.lyric), (Bytes{0x42, 0x0D, 0}));
}

}  // namespace
}  // namespace melodrix::disc
