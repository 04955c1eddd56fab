/*
 * Checks the disc encoders byte for byte and then a whole disc from end to end. The first tests
 * feed small inputs to the code, lyric and marker encoders and to the song source compiler, and
 * compare with bytes or times worked out by hand. The last one builds a two-song disc, writes the
 * image to a temporary folder, parses the index and cuts the parts out again, so builder and
 * extraction must agree on positions and escaping.
 */
#include "tools/kantiqo-disc/disc_builder.h"

#include <gtest/gtest.h>

#include "player/disc/disc_image.h"
#include "player/disc/song_extraction.h"
#include "player/disc/song_index.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"
#include "tools/kantiqo-disc/song_source.h"

namespace melodrix::discbuilder {
namespace {

// Expected bytes are differences of round(2t) + 2. In the first case the running times are 2, 2,
// 3, 130 and 402; the last step, 272, is above 128 and becomes 128 + 272 / 128 = 130 followed by
// 272 % 128 = 16.
TEST(CodeStream, OneOrTwoByteDeltasOneSixteenthAhead) {
    const struct {
        std::vector<double> times;
        Bytes code;
    } cases[] = {
        {{0, 0, 0.5, 64, 200}, {2, 0, 1, 127, 130, 16}},
        {{63}, {128}},       // 128 halves still fit one byte
        {{63.5}, {129, 1}},  // 129 starts a two-byte entry
        {{5, 3}, {12, 0}},   // never backwards
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeCodeStream(c.times), c.code);
}

TEST(LyricPart, RowsEndInCrAndF0IsEscaped) {
    const auto table = settings::TranslationTable::identity();
    EXPECT_EQ(encodeLyricPart({"ab", "\xF0"}, table), (Bytes{'a', 'b', 13, 0xF0, 0xF0, 13}));
    auto shifted = table;  // disc byte b shows as b + 1
    // Entry k belongs to disc byte k + 1, so the value is k + 2; at k = 254 the cast wraps it to
    // 0. The row end is translated too, hence 12 instead of 13 below.
    for (int k = 0; k < 255; ++k) shifted.disc[k] = static_cast<std::uint8_t>(k + 2);
    EXPECT_EQ(encodeLyricPart({"b"}, shifted), (Bytes{'a', 12}));
    EXPECT_EQ(encodeLyricPart({"a  b"}, table), (Bytes{'a', ' ', ' ', ' ', 'b', 13}));
}

TEST(SongSource, CompilesRowsLetterTimesAndAKaraokeFile) {
    const auto source = parseSongSource(
        "# a comment\n"
        "title: Test\n"
        "tempo: 120\n"
        "C4:4:Hel- D4:4:lo F#4:8:world\n"
        "r:4 E4:2:\xD1\x80\xD1\x80 E4:2\n");  // "рр" in UTF-8
    EXPECT_EQ(source.header("title"), "Test");
    const auto song = compileSong(source);
    EXPECT_EQ(song.rows, (std::vector<std::string>{"Hello world", "\xF0\xF0"}));
    // Lengths count in sixteenths: the words start at 0, 4 and 8, then 8 for the last note and 4
    // for the rest put the second row at 20. Letters of one syllable share its time, and the final
    // note without text adds none.
    EXPECT_EQ(song.letterTimes, (std::vector<double>{0, 0, 0, 4, 4, 8, 8, 8, 8, 8, 20, 20}));
    const auto kar = karaokeFile(song);
    EXPECT_EQ(kar[9], 1);   // format 1
    EXPECT_EQ(kar[11], 5);  // five tracks; the words are the third
    const std::string text(kar.begin(), kar.end());
    EXPECT_NE(text.find("@TTest"), std::string::npos);
    EXPECT_NE(text.find("/\xF0\xF0"), std::string::npos);  // a new row starts with "/"
    EXPECT_EQ(compileSong(source, 3).rows.size(), 6u);

    for (const char* bad : {"C4\n", "H4:4:x\n", "C4:0:x\n", "C4:x:y\n", "C99:4\n"})
        EXPECT_THROW(parseSongSource(bad), SourceError) << bad;
}

TEST(MarkerTrack, AppendsAChunkAndMakesFormat0IntoFormat1) {
    MidiTrack t;
    t.noteOn(0, 0, 60, 90);
    t.noteOff(480, 0, 60);
    const auto midi = writeMidiFile(0, 480, {t});
    const auto marked = addMarkerTrack(midi, {0, 2.5});
    EXPECT_EQ(marked[9], 1);
    EXPECT_EQ(marked[11], 2);
    const Bytes tail(marked.begin() + static_cast<std::ptrdiff_t>(midi.size()), marked.end());
    // MTrk, length, name meta, then CF 01 at 0 and at 2.5 sixteenths (300 ticks = 82 2C)
    const Bytes events{0x00, 0xCF, 0x01, 0x82, 0x2C, 0xCF, 0x01, 0x00, 0xFF, 0x2F, 0x00};
    // Compared from the end backwards, so the chunk header and track name in front need not be
    // spelled out.
    EXPECT_TRUE(std::equal(events.rbegin(), events.rend(), tail.rbegin()));
}

TEST(BuildDisc, IndexPointsAtPartsTheExtractionCutsOut) {
    TestFolder dir;
    const auto table = settings::TranslationTable::identity();
    std::vector<DiscSong> songs(2);
    for (int i = 0; i < 2; ++i) {
        songs[i].info.number = 100 + i;
        songs[i].info.title = "Song " + std::to_string(i);
        MidiTrack t;
        t.noteOn(0, 0, 60 + i, 90);
        t.noteOff(960, 0, 60 + i);
        songs[i].midi = writeMidiFile(i, 480, {t});
        songs[i].rows = {"la \xF0i", "do"};
        // One time per non-space character: four in the first row, two in the second.
        songs[i].letterTimes = {0, 1, 2, 3, 8, 9};
        songs[i].timing = i == 0 ? Timing::kCode : Timing::kMarkers;
    }
    const auto built = buildDisc(songs, "/discs/demo/", table);
    settings::writeFileAtomically(dir.path() / disc::kDiscImageFileName, built.image);
    const auto index = disc::SongIndex::parse(built.index);
    // The count includes the header record, so two songs give 3.
    EXPECT_EQ(index.count, 3);
    EXPECT_EQ(index.discFolder, "/discs/demo/");
    ASSERT_EQ(index.songs.size(), 2u);
    const disc::DiscImage image(dir.path() / disc::kDiscImageFileName);
    for (int i = 0; i < 2; ++i) {
        const auto& record = index.songs[i];
        EXPECT_EQ(record.number, 100 + i);
        EXPECT_EQ(record.title, "Song " + std::to_string(i));
        const auto work = disc::extractSong(image, record, dir.path());
        EXPECT_TRUE(work.hasCode);
        EXPECT_FALSE(work.trackLengthRepaired);  // our format-0 lengths are right
        // Holds for the marker song as well, since its code part is written as a fallback.
        EXPECT_EQ(settings::readWholeFile(work.files.code), encodeCodeStream(songs[i].letterTimes));
        auto lyric = settings::readWholeFile(work.files.lyric);
        lyric.pop_back();  // the byte behind the part
        // 0xF0 is doubled in the image but single here, because extraction undoes the escape.
        EXPECT_EQ(lyric, (Bytes{'l', 'a', ' ', 0xF0, 'i', 13, 'd', 'o', 13}));
        const auto midi = settings::readWholeFile(work.files.midi);
        EXPECT_EQ(midi[9], i);  // the code song stays format 0, the marker song is format 1
    }
}

}  // namespace
}  // namespace melodrix::discbuilder
