#include "player/disc/play_list_file.h"

#include <gtest/gtest.h>

#include "player/settings/record_file.h"
#include "player/disc/song_grid_row.h"
#include "tests/support/test_folder.h"

namespace melodrix::disc {
namespace {

using settings::readInt16;
using settings::readInt32;
using settings::readWholeFile;

SongRecord song(int n) {
    SongRecord s;
    s.number = n;
    s.title = "Song " + std::to_string(n);
    s.spare = 55;
    s.lyricLength = n;
    return s;
}

class PlayListFileTest : public ::testing::Test {
protected:
    TestFolder dir;
    PlayListFile file{dir.path() / kPlayListFileName};

    std::vector<std::uint8_t> bytes() const { return readWholeFile(file.path()); }
};

TEST(EntryStamp, DateSpaceAndSignedMillisecondsIn26Characters) {
    EXPECT_EQ(entryStamp("15.12.2026", 1234), "15.12.2026 1234" + std::string(11, ' '));
    EXPECT_EQ(entryStamp("15.12.2026", -5), "15.12.2026 -5" + std::string(13, ' '));
    EXPECT_EQ(entryStamp("Tuesday, 15 December 2026", 99), "Tuesday, 15 December 2026 ");
    SystemEntryClock clock;
    EXPECT_EQ(clock.stamp().size(), kEntryStampWidth);
}

TEST_F(PlayListFileTest, AppendCreatesTheFileAndFillsTheRecord) {
    EXPECT_TRUE(file.loadNames().empty());  // no file yet
    EXPECT_EQ(file.append(song(1), "  Party  ", "d 1"), 2);
    EXPECT_EQ(file.append(song(2), "", "d 2"), 3);
    EXPECT_EQ(file.append(song(3), std::string(40, 'N'), "d 3"), 4);
    const auto b = bytes();
    ASSERT_EQ(b.size(), 4 * kPlayListRecordSize);
    EXPECT_EQ(readInt32(b, 0), 3);
    const auto e = PlayListEntry::fromBytes(2, std::span(b).subspan(320, 320));
    EXPECT_EQ(e.listName, "Party" + std::string(31, ' '));
    EXPECT_EQ(e.stamp, "d 1" + std::string(23, ' '));
    EXPECT_EQ(e.song.spare, 0);  // the spare field is written as 0
    EXPECT_EQ(e.song.title, "Song 1");
    EXPECT_EQ(file.loadNames(),
              (std::vector<std::string>{"Party", kDefaultListName, std::string(36, 'N')}));
}

TEST_F(PlayListFileTest, DeleteBlanksTheEntryAndTheNextAppendReusesItsSlot) {
    file.append(song(1), "A", "s1");
    file.append(song(2), "A", "s2");
    file.append(song(3), "B", "s3");
    EXPECT_FALSE(file.remove("unknown"));
    EXPECT_TRUE(file.remove("  s2 "));
    EXPECT_EQ(readInt32(bytes(), 0), 3);  // E unchanged
    ASSERT_EQ(file.loadList("A").size(), 1u);
    EXPECT_EQ(file.append(song(4), "B", "s4"), 3);
    const auto rows = playListRows(file.loadList("B"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][kSongNumberColumn], "4");  // slot order: the reused slot comes first
    EXPECT_EQ(rows[1][kSongNumberColumn], "3");
    EXPECT_EQ(rows[1][kPositionColumn], "2");
    EXPECT_EQ(rows[0][kEntryStampColumn], "s4" + std::string(24, ' '));
    EXPECT_EQ(file.append(song(5), "C", "s5"), 5);
}

TEST_F(PlayListFileTest, NamesAreExactAndInOrderOfFirstAppearance) {
    file.append(song(1), "rock", "1");
    file.append(song(2), "Rock", "2");
    file.append(song(3), "rock", "3");
    EXPECT_EQ(file.loadNames(), (std::vector<std::string>{"rock", "Rock"}));
    EXPECT_EQ(file.loadList("rock").size(), 2u);
    EXPECT_EQ(file.loadList(" Rock ").size(), 1u);
    EXPECT_TRUE(file.loadList("").empty());
}

TEST_F(PlayListFileTest, LoadingZeroesFlagsAndRewritesOnlyWhenOneWasSet) {
    file.append(song(1), "A", "1");
    file.append(song(2), "B", "2");
    auto b = bytes();
    settings::writeInt16(b, 2 * 320 + 292, 7);  // the entry of list B
    settings::writeFileAtomically(file.path(), b);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(file.path(), old);

    file.loadList("A");  // reads and writes back B's entry too
    EXPECT_EQ(readInt16(bytes(), 2 * 320 + 292), 0);
    std::filesystem::last_write_time(file.path(), old);
    EXPECT_EQ(file.loadList("B")[0].entryFlag, 0);
    EXPECT_EQ(std::filesystem::last_write_time(file.path()), old);  // nothing to write back
}

TEST_F(PlayListFileTest, ShortOrDamagedFilesAreReadToTheirEnd) {
    file.append(song(1), "A", "1");
    file.append(song(2), "A", "2");
    auto b = bytes();
    settings::writeInt32(b, 0, 9);  // claims more entries than the file holds
    b.resize(b.size() - 10);        // and the last record is torn
    settings::writeFileAtomically(file.path(), b);
    EXPECT_EQ(file.loadList("A").size(), 1u);
    // The torn record's slot is the first one past the end of the whole records.
    EXPECT_EQ(file.append(song(3), "A", "3"), 3);
    EXPECT_EQ(readInt32(bytes(), 0), 9);
    EXPECT_EQ(file.loadList("A").size(), 2u);

    settings::writeInt32(b, 0, 0xFFFF);  // a negative count never puts an entry on the header
    b.resize(320);
    settings::writeFileAtomically(file.path(), b);
    EXPECT_EQ(file.append(song(4), "A", "4"), 2);
    EXPECT_EQ(readInt32(bytes(), 0), 1);
}

TEST_F(PlayListFileTest, FindByStampComparesTheFull26CharacterField) {
    file.append(song(1), "A", "01.01.2026 5");
    file.append(song(2), "A", "01.01.2026 55");
    EXPECT_EQ(file.findByStamp("01.01.2026 55")->song.number, 2);
    EXPECT_EQ(file.findByStamp("01.01.2026 5" + std::string(14, ' '))->song.number, 1);
    EXPECT_FALSE(file.findByStamp("01.01.2026"));
}

}  // namespace
}  // namespace melodrix::disc
