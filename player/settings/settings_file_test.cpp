#include "player/settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"
#include "tests/support/write_fault.h"

namespace melodrix::settings {
namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> patternBytes(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

TEST(SettingsRecord, EveryByteRoundTrips) {
    const auto bytes = patternBytes(kSettingsRecordSize);
    const auto rec = SettingsRecord::fromBytes(bytes);
    const auto back = rec.toBytes();
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin()));
}

TEST(SettingsRecord, FieldsSitAtTheirOffsets) {
    SettingsRecord r;
    r.lastDiscRow = 0x01020304;
    r.pictureTop = 469;
    r.pictureLeft = -5;
    r.letterFill = kTrue;
    r.rowCountIndex = 3;
    r.videoClipIndex = 77;
    r.activeTextColor = 0x00FF8000;
    r.gridMarkForeColor = 0x0000FF;
    r.dataFolder = "/home/x/";
    r.fontName = "DejaVu Sans";
    r.textRaised = kTrue;
    const auto b = r.toBytes();
    EXPECT_EQ(readInt32(b, 0), 0x01020304);
    EXPECT_EQ(readInt16(b, 114), 469);
    EXPECT_EQ(readInt16(b, 116), -5);
    EXPECT_EQ(readInt16(b, 118), -1);
    EXPECT_EQ(readInt16(b, 124), 3);
    EXPECT_EQ(readInt32(b, 126), 77);
    EXPECT_EQ(readInt32(b, 130), 0x00FF8000);
    EXPECT_EQ(readInt32(b, 142), 0x0000FF);
    EXPECT_EQ(readRawText(b, 146, 110), "/home/x/" + std::string(102, ' '));
    EXPECT_EQ(readRawText(b, 256, 11), "DejaVu Sans");
    EXPECT_EQ(b[256 + 11], ' ');
    EXPECT_EQ(readInt16(b, 388), -1);
    EXPECT_EQ(SettingsRecord::fromBytes(b).fontNameTrimmed(), "DejaVu Sans");
}

TEST(SettingsFile, SaveRoundTripsTheFileByteForByte) {
    TestFolder dir;
    const auto path = dir.path() / "Param.prm";
    auto original = patternBytes(kSettingsRecordSize + 10);
    writeFileAtomically(path, original);
    SettingsFile file(path);
    file.saveUnconditionally(file.load(), std::nullopt, 0);
    EXPECT_EQ(readWholeFile(path), original);
}

TEST(SettingsFile, RowTableEntries) {
    TestFolder dir;
    const auto path = dir.path() / "Param.prm";
    SettingsFile file(path);
    SettingsRecord r;
    file.saveUnconditionally(r, std::nullopt, 0);
    EXPECT_EQ(fs::file_size(path), 512u);  // no play list selected: the record only
    file.saveUnconditionally(r, 3, 42);
    EXPECT_EQ(fs::file_size(path), 520u);  // entry 3 at bytes 518..519
    EXPECT_EQ(file.rememberedRow(3), 42);
    EXPECT_EQ(file.rememberedRow(0), 0);
    EXPECT_EQ(file.rememberedRow(4), 0);  // beyond the end of the file
    EXPECT_EQ(file.rememberedRow(1000), 0);
}

TEST(SettingsFile, BusyBlocksTheSaveAndTheNextSaveWritesTheWholeRecord) {
    TestFolder dir;
    const auto path = dir.path() / "Param.prm";
    SettingsFile file(path);
    SettingsRecord r;
    file.saveUnconditionally(r, std::nullopt, 0);
    r.fontBold = kTrue;
    file.save(r, /*busy=*/true, 0, 5);
    EXPECT_EQ(file.load().fontBold, kFalse);
    EXPECT_EQ(fs::file_size(path), 512u);
    r.fontItalic = kTrue;
    file.save(r, /*busy=*/false, std::nullopt, 0);
    EXPECT_EQ(file.load().fontBold, kTrue);
    EXPECT_EQ(file.load().fontItalic, kTrue);
}

TEST(SettingsFile, KilledInTheMiddleOfSavesNeverLeavesATornFile) {
    TestFolder dir;
    const SettingsFile file(dir.path() / "Param.prm");
    SettingsRecord a;
    SettingsRecord b;
    a.fontName = "A";
    b.fontName = "B";
    faults::killWhileWriting(
        12, std::chrono::milliseconds(30),
        [&](long i) { file.saveUnconditionally(i % 2 ? a : b, static_cast<int>(i % 40), 7); },
        [&](int) {
            const auto rec = file.load();
            EXPECT_TRUE(rec.fontNameTrimmed() == "A" || rec.fontNameTrimmed() == "B");
            EXPECT_GE(fs::file_size(file.path()), 512u);
            EXPECT_EQ((fs::file_size(file.path()) - 512) % 2, 0u);
        });
    // What the kills left behind is the program's own and goes at the next start.
    for (const auto& name : removeStaleTemporaries(dir.path(), {}))
        EXPECT_EQ(atomicWriteTarget(name), std::optional<std::string>("Param.prm"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A full disk: the save says so, naming the file and why, and the old file stays.
TEST(SettingsFile, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    TestFolder dir;
    const SettingsFile file(dir.path() / "Param.prm");
    SettingsRecord old;
    old.fontName = "Old";
    file.saveUnconditionally(old, 3, 5);
    const auto before = readWholeFile(file.path());
    SettingsRecord next;
    next.fontName = "New";
    const auto result =
        faults::writeWithFileSizeLimit(100, [&] { file.saveUnconditionally(next, 3, 6); });
    EXPECT_TRUE(result.threwFileError) << result.reason;
    EXPECT_NE(result.reason.find("File too large"), std::string::npos) << result.reason;
    EXPECT_EQ(readWholeFile(file.path()), before);
    EXPECT_TRUE(removeStaleTemporaries(dir.path(), {}).empty());  // the failed write cleaned up
    // The same settings again (a row click on the row already remembered): nothing is written,
    // so a full disk has nothing to fail.
    const auto same =
        faults::writeWithFileSizeLimit(100, [&] { file.saveUnconditionally(old, 3, 5); });
    EXPECT_FALSE(same.threwFileError) << same.reason;
}

// A file larger than its layout (damaged) is never read or written beyond that size.
TEST(SettingsFile, AnOversizedFileIsSavedBackAtItsLayoutSize) {
    TestFolder dir;
    const SettingsFile file(dir.path() / "Param.prm");
    auto bytes = patternBytes(kMaxSettingsFileSize + 5000);
    writeFileAtomically(file.path(), bytes);
    EXPECT_TRUE(file.oversized());
    EXPECT_EQ(file.rememberedRow(static_cast<int>(kRowTableEntries)), 0);  // beyond the layout
    SettingsRecord r;
    file.saveUnconditionally(r, static_cast<int>(kRowTableEntries), 9);  // no entry written there
    const auto saved = readWholeFile(file.path());
    EXPECT_EQ(saved.size(), kMaxSettingsFileSize);
    EXPECT_FALSE(file.oversized());
    EXPECT_TRUE(std::equal(saved.begin() + 512, saved.end(), bytes.begin() + 512));
}

// Only the writer's own temporaries go, and only beside the file they were meant to replace:
// files of the user's that merely look like temporaries stay.
TEST(AtomicWrites, StaleTemporariesAreKnownByNamePlaceAndAge) {
    const fs::path target = "/data/NewpList.lst";
    const auto temporary = atomicWriteTemporary(target, 1898067);
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    EXPECT_EQ(atomicWriteTarget(temporary), std::optional<std::string>("NewpList.lst"));
    // A target whose name fills the file system's limit still gives a name the system takes.
    const std::string longName(255, 'x');
    const auto cut = atomicWriteTemporary(fs::path("/data") / longName, 999999);
    EXPECT_LE(cut.filename().string().size(), 255u);

    const std::pair<const char*, bool> names[] = {
        {".~melodrix-NewpList.lst.tmp898067", true},
        {".~melodrix-Param.prm.tmp1", true},
        {".~melodrix-gone.lst.tmp5", false},  // nothing beside it to replace
        {".~melodrix-Param.prm.tmp1234567", false},
        {".~melodrix-Param.prm.tmp12a", false},
        {".~melodrix-.tmp12", false},
        {"NewpList.lst.tmp898067", false},  // the user's, though it looks like a temporary
        {"backup.tmp2024", false},
        {"notes.tmp42", false},
        {"x.tmp", false},
        {".tmp123", false},
    };
    TestFolder dir;
    for (const char* file : {"NewpList.lst", "Param.prm", "song.kar"})
        writeFileAtomically(dir.path() / file, patternBytes(3));
    for (const auto& [name, temporary] : names)
        writeFileAtomically(dir.path() / name, patternBytes(3));
    fs::create_directories(dir.path() / "sub");
    writeFileAtomically(dir.path() / "sub" / "Param.prm", patternBytes(3));
    writeFileAtomically(dir.path() / "sub" / ".~melodrix-Param.prm.tmp5", patternBytes(3));
    // The long-named target's cut temporary goes too.
    writeFileAtomically(dir.path() / longName, patternBytes(3));
    writeFileAtomically(dir.path() / cut.filename(), patternBytes(3));

    EXPECT_TRUE(removeStaleTemporaries(dir.path()).empty());  // too young: a write may be under way
    auto removed = removeStaleTemporaries(dir.path(), {});
    std::sort(removed.begin(), removed.end());
    std::vector<fs::path> expected = {cut.filename()};
    for (const auto& [name, temporary] : names)
        if (temporary) expected.emplace_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const auto& [name, temporary] : names)
        EXPECT_EQ(fs::exists(dir.path() / name), !temporary) << name;
    EXPECT_TRUE(fs::exists(dir.path() / "sub" / ".~melodrix-Param.prm.tmp5"));  // the folder only
    EXPECT_TRUE(fs::exists(dir.path() / "song.kar"));
    EXPECT_TRUE(fs::exists(dir.path() / longName));
}

class SettingsFilesLoad : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(templates());
        fs::create_directories(user());
        SettingsRecord t;
        t.fontName = "Template Font";
        SettingsFile(templates() / "Param.prm").saveUnconditionally(t, std::nullopt, 0);
        const auto table = TranslationTable::identity();
        writeFileAtomically(templates() / "set.set", table.disc);
        writeFileAtomically(templates() / "setkar.set", table.karaoke);
    }
    fs::path templates() const { return m_dir.path() / "templates"; }
    fs::path user() const { return m_dir.path() / "user"; }

    TestFolder m_dir;
};

// A Param.prm larger than its layout is damaged: said once (named in `cut`), cut to the layout's
// size at once, its record and row table kept; a large translation table is read no further.
TEST_F(SettingsFilesLoad, OversizedFilesAreCutToTheirLayout) {
    SettingsRecord r;
    r.fontName = "Mine";
    SettingsFile(user() / "Param.prm").saveUnconditionally(r, 3, 44);
    fs::resize_file(user() / "Param.prm", 200u * 1024 * 1024);  // sparse: no 200 MB written
    auto table = TranslationTable::identity().disc;
    std::vector<std::uint8_t> bigTable(table.begin(), table.end());
    bigTable.resize(10 * 1024 * 1024, 0xAA);
    writeFileAtomically(user() / "set.set", bigTable);
    writeFileAtomically(user() / "setkar.set", TranslationTable::identity().karaoke);

    const auto loaded = loadSettingsFiles(user(), templates());
    EXPECT_EQ(loaded.cut, std::vector<std::string>{"Param.prm"});
    EXPECT_TRUE(loaded.restored.empty());
    EXPECT_EQ(loaded.record.fontNameTrimmed(), "Mine");
    EXPECT_EQ(fs::file_size(user() / "Param.prm"), kMaxSettingsFileSize);
    EXPECT_EQ(SettingsFile(user() / "Param.prm").rememberedRow(3), 44);
    EXPECT_EQ(loaded.table.disc, TranslationTable::identity().disc);
    EXPECT_TRUE(loadSettingsFiles(user(), templates()).cut.empty());  // said once
}

TEST_F(SettingsFilesLoad, DamagedFilesAreRestoredFromTheTemplates) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> content;  // empty vector with `missing` = no file at all
        bool missing;
    } cases[] = {
        {"missing", {}, true},
        {"empty", {}, false},
        {"short", std::vector<std::uint8_t>(100, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user());
        fs::create_directories(user());
        if (!c.missing) {
            writeFileAtomically(user() / "Param.prm", c.content);
            writeFileAtomically(user() / "SET.set", c.content);
        }
        const auto loaded = loadSettingsFiles(user(), templates());
        EXPECT_EQ(loaded.record.fontNameTrimmed(), "Template Font");
        EXPECT_EQ(loaded.table.discChar(0x41), 0x41);
        EXPECT_EQ(loaded.table.karaokeChar(0x41), 0x41);
        ASSERT_EQ(loaded.restored.size(), 3u);
        EXPECT_EQ(loaded.restored[0], "Param.prm");
        // The restored copy now saves into the user's folder.
        EXPECT_EQ(fs::path(loaded.record.dataFolderTrimmed()), user() / "");
        EXPECT_EQ(fs::file_size(user() / "Param.prm"), 512u);
    }
}

TEST_F(SettingsFilesLoad, IntactFilesAreReadWithNamesMatchedWithoutCase) {
    SettingsRecord mine;
    mine.fontName = "Mine";
    SettingsFile(user() / "param.PRM").saveUnconditionally(mine, std::nullopt, 0);
    auto disc = TranslationTable::identity().disc;
    disc[0x40] = 0xC0;  // byte 0x41 shows as А
    writeFileAtomically(user() / "SET.set", disc);
    writeFileAtomically(user() / "SETKAR.SET", TranslationTable::identity().karaoke);
    const auto loaded = loadSettingsFiles(user(), templates());
    EXPECT_TRUE(loaded.restored.empty());
    EXPECT_EQ(loaded.record.fontNameTrimmed(), "Mine");
    EXPECT_EQ(loaded.table.discChar(0x41), 0xC0);
    EXPECT_EQ(loaded.table.discChar(0), 0);
}

TEST_F(SettingsFilesLoad, UnreadableFileWithoutTemplateThrows) {
    fs::remove(templates() / "setkar.set");
    EXPECT_THROW(loadSettingsFiles(user(), templates()), FileError);
}

}  // namespace
}  // namespace melodrix::settings
