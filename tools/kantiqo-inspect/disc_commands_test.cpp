// Runs kantiqo-inspect's disc commands on a small built disc: the work files it writes are the
// extraction's, byte for byte, and the JSON carries the tables, the panel text and the index.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "player/disc/disc_image.h"
#include "player/disc/song_extraction.h"
#include "player/disc/song_index.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"
#include "tools/kantiqo-disc/disc_builder.h"

namespace melodrix::inspect {
namespace {
namespace fs = std::filesystem;
using discbuilder::DiscSong;

struct Run {
    int status = 0;
    std::string out;
};

// Runs the real program in a process of its own, through the shell. The arguments are not quoted,
// so paths must hold no blanks. Error output is dropped; only standard output and the exit status
// come back.
Run inspect(const std::string& args) {
    Run run;
    FILE* pipe = popen((std::string(INSPECT_PROGRAM) + " " + args + " 2>/dev/null").c_str(), "r");
    char buffer[4096];
    while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    // pclose waits for the program to end, and its result has to be unpacked to get the exit
    // status. The output is read to its end first, so a program with much to print is not left
    // blocked on a full pipe.
    run.status = WEXITSTATUS(pclose(pipe));
    return run;
}

TEST(DiscCommands, WorkFilesTablesPanelAndIndex) {
    TestFolder dir;
    const auto table = settings::TranslationTable::identity();
    std::vector<DiscSong> songs(2);
    discbuilder::MidiTrack track;
    track.noteOn(0, 0, 60, 90);
    track.noteOff(480, 0, 60);
    for (auto& s : songs) s.midi = discbuilder::writeMidiFile(0, 480, {track});
    songs[0].info.title = "First";
    // Three letters and one make the four times below; the space has none. The last letter comes
    // 58 sixteenths after the third, a long wait within the song.
    songs[0].rows = {"ab c", "\xF0"};  // "р" in cp1251 is the escape byte
    songs[0].letterTimes = {0, 1, 2, 60};
    songs[1].info.title = "Silent";  // no letters: no code part, no timeline
    songs[1].rows = {"x"};
    const auto built = discbuilder::buildDisc(songs, "/disc/", table);
    const auto image = dir.path() / "rmidi.img";
    const auto index = dir.path() / "NewList.lst";
    const auto set = dir.path() / "set.set";
    // The program under test sees only files, so the built disc and the table are written out
    // first.
    settings::writeFileAtomically(image, built.image);
    settings::writeFileAtomically(index, built.index);
    settings::writeFileAtomically(set, table.disc);
    const auto common =
        "--image " + image.string() + " --index " + index.string() + " --set " + set.string();

    const auto first =
        inspect("disc-song " + common + " --row 1 --out " + (dir.path() / "a").string());
    // ASSERT, because the later comparison reads the files this run leaves behind.
    ASSERT_EQ(first.status, 0);
    EXPECT_NE(first.out.find("\"code_used\":true"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("{\"count\":3,\"text\":\"ab c\"}"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("\"kind\":-6"), std::string::npos) << first.out;  // countdown
    // The files are the extraction's own.
    const auto own =
        disc::extractSong(disc::DiscImage(image), *disc::SongIndexFile(index).song(1), dir.path());
    for (const auto* name : {"midiFile.mid", "codeFile.cod", "lyricFile.lyr"})
        EXPECT_EQ(settings::readWholeFile(dir.path() / "a" / name),
                  settings::readWholeFile(dir.path() / name))
            << name;
    EXPECT_TRUE(own.hasCode);

    // Uses the folder of the first song again on purpose, so that a code file left over from it
    // would show.
    const auto silent =
        inspect("disc-song " + common + " --row 2 --out " + (dir.path() / "a").string());
    ASSERT_EQ(silent.status, 0);
    EXPECT_NE(silent.out.find("\"events\":[]"), std::string::npos) << silent.out;
    EXPECT_NE(silent.out.find("\"markers\":null"), std::string::npos) << silent.out;
    EXPECT_FALSE(fs::exists(dir.path() / "a" / "codeFile.cod"));  // the first song's is gone

    // Each row ends in CR LF, the last one included, and F0 arrives as the UTF-8 pair D1 80.
    EXPECT_EQ(inspect("panel " + common + " --row 1").out,
              "{\"text\":\"ab c\\u000d\\u000a\xD1\x80\\u000d\\u000a\"}\n");
    // The disc has two songs, so row 3 parses as a number but finds no song.
    EXPECT_EQ(inspect("panel " + common + " --row 3").status, 1);  // no such row

    const auto listed = inspect("index " + index.string());
    // rfind with position 0 matches only at the very start, which makes this a test of the prefix.
    EXPECT_EQ(listed.out.rfind("{\"count\":3,\"folder\":\"/disc/\",\"songs\":[{", 0), 0u)
        << listed.out;
    EXPECT_NE(listed.out.find("\"title\":\"Silent\""), std::string::npos);
}

}  // namespace
}  // namespace melodrix::inspect
