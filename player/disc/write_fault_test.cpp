// The disc library's writers of user files (the play-list file, saved lyric texts) killed at many
// moments and run out of disk: the old file or the new one is there whole, never a torn one, and
// a failed write throws FileError saying why.
#include <gtest/gtest.h>

#include <functional>

#include "player/disc/lyric_text.h"
#include "player/disc/play_list_file.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"
#include "tests/support/write_fault.h"

namespace melodrix::disc {
namespace {

namespace fs = std::filesystem;
using settings::readWholeFile;

constexpr int kKeptEntries = 100;

struct Writer {
    const char* name;
    fs::path (*file)(const fs::path& folder);
    void (*prepare)(const fs::path& folder);
    void (*writeOnce)(const fs::path& folder, long i);
    // The file as a kill or a failed write may leave it: whole, old or new.
    void (*checkWhole)(const fs::path& folder);
    long changingWrite;  // a write that changes the prepared file
};

PlayListFile playLists(const fs::path& folder) { return PlayListFile(folder / kPlayListFileName); }

std::string quotedField(char letter, long i) {
    return "\"" + std::string(static_cast<std::size_t>(100000 + (i % 2) * 50000), letter) +
           "\"\r\n";
}

const Writer kWriters[] = {
    {"play-list add and remove", [](const fs::path& folder) { return folder / kPlayListFileName; },
     [](const fs::path& folder) {
         SongRecord song;
         song.title = "Kept";
         for (int i = 0; i < kKeptEntries; ++i)
             playLists(folder).append(song, "Keep", "k" + std::to_string(i));
     },
     [](const fs::path& folder, long i) {
         if (i % 2 == 0) {
             playLists(folder).append(SongRecord{}, "Loop", "loop" + std::to_string(i));
         } else {
             playLists(folder).remove("loop" + std::to_string(i - 1));
         }
     },
     [](const fs::path& folder) {
         const auto file = playLists(folder);
         EXPECT_FALSE(file.count().repaired);
         EXPECT_EQ(fs::file_size(file.path()) % kPlayListRecordSize, 0u);
         EXPECT_EQ(file.loadList("Keep").size(), static_cast<std::size_t>(kKeptEntries));
         // A kill between an add and its removal leaves that entry, whole.
         for (const auto& e : file.loadList("Loop"))
             EXPECT_EQ(e.stamp.rfind("loop", 0), 0u) << e.stamp;
     },
     0},
    {"saved lyric text",
     [](const fs::path& folder) { return folder / kLyricTextFolderName / "Song.txt"; },
     [](const fs::path& folder) {
         saveLyricText(folder, "Song.txt", quotedField('a', 0).substr(1, 100000));
     },
     [](const fs::path& folder, long i) {
         const auto field = quotedField(i % 2 ? 'b' : 'a', i);
         saveLyricText(folder, "Song.txt", field.substr(1, field.size() - 4));
     },
     [](const fs::path& folder) {
         const auto b = readWholeFile(folder / kLyricTextFolderName / "Song.txt");
         const std::string text(b.begin(), b.end());
         EXPECT_TRUE(text == quotedField('a', 0) || text == quotedField('b', 1)) << text.size();
     },
     1},
};

TEST(DiscWriters, KilledWhileWritingLeaveTheOldFileOrTheNewOneWhole) {
    for (const auto& w : kWriters) {
        SCOPED_TRACE(w.name);
        TestFolder dir;
        w.prepare(dir.path());
        faults::killWhileWriting(
            10, std::chrono::milliseconds(40), [&](long i) { w.writeOnce(dir.path(), i); },
            [&](int) { w.checkWhole(dir.path()); });
    }
}

TEST(DiscWriters, AFullDiskKeepsTheOldFileAndSaysWhy) {
    for (const auto& w : kWriters) {
        SCOPED_TRACE(w.name);
        TestFolder dir;
        w.prepare(dir.path());
        const auto before = readWholeFile(w.file(dir.path()));
        const auto result =
            faults::writeWithFileSizeLimit(1000, [&] { w.writeOnce(dir.path(), w.changingWrite); });
        EXPECT_TRUE(result.threwFileError) << result.reason;
        EXPECT_NE(result.reason.find("File too large"), std::string::npos) << result.reason;
        EXPECT_EQ(readWholeFile(w.file(dir.path())), before);
        w.checkWhole(dir.path());
    }
}

}  // namespace
}  // namespace melodrix::disc
