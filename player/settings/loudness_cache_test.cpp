/*
 * Checks that measured loudness survives a round trip through its text form and its file, and that
 * damaged lines are left out while good ones beside them are kept. The first test drives parse and
 * format over a table of texts, the second builds a cache in memory through set and find, and the
 * third loads and saves on a real path. In the file test the steps depend on their order, as one
 * path is in turn missing, saved, damaged, oversized and a folder.
 */
#include "player/settings/loudness_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/support/test_folder.h"

namespace melodrix::settings {
namespace {

namespace fs = std::filesystem;

constexpr char kMp3[] = "file-5242880-cbf29ce484222325";
constexpr char kKar[] = "file-31337-00000000deadbeef";

TEST(LoudnessCache, TheFileReadsWhatItCanAndWritesBackItsOwnForm) {
    const std::string mp3 = kMp3;
    const std::string kar = kKar;
    struct Case {
        const char* name;
        std::string text;
        std::string formatted;
        std::size_t damaged;
    };
    // Each row gives the text read, the text expected back and the count of lines refused. Values
    // come back with two decimals, so -30.126 is written as -30.13. The length 10 given with the
    // binary bytes keeps the leading zero byte, which would end a plain literal.
    const Case cases[] = {
        {"empty", "", "", 0},
        {"two songs", mp3 + " lufs=-9.87 peak=-0.12\n" + kar + " lufs=-23.9 peak=-8.6\n",
         mp3 + " lufs=-9.87 peak=-0.12\n" + kar + " lufs=-23.90 peak=-8.60\n", 0},
        {"CR LF, blank lines, fields in any order, no last line end",
         "\r\n" + mp3 + " peak=0 lufs=-14\r\n  \n" + kar + " lufs=-30.126 peak=-3",
         mp3 + " lufs=-14.00 peak=0.00\n" + kar + " lufs=-30.13 peak=-3.00\n", 0},
        {"silence", mp3 + " lufs=-inf peak=-inf\n", mp3 + " lufs=-inf peak=-inf\n", 0},
        {"a later line of a song wins and takes its place",
         mp3 + " lufs=-10 peak=-1\n" + kar + " lufs=-20 peak=-2\n" + mp3 + " lufs=-11 peak=-1\n",
         kar + " lufs=-20.00 peak=-2.00\n" + mp3 + " lufs=-11.00 peak=-1.00\n", 0},
        {"a later version's field is passed over", mp3 + " lufs=-10 peak=-1 range=7\n",
         mp3 + " lufs=-10.00 peak=-1.00\n", 0},
        {"a field missing, twice, without '='",
         mp3 + " lufs=-10\n" + mp3 + " peak=-1\n" + mp3 + " lufs=-10 lufs=-9 peak=-1\n" + mp3 +
             " lufs -10 peak=-1\n" + mp3 + "\n",
         "", 5},
        {"not numbers, out of range",
         mp3 + " lufs=loud peak=-1\n" + mp3 + " lufs=1e3 peak=-1\n" + mp3 + " lufs=nan peak=0\n" +
             mp3 + " lufs=-10 peak=+inf\n" + mp3 + " lufs=-999 peak=0\n" + mp3 +
             " lufs=0x10 peak=0\n" + mp3 + " lufs= peak=0\n",
         "", 7},
        {"identities of other characters; binary bytes beside a good line",
         "file_1 lufs=-10 peak=0\nфайл-1 lufs=-10 peak=0\n" + std::string("\x00\xff lufs=1\n", 10) +
             kar + " lufs=-20 peak=-5\n",
         kar + " lufs=-20.00 peak=-5.00\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no row expects, so a parse that left the count unset would fail even
        // where 0 is right.
        std::size_t damaged = 99;
        const LoudnessCache cache = LoudnessCache::parse(c.text, &damaged);
        EXPECT_EQ(cache.format(), c.formatted);
        EXPECT_EQ(damaged, c.damaged);
        // The written form has to be stable: reading it and formatting it again changes nothing.
        EXPECT_EQ(LoudnessCache::parse(c.formatted).format(), c.formatted);
    }
}

TEST(LoudnessCache, KeepsTheNewestAsWrittenAndForgetsTheOldestBeyondItsSize) {
    LoudnessCache cache;
    EXPECT_TRUE(cache.set(kMp3, {-9.8712, -0.1249}));
    EXPECT_EQ(cache.find(kMp3), (KeptLoudness{-9.87, -0.12})) << "as the file will give it back";
    EXPECT_FALSE(cache.set(kMp3, {-9.87, -0.12})) << "nothing changed: nothing to write";
    EXPECT_TRUE(cache.set(kKar, {-HUGE_VAL, -HUGE_VAL}));
    // Here just the order changes: kKar was the newest, so setting kMp3 again moves it to the end
    // and counts as a change.
    EXPECT_TRUE(cache.set(kMp3, {-9.87, -0.12})) << "the same values become the newest";
    EXPECT_EQ(cache.format(),
              std::string(kKar) + " lufs=-inf peak=-inf\n" + kMp3 + " lufs=-9.87 peak=-0.12\n");
    EXPECT_FALSE(cache.set("no such name", {-10, 0}));
    EXPECT_FALSE(cache.set(kMp3, {std::nan(""), 0}));
    EXPECT_FALSE(cache.set(kMp3, {-10, HUGE_VAL}));
    EXPECT_EQ(cache.find("file-1-0000000000000001"), std::nullopt);

    LoudnessCache full;
    // The loop runs one past the limit, 20001 songs for 20000 places, so song 0 is dropped and
    // song 1 becomes the oldest.
    for (std::size_t i = 0; i <= kMaxKeptLoudness; ++i)
        full.set("file-" + std::to_string(i) + "-0", {-20, -3});
    EXPECT_EQ(full.size(), kMaxKeptLoudness);
    EXPECT_EQ(full.find("file-0-0"), std::nullopt) << "the oldest went";
    EXPECT_NE(full.find("file-1-0"), std::nullopt);
}

TEST(LoudnessCache, TheFileIsReplacedWholeAndADamagedOneStopsNothing) {
    TestFolder folder;
    const fs::path path = folder.path() / kLoudnessFileName;
    const auto write = [&](const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };

    const LoadedLoudnessCache missing = loadLoudnessCache(path);
    EXPECT_EQ(missing.cache.size(), 0u);
    EXPECT_EQ(missing.problem, "") << "no file yet is no problem";

    LoudnessCache cache;
    cache.set(kMp3, {-12.5, -0.5});
    saveLoudnessCache(path, cache);
    const LoadedLoudnessCache back = loadLoudnessCache(path);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.cache.find(kMp3), (KeptLoudness{-12.5, -0.5}));

    write("garbage\n" + std::string(kKar) + " lufs=-20 peak=-4\n");
    const LoadedLoudnessCache damaged = loadLoudnessCache(path);
    EXPECT_EQ(damaged.problem, "1 damaged line left out");
    EXPECT_EQ(damaged.cache.size(), 1u);

    // One byte over the limit, 4194305 line ends. Blank lines are no damage, so a problem here can
    // come from the size alone.
    write(std::string(kMaxLoudnessFileSize + 1, '\n'));
    const LoadedLoudnessCache oversized = loadLoudnessCache(path);
    EXPECT_NE(oversized.problem, "");
    EXPECT_EQ(oversized.cache.size(), 0u);

    // The file has to go first, as a folder cannot be created over it.
    fs::remove(path);
    fs::create_directory(path);  // a folder where the file belongs
    const LoadedLoudnessCache folderInstead = loadLoudnessCache(path);
    EXPECT_NE(folderInstead.problem, "");
    EXPECT_EQ(folderInstead.cache.size(), 0u);
    EXPECT_ANY_THROW(saveLoudnessCache(path, cache));
}

}  // namespace
}  // namespace melodrix::settings
