// The disc library's writers of user files (the play-list file, saved lyric texts, the song
// index put in place for a disc folder) killed at many moments and run out of disk: the old file
// or the new one is there whole, never a torn one, and a failed write throws FileError saying
// why.
#include <gtest/gtest.h>

#include <functional>

#include "player/disc/lyric_text.h"
#include "player/disc/play_list_file.h"
#include "player/disc/song_index.h"
#include "player/settings/exact_text.h"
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

// The user's copy of the index and a disc folder with its own: five songs there, three here.
std::vector<std::uint8_t> indexOf(const char* title, int songs) {
    std::vector<std::uint8_t> bytes(kSongRecordSize * static_cast<std::size_t>(songs + 1), 0);
    settings::writeInt32(bytes, 0, songs + 1);
    for (int i = 1; i <= songs; ++i) {
        SongRecord song;
        song.title = title + std::to_string(i);
        song.midiStart = song.lyricStart = 1;  // inside the disc image
        const auto record = song.toBytes();
        std::copy(record.begin(), record.end(), bytes.begin() + i * kSongRecordSize);
    }
    return bytes;
}

UserSongIndex userIndex(const fs::path& folder) {
    return UserSongIndex(folder, folder / "program");
}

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
    {"song index of a confirmed disc folder",
     [](const fs::path& folder) { return folder / kSongIndexFileName; },
     [](const fs::path& folder) {
         fs::create_directories(folder / "disc");
         fs::create_directories(folder / "bare");
         settings::writeFileAtomically(folder / kSongIndexFileName, indexOf("Own", 3));
         settings::writeFileAtomically(folder / "disc" / kSongIndexFileName, indexOf("Disc", 5));
         settings::writeFileAtomically(folder / "disc" / "rmidi.img", indexOf("Image", 1));
     },
     [](const fs::path& folder, long i) {
         userIndex(folder).confirm(folder / (i % 2 ? "bare" : "disc"), "/folder/");
     },
     [](const fs::path& folder) {
         // The copy in use is one of the two whole; the user's own is in it or kept aside.
         const auto inUse = readWholeFile(folder / kSongIndexFileName);
         const auto songs = SongIndex::parse(inUse).songs;
         ASSERT_FALSE(songs.empty());
         const bool own = songs.front().title == "Own1";
         EXPECT_EQ(inUse.size(), kSongRecordSize * (own ? 4 : 6));
         EXPECT_FALSE(SongIndex::parse(inUse).damaged);
         if (!own) {
             const auto kept = SongIndexFile(userIndex(folder).keptPath()).load().songs;
             ASSERT_EQ(kept.size(), 3u);
             EXPECT_EQ(kept.back().title, "Own3");
         }
     },
     0},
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

// A full disk at the start: confirming the folder confirmed last time writes nothing, so it
// cannot fail; a confirm that changes the stored folder fails, but the copy in use still serves
// that folder and stays as it was.
TEST(DiscWriters, AConfirmThatChangesNothingWritesNothing) {
    const std::string cyrillicAndMore = "Диск \u03A9";  // a letter cp1251 lacks
    for (const char* sub : {"bare", "disc"}) {
        SCOPED_TRACE(sub);
        TestFolder dir;
        kWriters[2].prepare(dir.path());
        const fs::path folder = dir.path() / sub;
        const auto confirmFolder = [&](const fs::path& chosen) {
            const std::string utf8 = chosen.string() + "/" + cyrillicAndMore;
            const auto field =
                settings::rememberExactText(dir.path(), kDiscFolderKey, utf8, kDiscFolderWidth);
            userIndex(dir.path()).confirm(chosen, field);
        };
        confirmFolder(folder);
        const auto index = readWholeFile(dir.path() / kSongIndexFileName);
        const auto names = readWholeFile(dir.path() / settings::kExactTextFileName);

        const auto again = faults::writeWithFileSizeLimit(1, [&] { confirmFolder(folder); });
        EXPECT_FALSE(again.threwFileError) << again.reason;

        const fs::path other = dir.path() / "other";
        fs::create_directories(other);
        const auto changed = faults::writeWithFileSizeLimit(
            1, [&] { userIndex(dir.path()).confirm(other, other.string() + "/"); });
        EXPECT_TRUE(changed.threwFileError) << changed.reason;
        EXPECT_EQ(readWholeFile(dir.path() / kSongIndexFileName), index);
        EXPECT_EQ(readWholeFile(dir.path() / settings::kExactTextFileName), names);
        // A folder without an index of its own is played with the user's: only the disc's own
        // needs a copy that is not there.
        EXPECT_EQ(userIndex(dir.path()).inUseServes(other), std::string(sub) == "bare");
        EXPECT_TRUE(userIndex(dir.path()).inUseServes(folder));
    }
}

}  // namespace
}  // namespace melodrix::disc
