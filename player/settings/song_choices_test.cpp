/*
 * Checks the per-song choices, the sound device's offset and the song identities from the outside,
 * through text, memory and real files. The parsing table feeds raw text to the parser and compares
 * what is written back, so values and order are checked together. The tests of setting build up
 * one collection step by step, so each expectation depends on the calls before it. The file tests
 * work in a folder of their own and go from a missing file through good and damaged ones to a
 * folder standing in the file's place.
 */
#include "player/settings/song_choices.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/file_error.h"
#include "tests/support/test_folder.h"

namespace melodrix::settings {
namespace {

namespace fs = std::filesystem;

// The same identity that discSongIdentity must build further down: the checksum 0xa1b2c3d4e5f607
// has 14 hex digits and is padded with zeros to 16.
constexpr char kDisc[] = "disc-104857600-00a1b2c3d4e5f607-42";
// The hash part is the start value of ContentHash, so it belongs to no bytes at all. Only the form
// of the identity matters where this is used.
constexpr char kFile[] = "file-5242880-cbf29ce484222325";

// What a file's text reads as: the songs kept (in the order written back) and the lines left out.
struct ParseCase {
    // Shown by SCOPED_TRACE when a row fails.
    const char* name;
    std::string text;
    // Must already be in the written form (key first, then tempo, signs on non-zero keys), because
    // the loop also parses this text and expects it back unchanged.
    std::string formatted;
    std::size_t damaged;
};

// Each row goes through parse and then format. Comparing text rather than single songs also
// catches a wrong order or a song that should have been forgotten.
TEST(SongChoices, TheFileReadsWhatItCanAndWritesBackItsOwnForm) {
    // As std::string, so that + can join them with the literals in the rows.
    const std::string disc = kDisc;
    const std::string file = kFile;
    // Songs come back in the order they were last set: disc key=1, file key=2, disc key=-4 gives
    // the file first and the disc last with -4. A digit put after kDisc makes another song, so
    // number 42 becomes 421 or 422. The row of binary bytes gives its length, 10, because a string
    // made from the bare literal would end at the leading zero byte.
    const ParseCase cases[] = {
        {"empty", "", "", 0},
        {"one of each", disc + " key=+2 tempo=110\n" + file + " key=-1 tempo=100 melody=off\n",
         disc + " key=+2 tempo=110\n" + file + " key=-1 tempo=100 melody=off\n", 0},
        {"CR LF, blank lines, no last line end, fields in any order",
         "\r\n" + disc + " tempo=55 key=0\r\n   \n" + file + " melody=on key=12",
         disc + " key=0 tempo=55\n" + file + " key=+12 tempo=100\n", 0},
        {"missing fields are normal; a normal song has no line",
         disc + " key=3\n" + file + " tempo=100\n", disc + " key=+3 tempo=100\n", 0},
        {"a later line of a song wins and takes its place",
         disc + " key=1\n" + file + " key=2\n" + disc + " key=-4\n",
         file + " key=+2 tempo=100\n" + disc + " key=-4 tempo=100\n", 0},
        {"a later normal line forgets the song", disc + " key=1\n" + disc + " key=0\n", "", 0},
        {"a later version's field is passed over", disc + " key=1 volume=80\n",
         disc + " key=+1 tempo=100\n", 0},
        {"out of range", disc + " key=13\n" + file + " tempo=45\n" + disc + " tempo=201\n", "", 3},
        {"not numbers",
         disc + " key=two\n" + disc + " key=+-2\n" + disc + " key=2.5\n" + disc + " key=\n" + disc +
             " tempo=0x64\n",
         "", 5},
        {"a field twice, a word without '=', an unknown melody",
         disc + " key=1 key=2\n" + disc + " key 2\n" + disc + " melody=maybe\n", "", 3},
        {"identities of other characters, a lone word",
         "disc_1 key=1\nдиск-1 key=1\n=1 key=1\n" + disc + "\n", "", 4},
        {"offsets: kept in steps of 50 ms, signed as the key, a line without one is as before",
         disc + " key=0 tempo=100 offset=-150\n" + file + " offset=+50 key=1\n" + kDisc +
             "1 offset=10000\n" + kDisc + "2 offset=-10000 melody=off\n",
         disc + " key=0 tempo=100 offset=-150\n" + file + " key=+1 tempo=100 offset=+50\n" + kDisc +
             "1 key=0 tempo=100 offset=+10000\n" + kDisc +
             "2 key=0 tempo=100 melody=off offset=-10000\n",
         0},
        {"a zero offset alone is normal", disc + " offset=0\n" + file + " offset=-0 key=2\n",
         file + " key=+2 tempo=100\n", 0},
        {"offsets off the step, out of range, twice or not numbers",
         disc + " offset=-149\n" + disc + " offset=10050\n" + disc + " offset=-10050\n" + disc +
             " offset=50 offset=100\n" + disc + " offset=1e3\n" + disc + " offset=+-50\n" + disc +
             " offset=1000000\n",
         "", 7},
        {"binary bytes beside a good line",
         std::string("\x00\xff\x01 key=1\n", 10) + file + " key=5\n", file + " key=+5 tempo=100\n",
         1},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A count no row expects, so a parse that never writes it fails even in the rows with no
        // damage.
        std::size_t damaged = 99;
        const SongChoices choices = SongChoices::parse(c.text, &damaged);
        EXPECT_EQ(choices.format(), c.formatted);
        EXPECT_EQ(damaged, c.damaged);
        // What it writes reads back as itself.
        EXPECT_EQ(SongChoices::parse(c.formatted).format(), c.formatted);
    }
}

// Follows one collection through its changes. The return value matters as much as the content,
// since false tells the caller there is nothing to write.
TEST(SongChoices, SettingKeepsTheNewestAndANormalChoiceForgets) {
    SongChoices choices;
    EXPECT_TRUE(choices.set(kDisc, {.key = 2}));
    EXPECT_TRUE(choices.set(kFile, {.tempoPercent = 90}));
    // The song is already the newest and has these values, so neither content nor order changes.
    EXPECT_FALSE(choices.set(kFile, {.tempoPercent = 90})) << "nothing changed: nothing to write";
    // Here the order does change: the file song was set in between, so the disc song moves from
    // first to last.
    EXPECT_TRUE(choices.set(kDisc, {.key = 2})) << "the same values become the newest";
    EXPECT_EQ(choices.format(),
              std::string(kFile) + " key=0 tempo=90\n" + kDisc + " key=+2 tempo=100\n");
    EXPECT_EQ(choices.find(kDisc), (SongChoice{.key = 2}));
    // A well-formed identity that was never set, so the empty result is not due to its form.
    EXPECT_EQ(choices.find("disc-1-0000000000000000-1"), std::nullopt);

    EXPECT_TRUE(choices.set(kDisc, {}));
    EXPECT_EQ(choices.find(kDisc), std::nullopt);
    EXPECT_FALSE(choices.set(kDisc, {})) << "forgetting a song not kept changes nothing";
    // With a line break inside, the identity would split its own line when the file is read again.
    EXPECT_FALSE(choices.set("a song\nwith a line break", {.key = 1}));
    // Only the file song is left, which makes it the oldest entry for the limit test below.
    EXPECT_EQ(choices.size(), 1u);

    // Past the limit the song set longest ago goes.
    for (std::size_t i = 0; i < kMaxSongChoices; ++i) {
        // With the file song already there, the last round makes 20001 songs, one too many, so
        // exactly one has to go.
        choices.set("song-" + std::to_string(i), {.key = 1});
    }
    EXPECT_EQ(choices.size(), kMaxSongChoices);
    EXPECT_EQ(choices.find(kFile), std::nullopt);
    // The second oldest is still there: no more is forgotten than the limit asks for.
    EXPECT_TRUE(choices.find("song-0").has_value());
}

// An offset must not disturb the key, tempo or melody of the same song, and a line may exist for
// an offset alone.
TEST(SongChoices, AnOffsetIsSetBesideTheOtherChoices) {
    SongChoices choices;
    EXPECT_TRUE(choices.set(kDisc, {.key = 2, .melodyOff = true}));
    EXPECT_TRUE(choices.setOffset(kDisc, -150));
    EXPECT_EQ(choices.find(kDisc), (SongChoice{.key = 2, .melodyOff = true, .offsetMs = -150}));
    EXPECT_FALSE(choices.setOffset(kDisc, -150)) << "nothing changed: nothing to write";
    // -140 and 25 are off the 50 ms step; 10050 and -10050 are on it but past the range of 10000.
    for (const int invalid : {-140, 25, 10'050, -10'050}) {
        EXPECT_FALSE(choices.setOffset(kDisc, invalid)) << invalid;
        EXPECT_EQ(choices.find(kDisc)->offsetMs, -150) << invalid;
    }
    EXPECT_TRUE(choices.setOffset(kFile, 100)) << "a song with no line yet";
    EXPECT_EQ(choices.find(kFile), (SongChoice{.offsetMs = 100}));
    EXPECT_TRUE(choices.setOffset(kFile, 0)) << "back to no offset: the song is forgotten";
    EXPECT_EQ(choices.find(kFile), std::nullopt);
    // Unlike the file song, this one still has a key and a muted melody, so an offset of 0 leaves
    // its line in place.
    EXPECT_TRUE(choices.setOffset(kDisc, 0));
    EXPECT_EQ(choices.find(kDisc), (SongChoice{.key = 2, .melodyOff = true}));
    EXPECT_FALSE(choices.setOffset("not an identity", 50));
}

// Reading never fails, whatever stands in the file, while storing reports both a bad value and a
// file that cannot be written.
TEST(SongChoices, TheSoundOffsetFileReadsAValidOffsetOrNone) {
    TestFolder folder;
    const fs::path path = folder.path() / kSoundOffsetFileName;
    EXPECT_EQ(readSoundOffset(folder.path()), 0) << "no file yet";
    // Only the first line counts: "10000\nx" reads as 10000, and "\n-150" as 0 because its first
    // line is empty. Spaces around the number are accepted, other text after it is not.
    const struct {
        std::string text;
        int offset;
    } cases[] = {
        {"-150\n", -150}, {"+250", 250}, {" 50 \r\n", 50}, {"10000\nx", 10'000},
        {"", 0},          {"-149\n", 0}, {"10050", 0},     {"fifty", 0},
        {"1e3", 0},       {"\n-150", 0}, {"50 ms", 0},     {std::string(100, '5'), 0},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is read. Binary mode keeps the line ends as written in the table.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(readSoundOffset(folder.path()), c.offset) << c.text;
    }
    // 0 comes last on purpose: the size check after the loop looks at the file it leaves.
    for (const int offset : {-10'000, 300, -50, 0}) {
        rememberSoundOffset(folder.path(), offset);
        EXPECT_EQ(readSoundOffset(folder.path()), offset);
    }
    EXPECT_EQ(fs::file_size(path), 0u) << "0 is no offset: the file is emptied";
    EXPECT_THROW(rememberSoundOffset(folder.path(), 75), std::invalid_argument);
    EXPECT_EQ(readSoundOffset(folder.path()), 0);
    // The file has to go first, as a folder cannot be created under a name already taken.
    fs::remove(path);
    fs::create_directory(path);  // a folder where the file belongs
    EXPECT_EQ(readSoundOffset(folder.path()), 0);
    EXPECT_THROW(rememberSoundOffset(folder.path(), 50), FileError);
}

TEST(SongChoices, TheFileIsReplacedWholeAndADamagedOneStopsNothing) {
    TestFolder folder;
    const fs::path path = folder.path() / kSongChoicesFileName;
    // Writes raw text past saveSongChoices, which could not produce the damaged files needed here.
    const auto write = [&](const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };

    LoadedSongChoices missing = loadSongChoices(path);
    EXPECT_EQ(missing.choices.size(), 0u);
    EXPECT_EQ(missing.problem, "") << "no file yet is no problem";

    SongChoices choices;
    choices.set(kDisc, {.key = -3, .tempoPercent = 120});
    saveSongChoices(path, choices);
    const LoadedSongChoices back = loadSongChoices(path);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.choices.find(kDisc), (SongChoice{.key = -3, .tempoPercent = 120}));

    // "garbage" is a lone word without a field, so it counts as one damaged line; the good line
    // after it is still read.
    write("garbage\n" + std::string(kFile) + " key=1\n");
    const LoadedSongChoices damaged = loadSongChoices(path);
    EXPECT_EQ(damaged.problem, "1 damaged line left out");
    EXPECT_EQ(damaged.choices.size(), 1u);

    // One byte over the limit, and nothing but empty lines, which the parser accepts. A problem
    // reported here therefore comes from the size and not from the content.
    write(std::string(kMaxSongChoicesFileSize + 1, '\n'));
    const LoadedSongChoices oversized = loadSongChoices(path);
    EXPECT_NE(oversized.problem, "");
    EXPECT_EQ(oversized.choices.size(), 0u);

    fs::remove(path);
    fs::create_directory(path);  // a folder where the file belongs
    const LoadedSongChoices folderInstead = loadSongChoices(path);
    EXPECT_NE(folderInstead.problem, "");
    EXPECT_EQ(folderInstead.choices.size(), 0u);
}

// Identities end up in the user's file, so a change in how they are built would lose the choices
// already kept. The exact texts are therefore compared.
TEST(SongChoices, SongsAreNamedByDiscAndNumberOrByTheirBytes) {
    EXPECT_EQ(discSongIdentity(104857600, 0xa1b2c3d4e5f607, 42), kDisc);
    EXPECT_NE(discSongIdentity(104857600, 0xa1b2c3d4e5f607, 43), kDisc);
    // A negative number adds a second '-', which is among the allowed characters.
    EXPECT_TRUE(validSongIdentity(discSongIdentity(1, 2, -5)));

    // FNV-1a 64 of nothing and of "a" (the published test values).
    EXPECT_EQ(fileSongIdentity(ContentHash{}), "file-0-cbf29ce484222325");
    ContentHash a;
    a.add(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("a"), 1));
    EXPECT_EQ(fileSongIdentity(a), "file-1-af63dc4c8601ec8c");

    // A file is named by its bytes wherever it lies, and read in pieces as in one.
    TestFolder folder;
    std::string bytes(200000, '\0');
    // The pattern repeats every 251 bytes, which does not line up with blocks of a power of two,
    // so a block skipped or read twice would change the hash.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    std::ofstream(folder.path() / "one.mp3", std::ios::binary) << bytes;
    std::ofstream(folder.path() / "copy.MP3", std::ios::binary) << bytes;
    // One bit differs and the size stays the same, so only the hash can tell this file apart.
    bytes[123456] ^= 1;
    std::ofstream(folder.path() / "other.mp3", std::ios::binary) << bytes;
    const std::string one = fileSongIdentity(folder.path() / "one.mp3");
    EXPECT_TRUE(validSongIdentity(one));
    // Neither the name nor the case of the extension may enter the identity.
    EXPECT_EQ(fileSongIdentity(folder.path() / "copy.MP3"), one);
    EXPECT_NE(fileSongIdentity(folder.path() / "other.mp3"), one);
    EXPECT_THROW(fileSongIdentity(folder.path() / "missing.mp3"), FileError);
}

}  // namespace
}  // namespace melodrix::settings
