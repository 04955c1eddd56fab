// Sound through the PulseAudio protocol, which PulseAudio and PipeWire (pipewire-pulse) both
// serve. One playback stream with a fixed target buffer; it is corked and emptied while nothing
// plays, so an idle program costs the server nothing. Its latency comes from the server's own
// timing reports. Should the server go away, the output carries on as a null output so that
// songs still end. Contract: audio_output.h.
#pragma once

#include <memory>

#include "platform/media/audio_output.h"

namespace melodrix::media {

class PulseAudioOutput : public AudioOutput {
public:
    // The buffer asked of the server, in milliseconds. Measured on a loaded two-core machine
    // with 20 s of a held note: 40 ms gave 1-7 dropouts (53 when niced), 60 and 80 ms none or
    // one; the position makes up for the latency, so only the song start pays for it.
    static constexpr int kTargetLatencyMs = 60;

    // Connects without starting a server; nullptr when none answers.
    static std::unique_ptr<PulseAudioOutput> open(double sampleRate, Render render);
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    std::string name() const override { return "pulseaudio"; }
    void wake() override;
    void silence() override;
    std::int64_t heardFrames() const override;
    bool lost() const override;

private:
    struct Impl;
    explicit PulseAudioOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

}  // namespace melodrix::media
