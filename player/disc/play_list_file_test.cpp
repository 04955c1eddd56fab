/*
 * Runs PlayListFile against real files in a test folder and checks both what its methods return
 * and the raw bytes they leave, so the record layout is pinned down as well. Damage is made by
 * changing a byte vector and writing it over the file before the next call. The fixture gives each
 * test its own folder object and file path, and the helpers build songs and whole files with a
 * chosen stored count.
 */
#include "player/disc/play_list_file.h"

#include <gtest/gtest.h>

#include "player/disc/song_grid_row.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"

namespace melodrix::disc {
namespace {

using settings::readInt16;
using settings::readInt32;
using settings::readWholeFile;

// The spare field is not 0, so a test can see that append writes it as 0.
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
    // Must stay before `file`, whose initializer calls dir.path(): members are initialized in the
    // order they are declared.
    TestFolder dir;
    PlayListFile file{dir.path() / kPlayListFileName};

    // Reads the file anew on each call, so a result taken before a change can be compared with one
    // taken after it.
    std::vector<std::uint8_t> bytes() const { return readWholeFile(file.path()); }
};

// The first stamp has 10 + 1 + 4 = 15 characters and gets 11 spaces. The long date has 25, so with
// the space it fills all 26 and the 99 is cut off. For the system clock only the width is checked,
// as its text depends on the time and the locale.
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
    // Three entries and the header make four records, while the stored count leaves the header
    // out.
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
    // remove trims the stamp it is given, so the spaces around s2 do not matter.
    EXPECT_TRUE(file.remove("  s2 "));
    EXPECT_EQ(readInt32(bytes(), 0), 3);  // E unchanged
    ASSERT_EQ(file.loadList("A").size(), 1u);
    // Slot 3 was freed by removing s2. Reusing it leaves the count at 3, so the later append of
    // song 5, with no free slot left, makes the count 4 and takes slot 5.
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
    // A blank name matches no entry, not even a free slot.
    EXPECT_TRUE(file.loadList("").empty());
}

TEST_F(PlayListFileTest, LoadingZeroesFlagsAndRewritesOnlyWhenOneWasSet) {
    file.append(song(1), "A", "1");
    file.append(song(2), "B", "2");
    auto b = bytes();
    // List B's entry is in slot 3, which starts at byte 2 * 320; its flag is 292 bytes further on.
    settings::writeInt16(b, 2 * 320 + 292, 7);  // the entry of list B
    settings::writeFileAtomically(file.path(), b);
    // With the file time set an hour back, a rewrite shows as a newer time even when the bytes
    // stay the same.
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
    // The three records take 960 bytes; 950 leave two whole ones, the header and one entry. The
    // claimed 9 is therefore read as 1, and the next append makes the count 2 and takes slot 3.
    b.resize(b.size() - 10);        // and the last record is torn
    settings::writeFileAtomically(file.path(), b);
    EXPECT_EQ(file.loadList("A").size(), 1u);
    // The torn record's slot is the first one past the end of the whole records.
    EXPECT_EQ(file.append(song(3), "A", "3"), 3);
    EXPECT_EQ(readInt32(bytes(), 0), 2);
    EXPECT_EQ(file.loadList("A").size(), 2u);

    settings::writeInt32(b, 0, 0xFFFF);  // a negative count never puts an entry on the header
    b.resize(320);
    settings::writeFileAtomically(file.path(), b);
    // Read as 32 bits, 0xFFFF is 65535, more than the 0 entries a file of one header record holds.
    // The count becomes 0, and the new entry goes to slot 2.
    EXPECT_EQ(file.append(song(4), "A", "4"), 2);
    EXPECT_EQ(readInt32(bytes(), 0), 1);
}

// The file as entries: a name per record 2.. ("" a free slot).
std::vector<std::uint8_t> playListBytes(std::int32_t stored,
                                        const std::vector<std::string>& names) {
    // One record more than there are names, for the header; names[i] goes to slot i + 2.
    std::vector<std::uint8_t> b(kPlayListRecordSize * (names.size() + 1), 0);
    settings::writeInt32(b, 0, stored);
    for (std::size_t i = 0; i < names.size(); ++i) {
        PlayListEntry e;
        e.song = song(static_cast<int>(i) + 1);
        e.listName = names[i];
        e.stamp = std::to_string(i + 1);
        const auto rec = e.toBytes();
        std::copy(rec.begin(), rec.end(),
                  b.begin() + static_cast<std::ptrdiff_t>((i + 1) * kPlayListRecordSize));
    }
    return b;
}

// One reading of the count for loading, adding and removing; a count that cannot be right is
// repaired from the file, and no add lands on an entry in use.
TEST_F(PlayListFileTest, ImpossibleCountsAreRepairedFromTheFile) {
    // `entries` and `repaired` are what count() must report, and `addedSlot` is where the next
    // append must land. For the stored 1 before A, B, blank, C, blank, the last name is entry 4,
    // so the count becomes 4 and the blank slot 4 is filled. For the stored 1 before A and two
    // blanks, nothing named lies behind the count, so it stands and the append takes slot 3.
    const struct {
        const char* what;
        std::int32_t stored;
        std::vector<std::string> names;
        std::int64_t entries;
        bool repaired;
        std::int64_t addedSlot;
    } cases[] = {
        {"as written", 3, {"A", "", "B"}, 3, false, 3},
        {"negative, only the low half sensible",
         static_cast<std::int32_t>(0xFFFF8000),
         {"A", "B"},
         2,
         true,
         4},
        {"upper half set", 0x00010002, {"A", "B"}, 2, true, 4},
        {"beyond the file", 40, {"A"}, 1, true, 3},
        {"entries behind the count", 1, {"A", "B", "", "C", ""}, 4, true, 4},
        {"blank records behind the count", 1, {"A", "", ""}, 1, false, 3},
        {"no header", 0, {}, 0, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings::writeFileAtomically(file.path(), playListBytes(c.stored, c.names));
        const auto count = file.count();
        EXPECT_EQ(count.entries, c.entries);
        EXPECT_EQ(count.repaired, c.repaired);
        EXPECT_EQ(count.stored, c.stored);
        std::size_t named = 0;
        // Only names within the expected count can be listed; the loads below must find just as
        // many entries.
        for (std::size_t i = 0; i < c.names.size() && i < static_cast<std::size_t>(c.entries); ++i)
            named += c.names[i].empty() ? 0 : 1;
        std::size_t listed = 0;
        for (const auto& n : file.loadNames()) listed += file.loadList(n).size();
        EXPECT_EQ(listed, named);

        // Taken after the loads, so that the comparison shows the effect of append alone.
        const auto before = bytes();
        const auto slot = file.append(song(9), "New", "new");
        EXPECT_EQ(slot, c.addedSlot);
        const auto after = bytes();
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (c.names[i].empty()) continue;  // only entries in use must stay
            const auto at = static_cast<std::ptrdiff_t>((i + 1) * kPlayListRecordSize);
            EXPECT_TRUE(
                std::equal(before.begin() + at, before.begin() + at + 320, after.begin() + at))
                << i;
        }
        EXPECT_FALSE(file.count().repaired);  // the add wrote the repaired count
        EXPECT_TRUE(file.remove("new"));
    }
}

TEST_F(PlayListFileTest, RepairCountWritesTheRepairOnce) {
    settings::writeFileAtomically(file.path(),
                                  playListBytes(static_cast<std::int32_t>(0xFFFF8000), {"A", "B"}));
    const auto first = file.repairCount();
    EXPECT_TRUE(first.repaired);
    EXPECT_EQ(first.entries, 2);
    EXPECT_EQ(readInt32(bytes(), 0), 2);
    // The first call stored 2, which fits the two entries, so the second finds nothing to repair.
    EXPECT_FALSE(file.repairCount().repaired);
    EXPECT_EQ(file.loadNames(), (std::vector<std::string>{"A", "B"}));
}

// Names that are not text (control characters, the byte cp1251 has no letter for) were never
// written by the program: they are left out and mark the file damaged; the file stays as it is
// and adds still go in.
TEST_F(PlayListFileTest, NamesThatAreNotTextMarkTheFileDamagedAndAddsStillWork) {
    // The second name is split in two literals because a hex escape takes in every hex digit after
    // it and would swallow the 1. The name with a NUL needs its length of 6, or the string would
    // end at the NUL.
    struct Case {
        std::string name;
        bool text;
    } cases[] = {
        {"Party", true},
        {"\xC2\xE5\xF7\xE5\xF0 \xB9"
         "1",
         true},  // "Вечер №1"
        {"Tab\there", false},
        {std::string("Nul\0in", 6), false},
        {"\x01\x02\x03", false},
        {"Del\x7F", false},
        {"Hole\x98", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isListNameText(c.name), c.text) << c.name;

    file.append(song(1), "Party", "s1");
    auto b = bytes();
    for (const Case& c : cases) {
        if (c.text) continue;
        // The filler 0x41 makes the song and stamp bytes distinct from zeros and blanks, so
        // overwriting such a record would show in the comparison below.
        std::vector<std::uint8_t> rec(kPlayListRecordSize, 0x41);
        settings::writeText(rec, 256, kListNameWidth, c.name);
        settings::writeInt16(rec, 292, 0);  // a list's load would write a flag back as 0
        b.insert(b.end(), rec.begin(), rec.end());
    }
    // The header, Party and the five damaged records make 7, so the stored count is 6 and needs no
    // repair.
    settings::writeInt32(b, 0, static_cast<std::int32_t>(b.size() / kPlayListRecordSize - 1));
    settings::writeFileAtomically(file.path(), b);

    const auto names = file.readNames();
    EXPECT_TRUE(names.damaged);
    EXPECT_EQ(names.names, (std::vector<std::string>{"Party"}));
    EXPECT_EQ(bytes(), b);  // kept as it is
    file.append(song(2), "New", "s2");
    EXPECT_EQ(file.loadNames(), (std::vector<std::string>{"Party", "New"}));
    EXPECT_EQ(file.loadList("New").size(), 1u);
    // The comparison starts after the header, because append has raised the count there. The
    // damaged records are not blank, so the new entry went behind them.
    EXPECT_TRUE(std::equal(b.begin() + kPlayListRecordSize, b.end(),
                           bytes().begin() + kPlayListRecordSize));

    file.remove("s2");
    // A lone header record of zeros starts the file again with no entries.
    settings::writeFileAtomically(file.path(), std::vector<std::uint8_t>(kPlayListRecordSize));
    file.append(song(1), cases[1].name, "s3");
    EXPECT_FALSE(file.readNames().damaged);
}

// The stamp ending in 5 is a prefix of the one ending in 55 and comes first in the file, so a
// prefix comparison would return song 1 for both. Padding the key to 26 characters tells them
// apart, and the date alone matches neither.
TEST_F(PlayListFileTest, FindByStampComparesTheFull26CharacterField) {
    file.append(song(1), "A", "01.01.2026 5");
    file.append(song(2), "A", "01.01.2026 55");
    EXPECT_EQ(file.findByStamp("01.01.2026 55")->song.number, 2);
    EXPECT_EQ(file.findByStamp("01.01.2026 5" + std::string(14, ' '))->song.number, 1);
    EXPECT_FALSE(file.findByStamp("01.01.2026"));
}

}  // namespace
}  // namespace melodrix::disc
