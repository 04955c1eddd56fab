#include "player/settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"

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
    const auto path = dir.path() / "Param.prm";
    for (int round = 0; round < 5; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            execl(SAVE_LOOP_PROGRAM, SAVE_LOOP_PROGRAM, path.c_str(), nullptr);
            _exit(127);
        }
        char ready[8] = {};
        ASSERT_GT(read(fds[0], ready, sizeof ready), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + round * 13));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(fds[0]);
        close(fds[1]);
        if (!fs::exists(path)) continue;  // killed before the first rename
        const auto rec = SettingsFile(path).load();
        EXPECT_TRUE(rec.fontNameTrimmed() == "A" || rec.fontNameTrimmed() == "B");
        EXPECT_GE(fs::file_size(path), 512u);
        EXPECT_EQ((fs::file_size(path) - 512) % 2, 0u);
    }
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
