/*
 * Plays short fixture files through DecodedAudio with no output attached: the test thread itself
 * calls render() block after block and passes the running frame count that an output would supply.
 * The end callback therefore fires inside render(), on this thread, and only sets flags that the
 * loops read. One helper gathers the sound and its logged song times, another measures pitch, and
 * the tests compare both with what the key and tempo call for.
 */
#include "platform/media/decoded_audio.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/sound_output.h"

namespace melodrix::media {
namespace {

// A double, so that the divisions below keep their fractions.
constexpr double kRate = SoundOutput::kSampleRate;

struct Rendered {
    std::vector<float> left;
    std::vector<std::uint32_t> songMs;  // the song time logged for each block's end
    bool ended = false;
    // Starts as Failed, so that a run whose callback never came cannot pass for a natural end.
    DecodedAudio::EndReason reason = DecodedAudio::EndReason::Failed;
};

// Renders the whole file through the source alone, as fast as it goes, in the output's blocks.
Rendered renderFile(const std::string& path, int key, int tempo) {
    // 10 ms at 44.1 kHz. render() logs it in two steps, 256 and 185 frames, so the block's end has
    // an entry of its own.
    constexpr int kBlock = 441;
    Rendered result;
    std::string reason;
    auto audio = DecodedAudio::open(path, &reason);
    EXPECT_TRUE(audio) << path << ": " << reason;
    if (!audio) return result;
    audio->setKeyTempo(key, tempo);
    audio->start([&result](DecodedAudio::EndReason why) {
        result.ended = true;
        result.reason = why;
    });
    std::vector<float> block(2 * kBlock);
    std::int64_t frames = 0;
    // The 60 s limit stops a song that never reports its end; the check after the loop then fails,
    // since render() still returns true.
    while (!result.ended && frames < 60 * static_cast<std::int64_t>(kRate)) {
        if (!audio->render(block.data(), kBlock, frames)) break;
        frames += kBlock;
        // The last block counts in full, with the silence that render() fills in after the song's
        // end.
        for (int i = 0; i < kBlock; ++i) result.left.push_back(block[2 * std::size_t(i)]);
        result.songMs.push_back(audio->songMsAt(frames));
    }
    EXPECT_FALSE(audio->render(block.data(), kBlock, frames)) << "nothing after the end";
    return result;
}

// The frequency of a steady tone from its rising zero crossings (interpolated), in hertz.
double frequencyOf(const std::vector<float>& sound, std::size_t from, std::size_t to) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = from; i + 1 < to; ++i) {
        if (sound[i] < 0 && sound[i + 1] >= 0) {
            // The straight line between the two samples gives the crossing: -0.1 then 0.3 puts it
            // at i + 0.25.
            const double at = static_cast<double>(i) + sound[i] / (sound[i] - sound[i + 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    // n crossings span n - 1 periods. Fewer than two give 0, which no expected pitch matches.
    return crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0;
}

TEST(DecodedAudioTest, KeyMovesThePitchAndTempoTheTimeButNotThePitch) {
    struct Case {
        const char* file;
        int key;
        int tempo;
        // 2^(key / 12), so 3 semitones give 1.18921; tempo has no part in it.
        double pitchRatio;
        double pitchTolerance;
    };
    const Case cases[] = {
        {"a440.mp3", 0, 100, 1.0, 0.001},
        {"a440_48k.flac", 0, 100, 1.0, 0.001},  // resampled to the output's rate
        {"a440.mp3", 3, 100, 1.18921, 0.003},
        {"a440.mp3", -5, 100, 0.74915, 0.003},
        {"a440.mp3", 0, 150, 1.0, 0.005},
        {"a440.mp3", 2, 75, 1.12246, 0.005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " key " + std::to_string(c.key) + " tempo " +
                     std::to_string(c.tempo));
        const auto sound = renderFile(MEDIA_FIXTURES "/" + std::string(c.file), c.key, c.tempo);
        ASSERT_TRUE(sound.ended);
        EXPECT_EQ(sound.reason, DecodedAudio::EndReason::Natural);
        // The 4 s song lasts 4 s / tempo (the MP3 encoder adds a few tens of milliseconds).
        const double seconds = static_cast<double>(sound.left.size()) / kRate;
        EXPECT_NEAR(seconds, 4.0 * 100 / c.tempo, 0.1);
        const auto middle = sound.left.size() / 2;
        // Needs at least 40000 frames. The shortest case, 4 s at tempo 150, has about 117600, so
        // the window stays clear of the start and the padded end.
        const double pitch = frequencyOf(sound.left, middle - 20000, middle + 20000) / 440.0;
        EXPECT_NEAR(pitch / c.pitchRatio, 1.0, c.pitchTolerance) << "pitch " << pitch;
        // Song time runs at the tempo: from a quarter to three quarters of the output.
        const auto quarter = sound.songMs.size() / 4;
        const double songRun = double(sound.songMs[3 * quarter]) - sound.songMs[quarter];
        // At tempo 150 there are about 267 blocks and a quarter is 66: 132 blocks last 1320 ms and
        // should cover 1980 ms of song.
        const double outputRun = 2.0 * quarter * 441 / kRate * 1000;
        EXPECT_NEAR(songRun / outputRun, c.tempo / 100.0, 0.01);
        EXPECT_NEAR(sound.songMs.back(), 4000, 60) << "the whole song was played";
    }
}

TEST(DecodedAudioTest, AKeyChangeInTheMiddleKeepsTheSongTimeContinuous) {
    std::string reason;
    auto audio = DecodedAudio::open(MEDIA_FIXTURES "/a440.mp3", &reason);
    ASSERT_TRUE(audio) << reason;
    bool ended = false;
    audio->start([&ended](DecodedAudio::EndReason) { ended = true; });
    std::vector<float> block(2 * 441);
    std::int64_t frames = 0;
    std::uint32_t previous = 0;
    int blocks = 0;
    while (!ended && audio->render(block.data(), 441, frames)) {
        frames += 441;
        ++blocks;
        if (blocks == 100) audio->setKeyTempo(4, 120);  // at 1 s: stretched from here
        if (blocks == 200) audio->setKeyTempo(0, 100);  // and back to the file itself
        const std::uint32_t now = audio->songMsAt(frames);
        if (blocks > 1) {
            EXPECT_GE(now, previous) << "block " << blocks;
            // A 10 ms block at tempo 120 covers 12 ms of song, and cutting to whole milliseconds
            // can add one more. A step backwards would wrap round to a huge unsigned number and
            // fail here too.
            EXPECT_LE(now - previous, 10u + 3u) << "block " << blocks << ": no jump";
        }
        previous = now;
    }
    EXPECT_TRUE(ended);
    EXPECT_NEAR(previous, 4000, 60);
}

TEST(DecodedAudioTest, FilesWithoutDecodableSoundSayWhy) {
    std::string reason;
    EXPECT_FALSE(DecodedAudio::open(MEDIA_FIXTURES "/missing.mp3", &reason));
    EXPECT_FALSE(reason.empty());
    // Emptied so that the second check cannot pass on the first file's message.
    reason.clear();
    EXPECT_FALSE(DecodedAudio::open(__FILE__, &reason)) << "a text file";
    EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace melodrix::media
