/*
 * Checks the panel text, the text-file names and the saving of lyric files against real files in a
 * test folder. Fixed cases pin exact bytes, since the texts are cp1251 and the saved files are
 * compared whole. The last test runs the panel text and the extraction on the same random images,
 * so a change to the unescaping, the look-ahead byte or the bounds check on one side alone shows
 * up as a mismatch.
 */
#include "player/disc/lyric_text.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/base/file_error.h"
#include "player/disc/song_extraction.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"

namespace melodrix::disc {
namespace {

using Bytes = std::vector<std::uint8_t>;
using settings::readWholeFile;
using settings::TranslationTable;
using settings::writeFileAtomically;

TEST(LyricPanelText, TranslatesUnescapesAndBreaksLines) {
    TestFolder dir;
    const auto path = dir.path() / kDiscImageFileName;
    // 'a' (0x61) 0 CR LF, escaped F0 pair, lone F0, 'b', then the byte behind the part
    writeFileAtomically(path, Bytes{0x99, 0x61, 0x00, 0x0D, 0x0A, 0xF0, 0xF0, 0xF0, 0x62, 0x0D});
    // Positions are 1-based, so start 2 skips the 0x99. The eight bytes end at 'b', and the
    // look-ahead byte adds the final CR. Of the three 0xF0 in a row one is left.
    SongRecord s;
    s.lyricStart = 2;
    s.lyricLength = 8;  // the byte at start + length is shown too
    auto table = TranslationTable::identity();
    DiscImage image(path);
    EXPECT_EQ(lyricPanelText(image, s, table),
              "a\r\n\n\xF0"
              "b\r\n");

    // A shifted table: every byte shows as the next character, CR still breaks the line.
    for (int k = 0; k < 255; ++k) table.disc[k] = static_cast<std::uint8_t>(k + 2);
    // With disc[k] = k + 2, 'a' (0x61) showing as 'b' (0x62) means a byte b is looked up at index
    // b - 1.
    EXPECT_EQ(lyricPanelText(image, s, table),
              "b\x0E\n\x0B\xF1"
              "c\x0E\n");

    // The part would end at 2 - 1 + 10 = 11 in an image of 10 bytes.
    s.lyricLength = 10;  // reaches past the image: refused like the extraction
    EXPECT_THROW(lyricPanelText(image, s, table), FileError);
}

TEST(SafeFileName, ReplacesWhatCannotStandInAName) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Plain title.txt", "Plain title.txt"},
        {"What?.txt", "What_.txt"},
        {"../../etc/passwd.txt", ".._.._etc_passwd.txt"},
        {"a\\b:c*d\"e<f>g|h.txt", "a_b_c_d_e_f_g_h.txt"},
        {std::string("tab\there\x01\x7F\x98.txt"), "tab_here___.txt"},
        {"\xCA\xE0\xEB\xE8\xED\xEA\xE0.txt", "\xCA\xE0\xEB\xE8\xED\xEA\xE0.txt"},
    };
    // The Cyrillic case guards the unsigned comparison: where char is signed, bytes from 0x80 up
    // would otherwise count as below 0x20 and become underscores. Dots are kept, since without
    // separators ".." is only part of a name.
    for (const auto& c : cases) EXPECT_EQ(safeFileName(c.in), c.out);
}

TEST(LyricTextFileName, TheThreeSources) {
    EXPECT_EQ(karaokeTextFileName(std::nullopt), "");
    EXPECT_EQ(karaokeTextFileName(std::string("song.kar")), "song.txt");
    // Four characters are cut by count, not at the dot: "ab.mp" keeps "a", and a name of four or
    // fewer keeps nothing before ".txt".
    EXPECT_EQ(karaokeTextFileName(std::string("ab.mp")), "a.txt");
    EXPECT_EQ(karaokeTextFileName(std::string("a.b")), ".txt");

    TestFolder dir;
    PlayListFile lists(dir.path() / kPlayListFileName);
    SongRecord s;
    s.title = "Who / What?";
    lists.append(s, "L", "01.01.2026 77");
    // The stamp has 13 characters, so 13 spaces fill the field of 26; padded and unpadded forms
    // must match, while a mere prefix, as below, must not.
    EXPECT_EQ(playListTextFileName(lists, "01.01.2026 77" + std::string(13, ' ')),
              "Who _ What_.txt");
    EXPECT_EQ(playListTextFileName(lists, "01.01.2026 7"), "");
    SongRecord untitled;
    untitled.number = 4711;
    lists.append(untitled, "L", "blank title");
    EXPECT_EQ(playListTextFileName(lists, "blank title"), "4711.txt");

    // The index starts with a block of one record's size whose first number is one more than the
    // count of songs: 2 for one song here, 3 once the untitled one is added. Grid row 1 is
    // therefore the record right after that block.
    Bytes index(kSongRecordSize, 0);
    settings::writeInt32(index, 0, 2);
    const auto rec = s.toBytes();
    index.insert(index.end(), rec.begin(), rec.end());
    writeFileAtomically(dir.path() / kSongIndexFileName, index);
    EXPECT_EQ(allSongsTextFileName(SongIndexFile(dir.path() / kSongIndexFileName), 1),
              "Who _ What_.txt");
    settings::writeInt32(index, 0, 3);
    const auto blank = untitled.toBytes();
    index.insert(index.end(), blank.begin(), blank.end());
    writeFileAtomically(dir.path() / kSongIndexFileName, index);
    EXPECT_EQ(allSongsTextFileName(SongIndexFile(dir.path() / kSongIndexFileName), 2), "4711.txt");
    // Two songs are stored, so row 3 has none and gives no name.
    EXPECT_EQ(allSongsTextFileName(SongIndexFile(dir.path() / kSongIndexFileName), 3), "");
}

TEST(SaveLyricText, OneQuotedFieldEndingInCrLfReplacingTheOldFile) {
    TestFolder dir;
    EXPECT_TRUE(saveLyricText(dir.path(), "", "x").empty());
    saveLyricText(dir.path(), "Song.txt", "first");
    const auto path = saveLyricText(dir.path(), "Song.txt", "say \"hi\"\r\n\xEF\xF0");
    EXPECT_EQ(path, dir.path() / kLyricTextFolderName / "Song.txt");
    const auto b = readWholeFile(path);
    EXPECT_EQ(std::string(b.begin(), b.end()), "\"say \"hi\"\r\n\xEF\xF0\"\r\n");
    // A cp1251 name lands as a UTF-8 file name.
    const auto named = saveLyricText(dir.path(), "\xCA.txt", "t");
    // Byte 0xCA is U+041A in cp1251, which UTF-8 writes as D0 9A.
    EXPECT_EQ(named.filename().string(), "\xD0\x9A.txt");
}

TEST(SaveLyricText, KaraokeWordsInCp1251WhenItHoldsThemElseUtf8WithAByteOrderMark) {
    TestFolder dir;
    // A single letter outside cp1251 switches the whole file to UTF-8, the Russian words in it
    // included; the mark stands before the opening quotation mark.
    struct Case {
        const char* name;
        std::string utf8;
        std::string file;
    } cases[] = {
        {"Russian", "Привет\r\n«мир»", "\"\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xAB\xEC\xE8\xF0\xBB\"\r\n"},
        {"ASCII", "la la", "\"la la\"\r\n"},
        {"Portuguese", "ó pé", "\xEF\xBB\xBF\"ó pé\"\r\n"},
        {"one letter outside cp1251", "Привет é", "\xEF\xBB\xBF\"Привет é\"\r\n"},
    };
    for (const auto& c : cases) {
        const auto path = saveKaraokeLyricText(dir.path(), "Song.txt", c.utf8);
        const auto b = readWholeFile(path);
        EXPECT_EQ(std::string(b.begin(), b.end()), c.file) << c.name;
    }
    EXPECT_TRUE(saveKaraokeLyricText(dir.path(), "", "x").empty());
}

}  // namespace
}  // namespace melodrix::disc

namespace melodrix::disc {
namespace {

// The panel shows, translated, exactly the bytes the extraction writes into lyricFile.lyr,
// zero bytes left out and a line feed after every CR; both refuse the same records.
TEST(LyricPanelText, AgreesWithTheExtractedLyricFileOnRandomImages) {
    TestFolder dir;
    // The fixed seed gives the same images on every run, so a round number in a failure message
    // can be reproduced.
    std::mt19937 random(7);
    auto table = TranslationTable::identity();
    // The table may turn a nonzero byte into 0 or 13. Such a result stays in the text and adds no
    // line feed, because both rules look at the byte before translation.
    for (auto& c : table.disc) c = static_cast<std::uint8_t>(random() % 256);
    const auto path = dir.path() / kDiscImageFileName;
    for (int round = 0; round < 300; ++round) {
        Bytes image(1 + random() % 64);
        // Many escape bytes, CRs and zeros, so every branch of the rules is taken.
        const std::uint8_t pool[] = {0xF0, 0xF0, 0xF0, 13, 10, 0, 'a', 'b', 0x98};
        for (auto& b : image)
            b = random() % 3 ? pool[random() % 9] : static_cast<std::uint8_t>(random());
        writeFileAtomically(path, image);
        const DiscImage disc(path);
        SongRecord s;
        // An empty MIDI part at position 1 fits even a one-byte image, so it gives the extraction
        // no reason to refuse.
        s.midiStart = 1;
        s.midiLength = 0;
        // Start and length run from -2 to 67 against images of 1 to 64 bytes, which reaches both
        // sides of each bound.
        s.lyricStart = static_cast<std::int32_t>(random() % 70) - 2;
        s.lyricLength = static_cast<std::int32_t>(random() % 70) - 2;
        bool refused = false;
        std::string panel;
        try {
            panel = lyricPanelText(disc, s, table);
        } catch (const FileError&) {
            refused = true;
        }
        // A part may end exactly at the image's end. Even start = size + 1 with length 0 is
        // accepted, as size + 0 is not greater than size; its look-ahead byte is 0 and shows
        // nothing.
        const bool outside = s.lyricStart < 1 || s.lyricLength < 0 ||
                             s.lyricStart - 1 + s.lyricLength > static_cast<int>(image.size());
        ASSERT_EQ(refused, outside) << round;
        if (refused) {
            EXPECT_THROW(extractSong(disc, s, dir.path()), FileError);
            continue;
        }
        const auto lyric = readWholeFile(extractSong(disc, s, dir.path()).files.lyric);
        std::string expected;
        // The work file is already unescaped, so only the zero, translation and line-feed rules
        // are applied here.
        for (const auto b : lyric) {
            if (b == 0) continue;
            expected += static_cast<char>(table.discChar(b));
            if (b == 13) expected += '\n';
        }
        ASSERT_EQ(panel, expected) << round;
    }
}

}  // namespace
}  // namespace melodrix::disc
