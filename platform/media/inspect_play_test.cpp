/*
 * Runs the play command inside the test process on small songs written to a test folder, then
 * checks its status, its printed text and the WAV file it renders. The play helper prepares the
 * file and arguments, captures both output streams and parses the position lines into a Run. The
 * tests hold each printed position against the wall time on the same line, so the expected numbers
 * follow from the song's tempo.
 */
#include "platform/media/inspect_play.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/media_test_app.h"
#include "tests/support/midi_song_builder.h"
#include "tests/support/test_folder.h"

namespace melodrix::media {
namespace {

struct Line {
    double seconds = 0;
    int position = 0;
};

struct Run {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<Line> lines;  // the "time position mode" lines
};

// Writes `song` as FILE and runs "play FILE ARGS..." capturing what it prints.
Run play(const TestFolder& folder, const std::vector<std::uint8_t>& song,
         std::vector<std::string> args) {
    mediaTestApp();
    const auto path = (folder.path() / "song.mid").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()),
               static_cast<std::streamsize>(song.size()));
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    // The pointers are taken after the insert above, which moves the strings and would leave
    // earlier pointers dangling.
    for (auto& arg : args) argv.push_back(arg.data());
    Run run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.status = runInspectPlay(static_cast<int>(argv.size()), argv.data());
    run.err = testing::internal::GetCapturedStderr();
    run.out = testing::internal::GetCapturedStdout();
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        Line parsed;
        char mode[16] = {};
        // A Done line fails at the first conversion and is skipped; the width 15 leaves room in
        // mode for the terminating zero.
        if (std::sscanf(line.c_str(), "%lf %d %15s", &parsed.seconds, &parsed.position, mode) == 3)
            run.lines.push_back(parsed);
    }
    return run;
}

TEST(InspectPlayTest, PrintsPositionsAtTheSongsTempoThenDone) {
    TestFolder folder;
    // One second at 120 bpm: 8 sixteenths.
    const auto run =
        play(folder, MidiSongBuilder(96).tempo(0, 120).note(0, 180, 60).endAt(192).bytes(), {});
    EXPECT_EQ(run.status, 0);
    int last = -1;
    for (const auto& line : run.lines) {
        EXPECT_GE(line.position, last) << line.seconds;
        // At 120 bpm a second holds 8 sixteenths, so a line printed at 0.49 s may show at most 3.
        EXPECT_LE(line.position, static_cast<int>(line.seconds * 8)) << "never ahead of the tempo";
        last = line.position;
    }
    EXPECT_GE(run.lines.size(), 5u) << run.out;
    EXPECT_EQ(last, 8);
    // The leading newline demands that Done starts a line and that something was printed before
    // it.
    EXPECT_NE(run.out.find("\nDone 1\n"), std::string::npos) << run.out;
}

// A file that cannot be played ends with Done 8, and the device's reason is told on stderr.
TEST(InspectPlayTest, AFailureSaysWhy) {
    TestFolder folder;
    const std::string text = "not a song";
    const auto run = play(folder, std::vector<std::uint8_t>(text.begin(), text.end()), {});
    EXPECT_NE(run.out.find("\nDone 8\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("not played: "), std::string::npos) << run.err;
}

TEST(InspectPlayTest, TempoEveryAndWavOptions) {
    TestFolder folder;
    const auto wav = (folder.path() / "out.wav").string();
    // Two seconds at 120 bpm: 16 sixteenths; at 200 % they take one second.
    const auto song = MidiSongBuilder(96).tempo(0, 120).note(0, 370, 60).endAt(384).bytes();
    const auto run =
        play(folder, song, {"--tempo", "200", "--every", "20", "--key", "-2", "--wav", wav});
    EXPECT_EQ(run.status, 0);
    double endSeconds = -1;
    for (const auto& line : run.lines) {
        EXPECT_LE(line.position, static_cast<int>(line.seconds * 16) + 1) << "twice the pace";
        // Keeps the first time the end was seen; if it never is, -1 fails the lower bound below.
        if (line.position == 16 && endSeconds < 0) endSeconds = line.seconds;
    }
    EXPECT_GE(run.lines.size(), 25u) << "a line every 20 ms for a second\n" << run.out;
    EXPECT_GT(endSeconds, 0.9) << run.out;
    EXPECT_LT(endSeconds, 1.8) << "the two seconds of song took about one\n" << run.out;

    // The WAV holds what was rendered: 16-bit stereo at 44.1 kHz, about a second and a half.
    std::ifstream in(wav, std::ios::binary);
    std::string header(44, '\0');
    in.read(header.data(), 44);
    ASSERT_EQ(header.substr(0, 4), "RIFF");
    EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
    in.seekg(0, std::ios::end);
    // A 16-bit stereo frame takes 4 bytes, so 1.5 s of sound is 264600 bytes after the 44-byte
    // header.
    const double seconds = (static_cast<double>(in.tellg()) - 44) / (44100 * 4);
    EXPECT_GT(seconds, 0.95);
    EXPECT_LT(seconds, 1.6);

    // The command must refuse 300, where the device's own setter would clamp it to 200.
    EXPECT_EQ(play(folder, song, {"--tempo", "300"}).status, 2) << "out of range";
}

}  // namespace
}  // namespace melodrix::media
