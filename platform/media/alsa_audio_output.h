// Sound straight to the ALSA card, through FluidSynth's own ALSA driver, for machines without a
// sound server. The driver runs all the time (it cannot be paused) and its latency is taken from
// its buffer sizes. Contract: audio_output.h.
#pragma once

#include <memory>

#include "platform/media/audio_output.h"

namespace melodrix::media {

class AlsaAudioOutput : public AudioOutput {
public:
    static constexpr int kPeriodFrames = 512;
    static constexpr int kPeriods = 4;

    // nullptr when no card opens.
    static std::unique_ptr<AlsaAudioOutput> open(double sampleRate, Render render);
    ~AlsaAudioOutput() override;
    AlsaAudioOutput(const AlsaAudioOutput&) = delete;
    AlsaAudioOutput& operator=(const AlsaAudioOutput&) = delete;

    std::string name() const override { return "alsa"; }
    void wake() override {}
    void silence() override {}
    std::int64_t heardFrames() const override;

private:
    struct Impl;
    explicit AlsaAudioOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

}  // namespace melodrix::media
