/*
 * Checks which companions and zip members a song is matched with, what loadSong reads from disk,
 * and the digests of sha256Hex. The pairing rules run on tables of names without touching files.
 * The loading test works in a fresh temporary folder and needs MELODRIX_SOURCE_DIR in the
 * environment to find its zip fixture.
 */
#include "player/songs/song_pairing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "platform/base/file_error.h"

namespace melodrix::songs {
namespace {

TEST(SongPairing, FilesBesideTheSong) {
    struct Case {
        const char* song;
        std::vector<std::string> folder;
        // Empty when the name is expected to be refused.
        std::optional<SongKind> kind;
        const char* graphics;
        const char* lyrics;
    };
    // Beyond plain matches, the rows pin the precedence of .cdg over .lrc, the use of the last dot
    // alone ("a.b" is not "a"), and that Ё and Е stay different letters.
    const Case cases[] = {
        {"Song.mp3", {"Song.mp3"}, SongKind::kAudio, "", ""},
        {"Song.mp3", {"Song.mp3", "Song.cdg"}, SongKind::kMp3g, "Song.cdg", ""},
        {"Song.MP3", {"song.CDG", "Song.MP3"}, SongKind::kMp3g, "song.CDG", ""},
        {"Song.ogg", {"Song.lrc"}, SongKind::kLrc, "", "Song.lrc"},
        {"Song.flac", {"Song.LRC", "Song.Cdg"}, SongKind::kMp3g, "Song.Cdg", ""},
        {"Song.opus", {"Other.cdg", "Song.cdg.bak", "Songs.lrc"}, SongKind::kAudio, "", ""},
        {"a.b.m4a", {"a.b.cdg", "a.cdg"}, SongKind::kMp3g, "a.b.cdg", ""},
        {"Song.WAV", {"SONG.cdg", "song.cdg"}, SongKind::kMp3g, "SONG.cdg", ""},  // first sorted
        {"Над рекой.mp3", {"НАД РЕКОЙ.CDG"}, SongKind::kMp3g, "НАД РЕКОЙ.CDG", ""},
        {"Ёлка.ogg", {"ёлка.lrc", "Елка.cdg"}, SongKind::kLrc, "", "ёлка.lrc"},
        {"Song.kar", {"Song.cdg"}, SongKind::kMidi, "", ""},
        {"Song.MID", {}, SongKind::kMidi, "", ""},
        {"Song.cdg", {"Song.mp3"}, std::nullopt, "", ""},
        {"Song.txt", {}, std::nullopt, "", ""},
        {"mp3", {}, std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        const auto pairing = pairBeside(c.song, c.folder);
        // Stops the test on a mismatch, so the dereferences below have a value on both sides.
        ASSERT_EQ(pairing.has_value(), c.kind.has_value()) << c.song;
        if (!pairing) continue;
        EXPECT_EQ(pairing->kind, *c.kind) << c.song;
        EXPECT_EQ(pairing->graphics, c.graphics) << c.song;
        EXPECT_EQ(pairing->lyrics, c.lyrics) << c.song;
    }
}

TEST(SongPairing, MembersOfAZip) {
    struct Case {
        std::vector<std::string> names;
        std::optional<std::pair<std::size_t, std::size_t>> pair;  // graphics, audio
    };
    // The second row shows that a shared base name beats archive order: A.mp3 comes earlier, yet
    // B.cdg takes z/b.Mp3.
    const Case cases[] = {
        {{"a.mp3", "a.cdg"}, std::pair{1u, 0u}},
        {{"x/B.cdg", "A.mp3", "y/a.CDG", "z/b.Mp3"}, std::pair{0u, 3u}},       // same base name
        {{"one.cdg", "two.cdg", "three.ogg", "four.mp3"}, std::pair{0u, 2u}},  // first of each
        {{"B.cdg", "a.cdg", "A.ogg"}, std::pair{1u, 2u}},
        {{"a.cdg", "a.txt"}, std::nullopt},
        {{"a.mp3", "a.lrc"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto pair = pairZipMembers(c.names);
        ASSERT_EQ(pair.has_value(), c.pair.has_value()) << c.names.size();
        if (pair) {
            EXPECT_EQ(pair->graphics, c.pair->first);
            EXPECT_EQ(pair->audio, c.pair->second);
        }
    }
}

TEST(SongPairing, LoadsTheBytesOfAZippedSongAndRefusesOneWithoutThePair) {
    std::string folderName =
        (std::filesystem::temp_directory_path() / "songs_test_XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the path is built from the string afterwards.
    ASSERT_NE(mkdtemp(folderName.data()), nullptr);
    const std::filesystem::path folder = folderName;
    const auto fixture = std::filesystem::path(std::getenv("MELODRIX_SOURCE_DIR")) /
                         "player/songs/testdata/deflate64.zip";
    // The capital extension also checks that the zip route ignores letter case.
    std::filesystem::copy_file(fixture, folder / "Song.ZIP");
    const auto song = loadSong(folder / "Song.ZIP");
    EXPECT_EQ(song.kind, SongKind::kMp3g);
    EXPECT_EQ(song.graphicsName, "Songs/Track 01.cdg");
    EXPECT_EQ(song.audioName, "Songs/Track 01.MP3");
    // 190,000 bytes are three blocks of 40,000 and a run of 70,000, the content that
    // zip_archive_test.cpp rebuilds byte by byte.
    EXPECT_EQ(song.graphics.size(), 190'000u);
    EXPECT_EQ(song.audio.size(), 190'000u);

    // The unnamed stream closes at the end of its statement, so the bytes are on disk before
    // loadSong looks.
    std::ofstream(folder / "Lone.mp3") << "audio";
    std::ofstream(folder / "lone.LRC") << "[0:01]x";
    const auto lrc = loadSong(folder / "Lone.mp3");
    EXPECT_EQ(lrc.kind, SongKind::kLrc);
    EXPECT_EQ(std::string(lrc.lyrics.begin(), lrc.lyrics.end()), "[0:01]x");

    // Four signature bytes and 18 zeros make a complete 22-byte end record with no members. The
    // archive therefore opens, and the refusal must come from the pairing.
    std::ofstream(folder / "empty.zip") << "PK\x05\x06" << std::string(18, '\0');
    try {
        loadSong(folder / "empty.zip");
        ADD_FAILURE() << "no refusal";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), folder / "empty.zip");
        EXPECT_EQ(e.reason(), "no .cdg and audio file pair in the archive");
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace melodrix::songs

#include "player/songs/sha256.h"

namespace melodrix::songs {
namespace {

// SHA-256 pads with one byte and an 8-byte length to blocks of 64. So 55 bytes still fit one block
// (55 + 1 + 8 = 64) and 56 need a second; 119 and 120 repeat that step one block later.
TEST(Sha256, KnownDigestsAcrossTheBlockBoundaries) {
    auto run = [](std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        // At the lengths used here a byte equals its own index, so no two are alike and a
        // misplaced byte changes the digest.
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
        return sha256Hex(bytes);
    };
    // Digests from Python's hashlib.
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {55, "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59"},
        {56, "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562"},
        {63, "29af2686fd53374a36b0846694cc342177e428d1647515f078784d69cdb9e488"},
        {64, "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108"},
        {65, "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781"},
        {119, "da18797ed7c3a777f0847f429724a2d8cd5138e6ed2895c3fa1a6d39d18f7ec6"},
        {120, "f52b23db1fbb6ded89ef42a23ce0c8922c45f25c50b568a93bf1c075420bbb7c"},
    };
    for (const auto& [n, digest] : cases) EXPECT_EQ(run(n), digest) << n;
}

}  // namespace
}  // namespace melodrix::songs
