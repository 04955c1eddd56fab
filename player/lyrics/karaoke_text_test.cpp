/*
 * Checks how the Text events of a MIDI file's third track become an encoding, characters, rows and
 * timed events. The files are built in memory, byte by byte where a broken sequence matters. The
 * encoding is decided from raw bytes before anything is decoded, and the extractor and the preview
 * must then report that same encoding. Later tests follow characters into row counts and event
 * times, and the last ones pin where the walk over the track and the decoding stop on long input.
 */
#include "player/lyrics/karaoke_text.h"

#include <gtest/gtest.h>

#include "player/lyrics/karaoke_extractor.h"
#include "player/lyrics/lyric_preview.h"
#include "tests/support/lyric_test_support.h"
#include "tests/support/midi_test_builder.h"

namespace melodrix::lyrics {
namespace {

using namespace test;
using settings::TranslationTable;

ByteVector words(const std::vector<std::string>& texts) {
    ByteVector track;
    for (const auto& t : texts) track = cat({track, text(1, t)});
    return karaokeFile(cat({track, endOfTrack()}));
}

std::string rowTexts(const KaraokeLyrics& k) {
    std::string out;
    for (const auto& r : k.rows.rows()) out += "[" + settings::toUtf8(r.text) + "]";
    return out;
}

// One rule decides every reader's encoding; the preview shows the words decoded by it.
TEST(KaraokeEncoding, OneRuleFromTheJoinedTextBytes) {
    using enum KaraokeEncoding;
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xBF"
    // written together with "abc" would be read as one oversized number.
    struct Case {
        const char* name;
        // The events are judged joined: "a\xE0\xE1" and "\xE2" make one run of three bytes from
        // 0xC0 up, hence cp1251, although neither event holds such a run alone.
        std::vector<std::string> texts;  // Text events of the words track
        // Valid UTF-8 with a non-ASCII character wins. Otherwise bytes from 0xC0 up decide: a run
        // of three gives cp1251, only shorter runs give cp1252, and none at all gives cp1251
        // again.
        KaraokeEncoding encoding;
        std::string preview;  // UTF-8
    } cases[] = {
        {"UTF-8 Cyrillic",
         {"\xD0\x9F\xD1\x80\xD0\xB8", "/\xD0\xB2\xD0\xB5\xD1\x82"},
         kUtf8,
         "При\r\nвет"},
        {"UTF-8 Latin with accents", {"\xC3\xB3 p\xC3\xA9", " dos meus"}, kUtf8, "ó pé dos meus"},
        {"UTF-8 character split over two events", {"p\xC3", "\xA9 x"}, kUtf8, "pé x"},
        {"byte-order mark is a character",
         {"\xEF\xBB\xBF"
          "abc"},
         kUtf8,
         "\xEF\xBB\xBF"
         "abc"},
        {"noncharacter is valid", {"a\xEF\xB7\x90"}, kUtf8, "a\xEF\xB7\x90"},
        {"cp1251 pair read as UTF-8", {"\xD0\xB8 x"}, kUtf8, "и x"},
        {"cut sequence: cp1252", {"p\xC3"}, kCp1252, "pÃ"},
        {"overlong form: cp1252", {"a\xC0\xAF"}, kCp1252, "aÀ¯"},
        {"encoded surrogate: cp1252", {"\xED\xA0\x80"}, kCp1252, "í\xC2\xA0€"},
        {"overlong form with a long run: cp1251",
         {"\xE0\x80\xAF", "\xC1\xC1\xC1"},
         kCp1251,
         "а\xD0\x82Ї"
         "БББ"},
        {"cp1252, runs of one and two letters", {"A\xE7\xE3o e caf\xE9"}, kCp1252, "Ação e café"},
        {"cp1252 unassigned bytes",
         {"\x81\x8D\x8F\x90\x9D\xE9"},
         kCp1252,
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"
         "é"},
        {"three letters in a row: cp1251", {"\xEF\xF0\xE8\xE2\xE5\xF2"}, kCp1251, "привет"},
        {"runs count across events", {"a\xE0\xE1", "\xE2"}, kCp1251, "aабв"},
        {"high bytes below 0xC0 only: cp1251", {"\x93hi\x94"}, kCp1251, "“hi”"},
        {"ASCII: cp1251", {"la", "/la"}, kCp1251, "la\r\nla"},
        {"no words: cp1251", {}, kCp1251, ""},
        {"ignored events count too", {"@T\xC3\xA9t\xC3\xA9", "ab"}, kUtf8, "ab"},
    };
    const auto table = TranslationTable::identity();
    for (const auto& c : cases) {
        const auto file = words(c.texts);
        EXPECT_EQ(karaokeEncoding(file), c.encoding) << c.name;
        EXPECT_EQ(extractKaraokeLyrics(file, table).encoding, c.encoding) << c.name;
        const auto p = previewKaraokeLyrics(file, table);
        EXPECT_EQ(p.encoding, c.encoding) << c.name;
        EXPECT_EQ(p.text, c.preview) << c.name;
    }
}

TEST(KaraokeEncoding, OnlyTheExtractorsTextEventsDecide) {
    // UTF-8 in Lyric events (type 5) and in the first track is not looked at.
    const auto third = cat({text(0, "\xC3\xA9", 0x05), text(1, "caf\xE9"), endOfTrack()});
    const auto file = cat({header(1, 3, 4), track(cat({text(0, "\xC3\xA9"), endOfTrack()})),
                           track(endOfTrack()), track(third)});
    // The 0xE9 ending the words is a UTF-8 sequence cut short and a run of one letter, so cp1252
    // follows.
    EXPECT_EQ(karaokeEncoding(file), KaraokeEncoding::kCp1252);
    EXPECT_EQ(previewKaraokeLyrics(file, TranslationTable::identity()).text, "café");
}

TEST(KaraokeEncoding, EncodingNames) {
    EXPECT_EQ(encodingName(KaraokeEncoding::kCp1251), "cp1251");
    EXPECT_EQ(encodingName(KaraokeEncoding::kUtf8), "utf-8");
    EXPECT_EQ(encodingName(KaraokeEncoding::kCp1252), "cp1252");
}

TEST(KaraokeEncoding, Cp1251GoesThroughTheKaraokeColumnAndTheOthersDoNot) {
    TranslationTable table = TranslationTable::identity();
    table.karaoke[0xE9] = 0xC0;  // cp1251 "А"
    table.karaoke[0xEF] = 0;     // ignored
    // The encoding is chosen from the raw bytes, here four high ones in a row. Only then does the
    // table turn three of them into "А" and drop 0xEF.
    EXPECT_EQ(previewKaraokeLyrics(words({"\xE9\xE9\xEF\xE9"}), table).text, "ААА");
    EXPECT_EQ(previewKaraokeLyrics(words({"caf\xE9"}), table).text, "café");
    EXPECT_EQ(previewKaraokeLyrics(words({"caf\xC3\xA9"}), table).text, "café");
}

TEST(KaraokeExtractorUtf8, OneEventAndOneLetterPerCharacter) {
    // "pé" at 2 ends a row; "só" at 3.
    const auto file = karaokeFile(cat({text(2, "p\xC3\xA9/"), text(1, "s\xC3\xB3"), endOfTrack()}));
    const auto k = extractKaraokeLyrics(file, TranslationTable::identity());
    EXPECT_EQ(k.encoding, KaraokeEncoding::kUtf8);
    EXPECT_EQ(rowTexts(k), "[pé][só]");
    EXPECT_EQ(k.longest, U"pé");
    EXPECT_EQ(k.rows.cumulative(1), 3);  // p, é and the row break
    EXPECT_EQ(k.rows.cumulative(2), 5);
    // After the page event come characters 1 to 5, the break being number 3, which goes to row 2
    // with fill 0. Number 5 equals the total count, so it maps to row 3 with fill 0, though there
    // are only two rows. The closing event is number 6, past the last row's count, and stays
    // unmapped.
    EXPECT_EQ(k.events.events(), (std::vector<LyricEvent>{page(),
                                                          {kRowStartEvent, 2, 1, 1},
                                                          {1, 2, 1, 2},
                                                          {1, 2, 2, 0},
                                                          {kRowStartEvent, 3, 2, 1},
                                                          {1, 3, 3, 0},
                                                          {1, 3, kNone, kNone}}));
}

TEST(KaraokeExtractorUtf8, ASplitCharacterIsReadWholeAtTheTimeOfItsFirstByte) {
    const auto file = karaokeFile(cat({text(1, "ab\xD0"),
                                       text(1,
                                            "\xB8"
                                            "c"),
                                       endOfTrack()}));
    const auto k = extractKaraokeLyrics(file, TranslationTable::identity());
    // Four characters and one closing entry. ASSERT stops here on a shorter timeline, as the
    // indexing below would run past its end.
    ASSERT_EQ(k.timeline.size(), 5u);
    EXPECT_EQ(k.timeline[2].code, U'и');
    EXPECT_EQ(k.timeline[2].time, 1);
    EXPECT_EQ(k.timeline[3].code, U'c');
    EXPECT_EQ(k.timeline[3].time, 2);
}

TEST(KaraokeExtractorUtf8, ACharacterRunningPastTheTrackDataIsReadWhole) {
    // The track's declared data ends after the first byte of "é"; the file goes on.
    const ByteVector data = {0x00, 0xFF, 0x01, 0x03, 'a', 0xC3};
    // The event declares three bytes, of which the track holds "a" and 0xC3; 0xA9 comes from
    // behind it. "b" lies past the declared length and stays out of the row.
    const auto file = cat({header(1, 3, 4), track(endOfTrack()), track(endOfTrack()), track(data),
                           ByteVector{0xA9, 'b'}});
    const auto k = extractKaraokeLyrics(file, TranslationTable::identity());
    EXPECT_EQ(k.encoding, KaraokeEncoding::kUtf8);
    EXPECT_EQ(rowTexts(k), "[aé]");
}

// A file of nothing but words (up to the largest song file) is walked only as far as the readers
// can use: the walk ends with the Text event that takes it past its limit of bytes, the
// extractor still gets its million characters and the preview its limit.
TEST(KaraokeWords, TheWalkEndsPastItsLimitOfTextBytes) {
    ByteVector data;
    const ByteVector event = text(1, std::string(1000, 'w'));
    // Five million text bytes, so a limit ends each walk and not the end of the track.
    for (int i = 0; i < 5000; ++i) data.insert(data.end(), event.begin(), event.end());
    const auto file = karaokeFile(cat({data, endOfTrack()}));
    EXPECT_EQ(thirdTrackText(file, Reader::kLyricExtractor).events.size(),
              kMaxKaraokeTextBytes / 1000 + 1);
    // Two events make 2000 bytes, still within 2500, and the third ends the walk. With 3000, three
    // events only reach the limit, so a fourth is read.
    EXPECT_EQ(thirdTrackText(file, Reader::kPreview, 2500).events.size(), 3u);
    EXPECT_EQ(thirdTrackText(file, Reader::kPreview, 3000).events.size(), 4u);

    const auto table = TranslationTable::identity();
    EXPECT_EQ(extractKaraokeLyrics(file, table).timeline.size(), kMaxKaraokeCharacters + 1);
    // 65536 / 1000 is 65, so 66 whole events are shown: 66000 characters, above the limit because
    // the last event is not cut.
    EXPECT_EQ(previewKaraokeLyrics(file, table).text,
              std::string((kMaxPreviewTextBytes / 1000 + 1) * 1000, 'w'));
}

TEST(KaraokeWords, DecodingStopsAfterTheCharactersAsked) {
    const auto table = TranslationTable::identity();
    const auto codes = [&](const ByteVector& file, KaraokeEncoding encoding, std::size_t most) {
        const auto events = thirdTrackText(file, Reader::kLyricExtractor).events;
        std::vector<std::u32string> out;
        for (const auto& characters : decodeTextEvents(file, events, encoding, table, most)) {
            // An event left without characters still gets its empty string, so positions match the
            // events.
            out.emplace_back();
            for (const auto& c : characters) out.back() += c.code;
        }
        return out;
    };
    EXPECT_EQ(codes(words({"abc", "de", "f"}), KaraokeEncoding::kCp1251, 4),
              (std::vector<std::u32string>{U"abc", U"d", U""}));
    // The UTF-8 character split over two events counts once, in the event where it starts.
    EXPECT_EQ(codes(words({"p\xC3", "\xA9xy"}), KaraokeEncoding::kUtf8, 3),
              (std::vector<std::u32string>{U"pé", U"x"}));
}

}  // namespace
}  // namespace melodrix::lyrics
