#include "platform/media/inspect_play.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/media_test_app.h"
#include "platform/media/midi_song_builder.h"
#include "tests/support/test_folder.h"

namespace melodrix::media {
namespace {

TEST(InspectPlayTest, PrintsPositionsAtTheSongsTempoThenDone)
{
    mediaTestApp();
    TestFolder folder;
    // One second at 120 bpm: 8 sixteenths.
    const auto bytes = MidiSongBuilder(96).tempo(0, 120).note(0, 180, 60).endAt(192).bytes();
    const auto path = (folder.path() / "song.mid").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    testing::internal::CaptureStdout();
    std::string arg = path;
    char* argv[] = {arg.data()};
    const int status = runInspectPlay(1, argv);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);

    // Lines "time position mode" while playing; each position at most the tempo's.
    std::istringstream lines(out);
    std::string line;
    int rows = 0;
    int last = -1;
    while (std::getline(lines, line)) {
        double seconds = 0;
        int position = 0;
        char mode[16] = {};
        if (std::sscanf(line.c_str(), "%lf %d %15s", &seconds, &position, mode) != 3)
            continue;
        ++rows;
        EXPECT_GE(position, last) << line;
        EXPECT_LE(position, static_cast<int>(seconds * 8)) << line;
        last = position;
    }
    EXPECT_GE(rows, 5) << out;
    EXPECT_EQ(last, 8);
    EXPECT_NE(out.find("\nDone 1\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace melodrix::media
