/*
 * Picks the sound output: PulseAudio first, then ALSA, and the null output when neither opens or
 * the caller asks for it alone.
 */
#include "platform/media/audio_output.h"

#include "platform/media/alsa_audio_output.h"
#include "platform/media/null_audio_output.h"
#include "platform/media/pulse_audio_output.h"

namespace melodrix::media {

std::unique_ptr<AudioOutput> openAudioOutput(bool nullOnly, double sampleRate, double pace,
                                             AudioOutput::Render render) {
    if (!nullOnly) {
        using Open = std::unique_ptr<AudioOutput> (*)(double, AudioOutput::Render&);
        const Open devices[] = {
            [](double rate, AudioOutput::Render& r) -> std::unique_ptr<AudioOutput> {
                return PulseAudioOutput::open(rate, r);
            },
            [](double rate, AudioOutput::Render& r) -> std::unique_ptr<AudioOutput> {
                // Each attempt gets render as an lvalue, so open receives a copy and a failed
                // device leaves the original for the next one; only the final fallback moves it.
                return AlsaAudioOutput::open(rate, r);
            },
        };
        for (const Open open : devices) {
            if (auto output = open(sampleRate, render)) return output;
        }
    }
    return std::make_unique<NullAudioOutput>(sampleRate, pace, std::move(render));
}

}  // namespace melodrix::media
