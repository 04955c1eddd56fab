/*
 * Checks the karaoke-file helpers through their results: tables of cases where plain values are
 * enough, real files in a TestFolder where the disk matters. The play-list tests go from checking
 * a name, through building a target and copying to it, to deciding what may be deleted. The copy
 * is also run under kills and a file size limit. Each test builds its own data, so they can run in
 * any order.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/file_error.h"
#include "player/files/file_copy.h"
#include "player/files/file_pattern.h"
#include "player/files/file_search.h"
#include "player/files/file_sequence.h"
#include "player/files/lrc_words.h"
#include "player/files/open_target.h"
#include "player/files/play_list_folders.h"
#include "player/files/working_copy.h"
#include "tests/support/test_folder.h"
#include "tests/support/write_fault.h"

namespace melodrix::files {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, so a test can name a deep path straight away. Writing to an
// existing path replaces its content, and the temporary stream closes the file before the function
// returns.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// shows that the file exists.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Some names break two rules, and the table fixes which one is reported: "../outside" is a
// Separator case although it also holds "..", and ".." alone is OnlyDotsOrSpaces, not Traversal.
// The empty name is accepted because it stands for the default list.
TEST(PlayListName, RefusesNamesThatLeaveTheRoot) {
    const struct {
        const char* name;
        NameProblem expected;
    } cases[] = {
        {"", NameProblem::None},
        {"Party", NameProblem::None},
        {"Песни 2024", NameProblem::None},
        {".hidden list", NameProblem::None},
        {"a/b", NameProblem::Separator},
        {"../outside", NameProblem::Separator},
        {"a\\b", NameProblem::Separator},
        {"..", NameProblem::OnlyDotsOrSpaces},
        {".", NameProblem::OnlyDotsOrSpaces},
        {" . . ", NameProblem::OnlyDotsOrSpaces},
        {"   ", NameProblem::OnlyDotsOrSpaces},
        {"x..y", NameProblem::Traversal},
        {"tab\there", NameProblem::ControlCharacter},
        {"new\nline", NameProblem::ControlCharacter},
        {"del\x7f", NameProblem::ControlCharacter},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkPlayListName(c.name), c.expected) << '"' << c.name << '"';
    }
}

TEST(PlayListFolders, TargetFollowsChoiceThenTypedNameThenDefault) {
    const fs::path root = "/data/PlayLists";
    EXPECT_EQ(playListTarget(root, "", "", "a.kar").file, root / "No Set Play List" / "a.kar");
    // The spaces around a typed name are dropped, so the folder is "Party".
    EXPECT_EQ(playListTarget(root, "", "  Party  ", "a.kar").file, root / "Party" / "a.kar");
    EXPECT_EQ(playListTarget(root, "Chosen", "Typed", "a.kar").file, root / "Chosen" / "a.kar");
    // A refused name must give an empty path along with the problem, so that no path outside the
    // root is ever handed back.
    const PlayListTarget refused = playListTarget(root, "", "../../etc", "a.kar");
    EXPECT_EQ(refused.problem, NameProblem::Separator);
    EXPECT_TRUE(refused.file.empty());
    // A chosen name goes through the same check as a typed one.
    EXPECT_EQ(playListTarget(root, "..", "", "a.kar").problem, NameProblem::OnlyDotsOrSpaces);
}

TEST(PlayListFolders, CopyMakesTheFolderAndReplaces) {
    TestFolder home;
    const fs::path root = home.path() / "PlayLists";
    writeFile(home.path() / "songs" / "a.kar", "new");
    const PlayListTarget target = playListTarget(root, "", "", "a.kar");
    // Neither the root nor the list folder exists yet, so the copy has to make both.
    copyIntoPlayList(home.path() / "songs" / "a.kar", target);
    EXPECT_EQ(readFile(target.file), "new");
    // Different content goes in first; without it the second copy could do nothing and the check
    // would still pass.
    writeFile(target.file, "old");
    copyIntoPlayList(home.path() / "songs" / "a.kar", target);
    EXPECT_EQ(readFile(target.file), "new");
    EXPECT_THROW(copyIntoPlayList(home.path() / "songs" / "missing.kar", target), FileError);
    // Exactly one folder may exist: the failed copy must not have added another.
    EXPECT_EQ(subfolderNames(root), std::vector<std::string>{"No Set Play List"});
}

TEST(PlayListFolders, DeletionOnlyStrictlyInsideTheRootByCanonicalPath) {
    TestFolder home;
    const fs::path root = home.path() / "PlayLists";
    writeFile(root / "Party" / "a.kar", "x");
    writeFile(root / "loose.kar", "x");
    writeFile(home.path() / "PlayListsOther" / "b.kar", "x");
    writeFile(home.path() / "elsewhere" / "PlayLists" / "c.kar", "x");
    // The link sits inside a list but leads out of the root, to a folder that has a "PlayLists" of
    // its own.
    fs::create_directory_symlink(home.path() / "elsewhere", root / "Party" / "link");

    EXPECT_TRUE(liesInPlayList(root, root / "Party" / "a.kar"));
    // The root given here climbs back out of "Party", so it has to be resolved before the
    // comparison as well.
    EXPECT_TRUE(liesInPlayList(root / "Party" / "..", root / "Party" / "a.kar"));
    EXPECT_FALSE(liesInPlayList(root, root / "loose.kar"));  // the root itself is no list
    // "PlayListsOther" starts with the same letters as the root, so comparing the paths as plain
    // text would wrongly accept it.
    EXPECT_FALSE(liesInPlayList(root, home.path() / "PlayListsOther" / "b.kar"));
    // The text begins with the root, but the two ".." climb from "Party" to the home folder and
    // the file lies beside the root.
    EXPECT_FALSE(liesInPlayList(root, root / "Party" / ".." / ".." / "PlayListsOther" / "b.kar"));
    // The folder's text holds the root's text, but it lies elsewhere.
    EXPECT_FALSE(liesInPlayList(root, root / "Party" / "link" / "PlayLists" / "c.kar"));
    EXPECT_FALSE(liesInPlayList(root, home.path() / "elsewhere" / "PlayLists" / "c.kar"));
}

TEST(PlayListFolders, OnlyAnEmptyListFolderInsideTheRootIsRemoved) {
    TestFolder home;
    const fs::path root = home.path() / "PlayLists";
    fs::create_directories(root / "Empty");
    writeFile(root / "Kept" / "notes.txt", "x");
    fs::create_directories(home.path() / "Outside");
    EXPECT_FALSE(removeEmptyPlayList(root, root / "Kept"));
    // This folder is empty, so only its place outside the root can be the reason for the refusal.
    EXPECT_FALSE(removeEmptyPlayList(root, home.path() / "Outside"));
    EXPECT_FALSE(removeEmptyPlayList(root, root));
    EXPECT_TRUE(removeEmptyPlayList(root, root / "Empty"));
    // The results alone are not enough: the accepted folder must be gone and the refused ones
    // still there.
    EXPECT_FALSE(fs::exists(root / "Empty"));
    EXPECT_TRUE(fs::exists(root / "Kept" / "notes.txt"));
    EXPECT_TRUE(fs::exists(home.path() / "Outside"));
}

// The copy is named "midiFile" plus the last four characters in capitals, so ".Wav" gives
// "midiFile.WAV". A ".kar" file becomes ".MID" like a ".mid" one, and a source shorter than four
// characters is used whole: "ab" gives "midiFileAB".
TEST(WorkingCopy, NameFromTheLastFourCharacters) {
    const struct {
        const char* source;
        const char* copy;
        bool timeline;
    } cases[] = {
        {"/m/song.kar", "/u/midiFile.MID", true},  {"/m/song.KaR", "/u/midiFile.MID", true},
        {"/m/song.mid", "/u/midiFile.MID", true},  {"/m/song.Wav", "/u/midiFile.WAV", false},
        {"/m/song.mp3", "/u/midiFile.MP3", false}, {"ab", "/u/midiFileAB", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(workingCopyPath("/u/", c.source), c.copy) << c.source;
        // The question is put to the copy's path, not the source's, so a ".kar" song counts
        // through its ".MID" copy.
        EXPECT_EQ(hasLyricTimeline(workingCopyPath("/u/", c.source)), c.timeline) << c.source;
    }
}

TEST(WorkingCopy, TheCopyItselfIsRecognised) {
    TestFolder home;
    const std::string user = home.path().string() + "/";
    writeFile(home.path() / "midiFile.MID", "song");
    fs::create_symlink(home.path() / "midiFile.MID", home.path() / "alias.mid");
    const std::string copy = workingCopyPath(user, user + "midiFile.MID");
    EXPECT_TRUE(isWorkingCopy(copy, user + "midiFile.MID"));
    // Where the file system tells letter case apart, no file has this spelling, so the match must
    // come from the names with case ignored.
    EXPECT_TRUE(isWorkingCopy(copy, user + "MIDIFILE.mid"));
    // The name differs here, so the match must come from the link leading to the same file.
    EXPECT_TRUE(isWorkingCopy(copy, user + "alias.mid"));
    EXPECT_FALSE(isWorkingCopy(copy, user + "other.mid"));
}

TEST(WorkingCopy, FailedCopyLeavesNothing) {
    TestFolder home;
    EXPECT_THROW(copyFileReplacing(home.path() / "none.kar", home.path() / "midiFile.MID"),
                 FileError);
    EXPECT_FALSE(fs::exists(home.path() / "midiFile.MID"));
    writeFile(home.path() / "a.kar", "a");
    // Unlike copyIntoPlayList, copyFileReplacing does not make a missing target folder; it fails.
    EXPECT_THROW(copyFileReplacing(home.path() / "a.kar", home.path() / "no" / "midiFile.MID"),
                 FileError);
}

// The copy into a play-list folder replaces the old file in one step: a kill at any moment or a
// full disk leaves the old copy or the new one whole, and a failed copy says why.
TEST(PlayListFolders, CopyKilledOrOutOfDiskLeavesAWholeFile) {
    TestFolder home;
    // The two songs differ in length and in every byte, so a cut or mixed file equals neither.
    const std::string a(300000, 'a');
    const std::string b(200000, 'b');
    writeFile(home.path() / "songs" / "a.kar", a);
    writeFile(home.path() / "songs" / "b.kar", b);
    const PlayListTarget target =
        playListTarget(home.path() / "PlayLists", "", "Party", "song.kar");
    faults::killWhileWriting(
        10, std::chrono::milliseconds(30),
        [&](long i) {
            // Odd and even i take different songs, so consecutive writes change the file's
            // content.
            copyIntoPlayList(home.path() / "songs" / (i % 2 ? "a.kar" : "b.kar"), target);
        },
        [&](int) {
            const auto copy = readFile(target.file);
            EXPECT_TRUE(copy == a || copy == b) << copy.size();
        });

    // The kills may leave either song, so a known one is put in place before the failing write.
    copyIntoPlayList(home.path() / "songs" / "b.kar", target);
    // The limit of 1000 is far below the 300000 bytes of a.kar, so this copy cannot succeed and
    // b.kar's content must remain.
    const auto result = faults::writeWithFileSizeLimit(
        1000, [&] { copyIntoPlayList(home.path() / "songs" / "a.kar", target); });
    EXPECT_TRUE(result.threwFileError) << result.reason;
    EXPECT_NE(result.reason.find("File too large"), std::string::npos) << result.reason;
    EXPECT_EQ(readFile(target.file), b);
}

TEST(FilePattern, MatchesWithoutLetterCase) {
    // The constant itself is used, so the table pins down which types it covers. The whole name
    // has to fit: "song.karx" and "song.kar.bak" fail, while ".kar" passes because "*" may stand
    // for nothing.
    const char* pattern = kKaraokeFilePattern;
    const struct {
        const char* name;
        bool match;
    } cases[] = {
        {"song.kar", true}, {"SONG.KAR", true},      {"a.Mid", true},      {"x.mp3", true},
        {"x.wav", true},    {".kar", true},          {"song.karx", false}, {"song.txt", false},
        {"kar", false},     {"song.kar.bak", false}, {"pair.ZIP", true},   {"a.ogg", true},
        {"a.Opus", true},   {"a.flac", true},        {"a.m4a", true},      {"a.cdg", false},
        {"a.lrc", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchesFilePattern(c.name, pattern), c.match) << c.name;
    }
    EXPECT_TRUE(matchesFilePattern("rmidi.img", "rmidi.img"));
    EXPECT_TRUE(matchesFilePattern("a1b.txt", "a?b.*"));
    // The first "ab" is followed by "c", so the star has to take more and try again.
    EXPECT_TRUE(matchesFilePattern("abcabd", "*abd"));
    EXPECT_FALSE(matchesFilePattern("anything", ""));
}

TEST(FilePattern, NamesThatAreNotUtf8AreShownAsCp1251) {
    EXPECT_EQ(shownFileName("song.kar"), "song.kar");
    EXPECT_EQ(shownFileName("Песня.kar"), "Песня.kar");                 // valid UTF-8 stays
    // These bytes are not valid UTF-8, since 0xCF needs a continuation byte after it and 0xE5 is
    // none.
    EXPECT_EQ(shownFileName("\xCF\xE5\xF1\xED\xFF.kar"), "Песня.kar");  // cp1251
    EXPECT_EQ(shownFileName("\xD0\xB8.kar"), "и.kar");  // cp1251 "Рё" is valid UTF-8: kept
}

// The name alone does not decide: a folder called "folder.kar" is a Folder, and a hidden file is
// OtherType although its ending fits. Links are followed, so one to a song counts as a song and
// one to nothing as Missing.
TEST(OpenTarget, OnlyFilesTheBrowserListsArePlayedFromOutside) {
    TestFolder home;
    writeFile(home.path() / "Song.KAR", "k");
    writeFile(home.path() / "tune.mp3", "m");
    writeFile(home.path() / "notes.txt", "t");
    writeFile(home.path() / ".hidden.kar", "h");
    fs::create_directory(home.path() / "folder.kar");
    fs::create_symlink(home.path() / "Song.KAR", home.path() / "link.kar");
    fs::create_symlink(home.path() / "gone.kar", home.path() / "dangling.kar");
    const struct {
        const char* name;
        OpenTarget expected;
    } cases[] = {
        {"Song.KAR", OpenTarget::KaraokeFile},  {"tune.mp3", OpenTarget::KaraokeFile},
        {"link.kar", OpenTarget::KaraokeFile},  {"notes.txt", OpenTarget::OtherType},
        {".hidden.kar", OpenTarget::OtherType}, {"folder.kar", OpenTarget::Folder},
        {"missing.kar", OpenTarget::Missing},   {"dangling.kar", OpenTarget::Missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyOpenTarget(home.path() / c.name), c.expected) << c.name;
    }
    EXPECT_EQ(classifyOpenTarget(home.path()), OpenTarget::Folder);
    // It exists but is neither a regular file nor a folder.
    EXPECT_EQ(classifyOpenTarget("/dev/null"), OpenTarget::OtherType);
}

TEST(FileSearch, WalksAfterTheSelectionThenWrapsToItLast) {
    std::vector<int> order;
    // Never matches, so the walk visits the whole list and the order can be compared.
    const auto record = [&](int i) {
        order.push_back(i);
        return false;
    };
    EXPECT_EQ(searchFileList(4, 1, record, [] { return false; }).outcome, SearchOutcome::NotFound);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 0, 1}));

    // From entry 2 of 4 the walk tests 3, then wraps and finds 0.
    const SearchResult wrapped = searchFileList(
        4, 2, [](int i) { return i == 0; }, [] { return false; });
    EXPECT_EQ(wrapped.outcome, SearchOutcome::Found);
    EXPECT_EQ(wrapped.index, 0);
    // The selected entry itself matches only when nothing else does.
    EXPECT_EQ(searchFileList(
                  3, 1, [](int i) { return i == 1; }, [] { return false; })
                  .index,
              1);
}

TEST(FileSearch, PollsEveryFifthEntryAndStopsWhereAborted) {
    int polls = 0;
    // With entry 0 selected the walk starts at 1. The first poll comes after entry 5 and lets it
    // go on, the second after entry 10 and stops it, so 11 and 0 stay untested.
    const SearchResult result = searchFileList(
        12, 0, [](int) { return false; }, [&] { return ++polls == 2; });
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(result.outcome, SearchOutcome::Aborted);
    EXPECT_EQ(result.index, 10);  // entries 1..10 tested
}

TEST(FileSequence, NextFileWrapsOnlyWithEndlessPlay) {
    // Auto play off ends the sequence even with endless play on, and a list of one file repeats
    // itself only with endless play.
    const struct {
        int selected, count;
        bool autoPlay, endless;
        std::optional<int> next;
    } cases[] = {
        {0, 3, false, true, std::nullopt},
        {0, 3, true, false, 1},
        {2, 3, true, false, std::nullopt},
        {2, 3, true, true, 0},
        {0, 1, true, true, 0},
        {0, 1, true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextFileIndex(c.selected, c.count, c.autoPlay, c.endless), c.next)
            << c.selected << " of " << c.count;
    }
}

TEST(LrcWords, AnAudioFileWithAnLrcBesideItGivesItsWords) {
    TestFolder folder;
    const fs::path f = folder.path();
    // Holds a title tag, word stamps inside a line, an empty timed line in the middle and two at
    // the end. The expected words lose the tag and the stamps, keep the middle gap as a blank line
    // and drop the empty end.
    const std::string words =
        "[ti:Title]\n[00:01.00]<00:01.00>Hello <00:01.50>world\n[00:03.00]\n[00:04.00]Second "
        "line\n[00:05]\n[00:06]\n";
    writeFile(f / "Song.mp3", "audio");
    // The companion's name differs from the song's in letter case and must still be found.
    writeFile(f / "song.LRC", words);
    writeFile(f / "Pic.mp3", "audio");
    writeFile(f / "pic.lrc", words);
    writeFile(f / "PIC.cdg", "graphics");
    writeFile(f / "Lone.wav", "audio");
    // Has words beside it too, but is not an audio file, so they must not be used.
    writeFile(f / "tune.kar", "MThd");
    writeFile(f / "tune.lrc", words);
    writeFile(f / "Cyr.ogg", "audio");
    // The words are cp1251 bytes and are expected back as UTF-8.
    writeFile(f / "Cyr.lrc", "[0:01]\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0");
    const struct {
        const char* file;
        std::optional<std::string> words;
    } cases[] = {
        {"Song.mp3", "Hello world\r\n\r\nSecond line"},
        {"Pic.mp3", std::nullopt},  // with a .cdg it is an MP3+G song
        {"Lone.wav", std::nullopt},
        {"tune.kar", std::nullopt},
        {"song.LRC", std::nullopt},
        {"Cyr.ogg", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80"},
        {"Missing.mp3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(lrcSongWords(f / c.file), c.words) << c.file;

    // A companion added later is found: the folder's names are listed again once it changed.
    writeFile(f / "Late.mp3", "audio");
    // Asked before the words exist, so that the folder has been listed once without them.
    EXPECT_EQ(lrcSongWords(f / "Late.mp3"), std::nullopt);
    writeFile(f / "late.lrc", "[0:01]Late words");
    // Moves the folder's time on by a second, because a file added within the same clock step
    // might leave the time unchanged and the old listing in use.
    fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(1));
    EXPECT_EQ(lrcSongWords(f / "Late.mp3"), "Late words");
}

}  // namespace
}  // namespace melodrix::files
