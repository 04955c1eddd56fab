#include "platform/media/sound_output.h"

#include <algorithm>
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
        opened.push_back(output.get());
        return std::unique_ptr<AudioOutput>(std::move(output));
    };
    SoundOutput output(std::move(options));
    ASSERT_TRUE(output.waitUntilReady(5s));
    CountingSource source;
    EXPECT_FALSE(opened.back()->pull(100)) << "nothing attached";
    output.attach(&source);
    EXPECT_TRUE(opened.back()->pull(1000));
    EXPECT_EQ(output.heardFrames(), 1000);

    output.reopenIfLost();
    EXPECT_EQ(opened.size(), 1u) << "a working back end is kept";

    opened.back()->m_lost = true;
    output.reopenIfLost();
    ASSERT_EQ(opened.size(), 2u) << "the next song tries the server again";
    EXPECT_EQ(output.heardFrames(), 1000) << "the new back end's count starts at ours";
    EXPECT_TRUE(opened.back()->pull(500));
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

}  // namespace
}  // namespace melodrix::media
