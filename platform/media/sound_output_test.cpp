/*
 * Drives the sound output block by block through a fake back end, so that gains and frame counts
 * can be checked without a sound device or real-time waiting. Each test passes an opener that
 * hands out the fake and keeps a raw pointer to it, attaches a source of constant sound and pulls.
 * What comes out is seen through the source's recorded frame numbers or the `rendered` callback,
 * which receives the sound after the gains are applied.
 */
#include "platform/media/sound_output.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/audio_output.h"
#include "platform/media/sound_source.h"

namespace melodrix::media {
namespace {

using namespace std::chrono_literals;

// A back end that renders only when the test pulls, hears everything at once and can be told
// that its server went away.
class PulledOutput : public AudioOutput {
public:
    explicit PulledOutput(Render render) : m_render(std::move(render)) {}
    std::string name() const override { return "pulled"; }
    void wake() override {}
    void silence() override {}
    std::int64_t heardFrames() const override { return m_rendered; }
    bool lost() const override { return m_lost; }

    // Plays the part of the render thread on the test's own thread. Frames are counted only when
    // the render delivered sound, as the output does, so that both counts stay in step.
    bool pull(int frames) {
        std::vector<float> buffer(2 * static_cast<std::size_t>(frames));
        if (!m_render(buffer.data(), frames)) return false;
        m_rendered += frames;
        return true;
    }
    bool m_lost = false;

private:
    Render m_render;
    std::int64_t m_rendered = 0;
};

// A constant level turns each output sample into a direct reading of the gain (sample / 0.25), and
// the recorded first frames show how the output numbers its blocks.
struct CountingSource : SoundSource {
    std::vector<std::int64_t> firstFrames;
    bool render(float* interleaved, int frames, std::int64_t firstFrame) override {
        std::fill(interleaved, interleaved + 2 * frames, 0.25f);
        firstFrames.push_back(firstFrame);
        return true;
    }
};

TEST(SoundOutputTest, ALostServerIsTriedAgainAndTheFrameCountGoesOn) {
    std::vector<PulledOutput*> opened;
    SoundOutput::Options options;
    options.opener = [&opened](AudioOutput::Render render) {
        auto output = std::make_unique<PulledOutput>(std::move(render));
        // The output owns the back ends and these pointers merely watch. After a reopening the
        // earlier one dangles, so only the last may be followed.
        opened.push_back(output.get());
        return std::unique_ptr<AudioOutput>(std::move(output));
    };
    SoundOutput output(std::move(options));
    // The opener runs on the output's own thread; `opened` may be read only once this wait has
    // succeeded.
    ASSERT_TRUE(output.waitUntilReady(5s));
    CountingSource source;
    EXPECT_FALSE(opened.back()->pull(100)) << "nothing attached";
    output.attach(&source);
    EXPECT_TRUE(opened.back()->pull(1000));
    EXPECT_EQ(output.heardFrames(), 1000);

    output.reopenIfLost();
    EXPECT_EQ(opened.size(), 1u) << "a working back end is kept";

    opened.back()->m_lost = true;
    // The output takes its 1000 rendered frames as the new base and the fresh back end starts at
    // 0, so the position heard stays at 1000.
    output.reopenIfLost();
    ASSERT_EQ(opened.size(), 2u) << "the next song tries the server again";
    EXPECT_EQ(output.heardFrames(), 1000) << "the new back end's count starts at ours";
    EXPECT_TRUE(opened.back()->pull(500));
    // The refused pull before attaching did not count, hence the first block starts at 0, and the
    // block after the reopening continues at 1000.
    EXPECT_EQ(source.firstFrames, (std::vector<std::int64_t>{0, 1000}));
    EXPECT_EQ(output.heardFrames(), 1500);

    output.detach(&source);
    EXPECT_FALSE(opened.back()->pull(100)) << "a detached source is not rendered";
}

TEST(SoundOutputTest, TheVolumeScalesEverySourceAndWhatToolsKeep) {
    PulledOutput* pulled = nullptr;
    std::vector<float> kept;
    SoundOutput::Options options;
    options.opener = [&pulled](AudioOutput::Render render) {
        auto output = std::make_unique<PulledOutput>(std::move(render));
        pulled = output.get();
        return std::unique_ptr<AudioOutput>(std::move(output));
    };
    options.rendered = [&kept](const float* interleaved, int frames) {
        // Keeps the latest block alone, so each case below looks at its own sound.
        kept.assign(interleaved, interleaved + 2 * frames);
    };
    SoundOutput output(std::move(options));
    ASSERT_TRUE(output.waitUntilReady(5s));
    EXPECT_EQ(output.volume(), 1.0f);
    CountingSource first;  // renders 0.25 everywhere
    CountingSource second;
    struct Case {
        CountingSource* source;
        float volume;
        float sample;
    };
    // The last two volumes lie outside 0..1 and act as 1 and 0. Samples can be compared exactly
    // because 0.25 is a power of two: 0.25 * 0.8f is 0.2f without rounding.
    for (const Case c :
         {Case{&first, 1.0f, 0.25f}, Case{&first, 0.8f, 0.2f}, Case{&second, 0.8f, 0.2f},
          Case{&second, 0.0f, 0.0f}, Case{&second, 2.0f, 0.25f}, Case{&first, -1.0f, 0.0f}}) {
        output.attach(c.source);
        output.setVolume(c.volume);
        ASSERT_TRUE(pulled->pull(64));
        ASSERT_EQ(kept.size(), 128u);
        EXPECT_TRUE(std::all_of(kept.begin(), kept.end(),
                                [&c](float sample) { return sample == c.sample; }))
            << "volume " << c.volume << ": " << kept.front();
    }
}

TEST(SoundOutputTest, ASongGainGlidesInWithoutAStepAndASongStartTakesItAtOnce) {
    PulledOutput* pulled = nullptr;
    std::vector<float> left;
    SoundOutput::Options options;
    options.opener = [&pulled](AudioOutput::Render render) {
        auto output = std::make_unique<PulledOutput>(std::move(render));
        pulled = output.get();
        return std::unique_ptr<AudioOutput>(std::move(output));
    };
    options.rendered = [&left](const float* interleaved, int frames) {
        for (int i = 0; i < frames; ++i) left.push_back(interleaved[2 * i]);
    };
    SoundOutput output(std::move(options));
    ASSERT_TRUE(output.waitUntilReady(5s));
    CountingSource source;  // renders 0.25 everywhere
    output.attach(&source);
    output.setVolume(0.5f);

    // Without the flag the gain would glide up from its initial 1, and the first sample would be
    // close to 0.125 instead of 0.25.
    output.setSongGain(2.0f, true);
    ASSERT_TRUE(pulled->pull(256));
    EXPECT_EQ(left.front(), 0.25f) << "volume 0.5 times song gain 2 from the first frame";
    EXPECT_EQ(left.back(), 0.25f);

    // Measured while the song plays: no jump larger than the glide's step, in small blocks.
    left.clear();
    output.setSongGain(0.5f, false);
    // 44100 * 50 / 1000 = 2205 frames, the same sum the output does.
    const int glide = SoundOutput::kSampleRate * SoundOutput::kSongGainGlide.count() / 1000;
    // 2205 is no multiple of 64, so the glide spans many blocks and ends inside one; the 512 extra
    // frames show that the gain then holds.
    for (int pulledFrames = 0; pulledFrames < glide + 512; pulledFrames += 64)
        ASSERT_TRUE(pulled->pull(64));
    float largestStep = 0;
    for (std::size_t i = 1; i < left.size(); ++i)
        largestStep = std::max(largestStep, std::abs(left[i] - left[i - 1]));
    // One step of the glide changes a sample by 0.25 * 0.5 * 1.5 / 2205, about 0.00009, well under
    // the limit.
    EXPECT_LT(largestStep, 0.001f) << "a step at once would be 0.1875";
    EXPECT_GT(left.front(), 0.24f) << "it starts from the gain heard";
    // Exact equality holds because the last frame of a glide is set to the target itself, not left
    // at the sum of rounded steps.
    EXPECT_EQ(left.back(), 0.0625f) << "and ends on the new one";
    EXPECT_EQ(output.songGain(), 0.5f);

    // Another gain halfway through a glide glides on from where it got.
    left.clear();
    output.setSongGain(2.0f, false);
    ASSERT_TRUE(pulled->pull(glide / 2));
    // After 1102 of 2205 frames the gain heard is about 1.25, on its way from 0.5 to 2. The new
    // glide must fall from there to 1; starting from either end of the old one would show as a
    // jump.
    output.setSongGain(1.0f, false);
    for (int pulledFrames = 0; pulledFrames < glide + 512; pulledFrames += 64)
        ASSERT_TRUE(pulled->pull(64));
    largestStep = 0;
    for (std::size_t i = 1; i < left.size(); ++i)
        largestStep = std::max(largestStep, std::abs(left[i] - left[i - 1]));
    EXPECT_LT(largestStep, 0.001f);
    // 0.25 times volume 0.5 times song gain 1.
    EXPECT_EQ(left.back(), 0.125f);
}

}  // namespace
}  // namespace melodrix::media
