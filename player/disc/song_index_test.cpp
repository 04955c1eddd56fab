#include "player/disc/song_index.h"

#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "platform/base/file_error.h"
#include "player/disc/song_grid_row.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"

namespace melodrix::disc {
namespace {

using settings::readWholeFile;
using settings::writeFileAtomically;

SongRecord song(int n, std::string title, std::string words = "", std::string music = "") {
    SongRecord s;
    s.number = n;
    s.title = std::move(title);
    s.wordsBy = std::move(words);
    s.musicBy = std::move(music);
    s.midiStart = 1000 + n;
    s.codeStart = 2000 + n;
    s.lyricStart = 3000 + n;
    s.midiLength = -5;
    s.codeLength = 0;
    s.lyricLength = 77;
    return s;
}

// A song whose parts lie inside a disc image of kImageSize bytes.
constexpr std::uint64_t kImageSize = 4000;
SongRecord discSong(int n, std::string title) {
    SongRecord s = song(n, std::move(title));
    s.midiLength = 100;
    s.codeLength = 0;
    s.lyricLength = 77;
    return s;
}

void writeImage(const std::filesystem::path& folder, std::uint64_t size = kImageSize) {
    writeFileAtomically(folder / "rmidi.img", std::vector<std::uint8_t>(size, 0x55));
}

std::vector<std::uint8_t> indexBytes(std::int32_t count, std::string_view folder,
                                     const std::vector<SongRecord>& songs) {
    std::vector<std::uint8_t> bytes(kSongRecordSize, 0);
    settings::writeInt32(bytes, 0, count);
    settings::writeText(std::span(bytes), 4, kDiscFolderWidth, folder);
    for (const auto& s : songs) {
        const auto rec = s.toBytes();
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    return bytes;
}

TEST(SongRecord, FieldsSitAtTheirOffsetsAndTextsAreTrimmed) {
    auto s = song(42, "\xCA\xE0\xEB\xE8\xED\xEA\xE0", "folk", "");
    s.spare = 9;
    const auto b = s.toBytes();
    EXPECT_EQ(b[0], 42);
    EXPECT_EQ(b[4], static_cast<std::uint8_t>('\xCA'));  // "К" in cp1251
    EXPECT_EQ(b[4 + 7], ' ');                            // space padded
    EXPECT_EQ(settings::readInt32(b, 228), 9);
    EXPECT_EQ(settings::readInt32(b, 232), 1042);
    EXPECT_EQ(settings::readInt32(b, 244), -5);
    EXPECT_EQ(settings::readInt32(b, 252), 77);
    auto padded = b;
    padded[4] = ' ';  // a leading space is trimmed as well
    EXPECT_EQ(SongRecord::fromBytes(padded).title, s.title.substr(1));
    EXPECT_EQ(SongRecord::fromBytes(b), s);
}

// The count is the low 16 bits read signed; one that cannot be right (below 1, beyond the file)
// marks the index damaged and every whole record is read, by the parse and the grid alike.
TEST(SongIndex, CountIsTheLow16BitsReadSignedAndADamagedOneGivesEveryRecord) {
    const std::vector<SongRecord> songs{song(1, "A"), song(2, "B")};
    struct Case {
        std::int32_t stored;
        std::size_t songs;
        bool damaged;
    } cases[] = {{3, 2, false},     {0x10003, 2, false},   {2, 1, false},
                 {1, 0, false},     {0, 2, true},          {-1, 2, true},
                 {0x8000, 2, true}, {0x7FFFFFFF, 2, true}, {4, 2, true}};
    TestFolder dir;
    const auto path = dir.path() / kSongIndexFileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto bytes = indexBytes(c.stored, "C:\\disc\\", songs);
        const auto index = SongIndex::parse(bytes);
        EXPECT_EQ(index.songs.size(), c.songs);
        EXPECT_EQ(index.damaged, c.damaged);
        EXPECT_EQ(index.discFolder, "C:\\disc\\");
        writeFileAtomically(path, bytes);
        EXPECT_EQ(SongIndexFile(path).song(static_cast<int>(c.songs)).has_value(), c.songs > 0);
        EXPECT_FALSE(SongIndexFile(path).song(static_cast<int>(c.songs) + 1));
    }
    EXPECT_TRUE(SongIndex::parse(std::vector<std::uint8_t>(100, 0)).damaged);  // no whole header
    EXPECT_FALSE(SongIndex::parse({}).damaged);  // an empty file: nothing to say damaged
}

TEST(SongIndex, ShortFileIsReadToItsEnd) {
    auto bytes = indexBytes(10, "/d/", {song(1, "A"), song(2, "B")});
    bytes.resize(bytes.size() - 1);  // the last record is torn
    const auto index = SongIndex::parse(bytes);
    EXPECT_EQ(index.count, 10);
    EXPECT_TRUE(index.damaged);
    ASSERT_EQ(index.songs.size(), 1u);
    EXPECT_EQ(index.songs[0].title, "A");
    EXPECT_TRUE(SongIndex::parse({}).songs.empty());
}

TEST(SongIndexFile, SongOfARowAndDiscFolderWrite) {
    TestFolder dir;
    const auto path = dir.path() / kSongIndexFileName;
    writeFileAtomically(path, indexBytes(0x50003, "/old/", {song(1, "A"), song(2, "B")}));
    SongIndexFile file(path);
    EXPECT_EQ(file.song(2)->title, "B");
    EXPECT_FALSE(file.song(0));
    EXPECT_FALSE(file.song(3));
    const auto before = readWholeFile(path);
    file.writeDiscFolder(std::string(300, 'x'));
    const auto after = readWholeFile(path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 4, after.begin()));  // count kept
    EXPECT_TRUE(std::equal(before.begin() + 256, before.end(), after.begin() + 256));
    EXPECT_EQ(file.load().discFolder, std::string(252, 'x'));
    EXPECT_EQ(file.discFolder(), std::string(252, 'x'));
    EXPECT_THROW(SongIndexFile(dir.path() / "none.lst").load(), FileError);
    // The header alone: a missing file has no folder yet; its first write makes the header.
    SongIndexFile fresh(dir.path() / "fresh.lst");
    EXPECT_EQ(fresh.discFolder(), "");
    fresh.writeDiscFolder("/disc/");
    EXPECT_EQ(fresh.discFolder(), "/disc/");
    EXPECT_EQ(fresh.load().count, 1);
}

// A user data folder, a template folder and disc folders, each index with songs of its own
// titles, for the choice of the index in use.
struct IndexFolders {
    TestFolder dir;
    std::filesystem::path user = dir.path() / "user";
    std::filesystem::path templates = dir.path() / "program";
    std::filesystem::path discA = dir.path() / "discA";
    std::filesystem::path discB = dir.path() / "discB";    // its index named in capitals
    std::filesystem::path bare = dir.path() / "bare";      // the disc image alone
    std::filesystem::path hollow = dir.path() / "hollow";  // an index without songs

    IndexFolders() {
        for (const auto& f : {user, templates, discA, discB, bare, hollow})
            std::filesystem::create_directories(f);
        writeFileAtomically(user / kSongIndexFileName,
                            indexBytes(3, "/own/", {song(1, "Own1"), song(2, "Own2")}));
        writeFileAtomically(templates / kSongIndexFileName, indexBytes(2, "/t/", {song(1, "T")}));
        writeFileAtomically(
            discA / kSongIndexFileName,
            indexBytes(4, "/a/", {discSong(1, "A1"), discSong(2, "A2"), discSong(3, "A3")}));
        writeFileAtomically(discB / "NEWLIST.LST", indexBytes(2, "/b/", {discSong(1, "B1")}));
        writeFileAtomically(hollow / kSongIndexFileName, indexBytes(1, "/h/", {}));
        for (const auto& f : {discA, discB, hollow}) writeImage(f);
    }
    UserSongIndex index() const { return UserSongIndex(user, templates); }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (const auto& s : index().file().load().songs) t.push_back(s.title);
        return t;
    }
    std::vector<std::string> keptTitles() const {
        std::vector<std::string> t;
        if (!std::filesystem::exists(index().keptPath())) return t;
        for (const auto& s : SongIndexFile(index().keptPath()).load().songs) t.push_back(s.title);
        return t;
    }
};

using Titles = std::vector<std::string>;

// A disc folder with an index of its own is played with it; the user's own index is kept aside
// meanwhile and comes back for a folder without one. The disc folder is stored every time.
TEST(UserSongIndex, AConfirmedDiscFolderBringsItsOwnIndexAndTheUsersOwnComesBack) {
    IndexFolders f;
    struct Step {
        std::filesystem::path folder;
        IndexTaken taken;
        Titles inUse;
        Titles kept;
    };
    const Step steps[] = {
        {f.bare, IndexTaken::Unchanged, {"Own1", "Own2"}, {}},
        {f.hollow, IndexTaken::Unchanged, {"Own1", "Own2"}, {}},  // no song: not an index
        {f.discA, IndexTaken::DiscFolder, {"A1", "A2", "A3"}, {"Own1", "Own2"}},
        {f.discB, IndexTaken::DiscFolder, {"B1"}, {"Own1", "Own2"}},
        {f.discA, IndexTaken::DiscFolder, {"A1", "A2", "A3"}, {"Own1", "Own2"}},
        {f.bare, IndexTaken::OwnCopy, {"Own1", "Own2"}, {}},
        {f.user, IndexTaken::Unchanged, {"Own1", "Own2"}, {}},  // its own copy is no disc index
        {f.discB, IndexTaken::DiscFolder, {"B1"}, {"Own1", "Own2"}},
        {f.user, IndexTaken::OwnCopy, {"Own1", "Own2"}, {}},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++i);
        const std::string field = s.folder.string() + "/";
        EXPECT_EQ(f.index().confirm(s.folder, field), s.taken);
        EXPECT_EQ(f.titles(), s.inUse);
        EXPECT_EQ(f.keptTitles(), s.kept);
        EXPECT_EQ(f.index().file().discFolder(), field);
    }
    // The disc's own file is only read.
    EXPECT_EQ(SongIndexFile(f.discA / kSongIndexFileName).load().discFolder, "/a/");
}

// A copy in use that is missing or holds no song is taken again, from the disc folder's own
// index, the kept own one or the template; one with songs, damaged or not, is left as it is.
// Taken from a disc, it has the template kept aside as the user's own, so a later folder without
// an index of its own is not played with that disc's.
TEST(UserSongIndex, AMissingOrEmptyCopyIsTakenAgainAndADamagedOneIsLeftAlone) {
    using Bytes = std::vector<std::uint8_t>;
    using Taken = IndexTaken;
    const Bytes damaged = indexBytes(0x7FFFFFFF, "/own/", {song(1, "Own1"), song(2, "Own2")});
    const Bytes headerOnly = indexBytes(1, "/kept/", {});
    const Bytes countZero = indexBytes(0, "/kept/", {});
    const Titles a{"A1", "A2", "A3"};
    struct Case {
        const char* name;
        std::optional<Bytes> inUse;  // nothing: the file is missing
        bool keptOwn;
        bool fromDisc;
        Taken taken;
        Titles titles;
        const char* folder;  // stored afterwards; "disc": the disc folder given
        Titles kept;
    } cases[] = {
        {"missing", std::nullopt, false, true, Taken::DiscFolder, a, "disc", {"T"}},
        {"0 bytes", Bytes{}, false, true, Taken::DiscFolder, a, "disc", {"T"}},
        {"header only", headerOnly, false, true, Taken::DiscFolder, a, "/kept/", {"T"}},
        {"count 0, no record", countZero, false, false, Taken::Template, {"T"}, "/kept/", {}},
        {"torn header", Bytes(100, 0x41), false, false, Taken::Template, {"T"}, "disc", {}},
        {"missing, own kept", std::nullopt, true, false, Taken::OwnCopy, {"K1"}, "disc", {}},
        {"damaged count", damaged, false, true, Taken::Unchanged, {"Own1", "Own2"}, "/own/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexFolders f;
        const auto path = f.user / kSongIndexFileName;
        std::filesystem::remove(path);
        if (c.inUse) writeFileAtomically(path, *c.inUse);
        if (c.keptOwn)
            writeFileAtomically(f.index().keptPath(), indexBytes(2, "/", {song(1, "K1")}));
        const auto folder = c.fromDisc ? f.discA : f.bare;
        const std::string given = folder.string() + "/";
        EXPECT_EQ(f.index().retakeIfEmpty(given), c.taken);
        EXPECT_EQ(f.titles(), c.titles);
        EXPECT_EQ(f.index().file().discFolder(),
                  std::string(c.folder) == "disc" ? given : std::string(c.folder));
        if (c.taken == Taken::Unchanged) {
            EXPECT_EQ(readWholeFile(path), *c.inUse);
        }
        EXPECT_EQ(f.keptTitles(), c.kept);
        f.index().confirm(f.bare, "/bare/");
        EXPECT_EQ(f.titles(), c.kept.empty() ? c.titles : c.kept);
    }

    // No template to take it from: a FileError, and nothing is written.
    IndexFolders f;
    std::filesystem::remove(f.user / kSongIndexFileName);
    std::filesystem::remove(f.templates / kSongIndexFileName);
    EXPECT_THROW(f.index().retakeIfEmpty(f.bare.string() + "/"), FileError);
    EXPECT_THROW(f.index().confirm(f.bare, "/bare/"), FileError);
    EXPECT_FALSE(std::filesystem::exists(f.user / kSongIndexFileName));
}

// A disc folder's own index is taken only when it can be right: a damaged or oversized one
// leaves the user's index in use, untouched, and is named as the one refused. One that holds
// more than its count is copied as far as the count goes.
TEST(UserSongIndex, ADiscFolderIndexIsTakenOnlyWhenItsCountAndRecordsCanBeRight) {
    using Bytes = std::vector<std::uint8_t>;
    using Reason = RefusedIndex::Reason;
    SongRecord outside = discSong(2, "Out");
    outside.lyricStart = static_cast<std::int32_t>(kImageSize) - 10;
    SongRecord negative = discSong(2, "Neg");
    negative.midiLength = -1;
    SongRecord codeOutside = discSong(2, "Code");
    codeOutside.codeStart = 0;
    codeOutside.codeLength = 5;
    Bytes random(kSongRecordSize * 40);
    std::mt19937 noise(7);
    for (auto& b : random) b = static_cast<std::uint8_t>(noise());
    settings::writeInt32(random, 0, 0x12345678);  // a count of 0x5678: past the file's end
    Bytes padded = indexBytes(3, "/p/", {discSong(1, "P1"), discSong(2, "P2")});
    padded.resize(padded.size() + 500 * kSongRecordSize, 0);
    Bytes randomRecords = indexBytes(40, "/r/", {});
    randomRecords.insert(randomRecords.end(), random.begin() + kSongRecordSize, random.end() - 1);
    randomRecords.resize(40 * kSongRecordSize, 0);
    struct Case {
        const char* name;
        Bytes disc;
        std::uintmax_t sparseSize;  // 0: the bytes as they are
        std::optional<Reason> refused;
        Titles inUse;
    } cases[] = {
        {"zero-filled", Bytes(kSongRecordSize * 20, 0), 0, Reason::BadCount, {"Own1", "Own2"}},
        {"random", random, 0, Reason::BadCount, {"Own1", "Own2"}},
        {"random records", randomRecords, 0, Reason::OutsideImage, {"Own1", "Own2"}},
        {"count past the end",
         indexBytes(9, "/d/", {discSong(1, "D1")}),
         0,
         Reason::BadCount,
         {"Own1", "Own2"}},
        {"lyric past the image",
         indexBytes(3, "/d/", {discSong(1, "D1"), outside}),
         0,
         Reason::OutsideImage,
         {"Own1", "Own2"}},
        {"negative length",
         indexBytes(3, "/d/", {discSong(1, "D1"), negative}),
         0,
         Reason::OutsideImage,
         {"Own1", "Own2"}},
        {"code before the image",
         indexBytes(3, "/d/", {discSong(1, "D1"), codeOutside}),
         0,
         Reason::OutsideImage,
         {"Own1", "Own2"}},
        {"200 MB, count 0",
         indexBytes(0, "/d/", {discSong(1, "D1")}),
         200u << 20,
         Reason::TooLarge,
         {"Own1", "Own2"}},
        {"200 MB, valid count",
         indexBytes(2, "/d/", {discSong(1, "D1")}),
         200u << 20,
         Reason::TooLarge,
         {"Own1", "Own2"}},
        {"padded, valid count", padded, 0, std::nullopt, {"P1", "P2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexFolders f;
        const auto discIndex = f.discA / kSongIndexFileName;
        writeFileAtomically(discIndex, c.disc);
        if (c.sparseSize) std::filesystem::resize_file(discIndex, c.sparseSize);
        const auto before = readWholeFile(f.user / kSongIndexFileName);
        const std::string field = f.discA.string() + "/";
        const auto taken = f.index().confirm(f.discA, field);
        EXPECT_EQ(f.titles(), c.inUse);
        const auto refused = f.index().refusedDiscIndex(f.discA);
        EXPECT_EQ(refused.has_value(), c.refused.has_value());
        if (refused && c.refused) {
            EXPECT_EQ(refused->reason, *c.refused);
            EXPECT_EQ(refused->path, discIndex);
        }
        EXPECT_EQ(f.index().file().discFolder(), field);
        const auto inUse = readWholeFile(f.user / kSongIndexFileName);
        if (c.refused) {
            EXPECT_EQ(taken, IndexTaken::Unchanged);
            // Only the stored folder changed.
            EXPECT_TRUE(
                std::equal(before.begin() + 256, before.end(), inUse.begin() + 256, inUse.end()));
            EXPECT_FALSE(std::filesystem::exists(f.index().keptPath()));
        } else {
            EXPECT_EQ(taken, IndexTaken::DiscFolder);
            EXPECT_EQ(inUse.size(), 3 * kSongRecordSize);  // the count's records, no padding
        }
        EXPECT_TRUE(f.index().inUseServes(f.discA));
        EXPECT_FALSE(f.index().inUseServes(f.discB));
    }
}

// A copy in use larger than any index (a file put there by hand, or copied whole by an earlier
// version) is read no further than an index can reach, and said to be oversized.
TEST(SongIndexFile, AnOversizedIndexIsReadOnlyAsFarAsAnIndexReaches) {
    TestFolder dir;
    const auto path = dir.path() / kSongIndexFileName;
    for (const std::int32_t count : {0, 3}) {
        SCOPED_TRACE(count);
        writeFileAtomically(path, indexBytes(count, "/d/", {song(1, "A"), song(2, "B")}));
        std::filesystem::resize_file(path, 200u << 20);
        const SongIndexFile file(path);
        const auto index = file.load();
        EXPECT_TRUE(index.oversized);
        EXPECT_EQ(index.songs.size(), count == 3 ? 2u : kMaxIndexRecords);
        EXPECT_EQ(file.usableBytes().size(), count == 3 ? 3 * kSongRecordSize : kMaxIndexFileBytes);
    }
    writeFileAtomically(path, indexBytes(3, "/d/", {song(1, "A"), song(2, "B")}));
    EXPECT_FALSE(SongIndexFile(path).load().oversized);
}

TEST(SongGridRow, AllSongsAndPlayListColumns) {
    const auto s = song(7, "Title", "", "");
    const auto all = allSongsRow(3, s);
    const GridRow expected{"3",  "Title", "7", "2007", "3007",  "1007", "0", "77",
                           "-5", "",      "",  "",     "Title", "",     ""};
    EXPECT_EQ(all, expected);
    EXPECT_EQ(allSongsRow(1, song(1, "T", "W", "M"))[kTitleLineColumn], "T W M");
    EXPECT_EQ(allSongsRow(1, song(1, "", "", "M"))[kTitleLineColumn], "M");

    PlayListEntry entry;
    entry.song = s;
    entry.listName = std::string("Mine") + std::string(32, ' ');
    entry.stamp = std::string("15.12.2026 123") + std::string(12, ' ');
    const auto pl = playListRow(2, entry);
    EXPECT_EQ(pl[kTitleLineColumn], "Title  ");  // the play-list view does not trim again
    EXPECT_EQ(pl[kListNameColumn], entry.listName);
    EXPECT_EQ(pl[kEntryFlagColumn], "0");
    EXPECT_EQ(pl[kEntryStampColumn], entry.stamp);
    EXPECT_EQ(pl[kPositionColumn], "2");

    auto back = songRecordFromRow(all);
    EXPECT_EQ(back, s);
    auto odd = all;
    odd[kMidiStartColumn] = "99999999999";
    odd[kCodeStartColumn] = "x";
    back = songRecordFromRow(odd);
    EXPECT_EQ(back.midiStart, INT32_MAX);
    EXPECT_EQ(back.codeStart, 0);
}

}  // namespace
}  // namespace melodrix::disc
