/*
 * Plays sound by letting FluidSynth's ALSA driver call process, which pulls interleaved stereo
 * from the render function and splits it into the driver's channel buffers. The callback runs on
 * the driver's own thread and shares an atomic frame count with heardFrames, which derives the
 * playing position from it.
 */
#include "platform/media/alsa_audio_output.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include <fluidsynth.h>

namespace melodrix::media {

struct AlsaAudioOutput::Impl {
    Render render;
    fluid_settings_t* settings = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    std::vector<float> scratch;
    std::atomic<std::int64_t> rendered{0};

    // The driver goes first: deleting it ends the callbacks, which use render and scratch, and it
    // was built from the settings.
    ~Impl() {
        if (driver) delete_fluid_audio_driver(driver);
        if (settings) delete_fluid_settings(settings);
    }

    // The driver hands over one buffer per channel; the source renders interleaved.
    static int process(void* data, int len, int, float*[], int nout, float* out[]) {
        auto* self = static_cast<Impl*>(data);
        for (int i = 0; i < nout; ++i)
            std::memset(out[i], 0, sizeof(float) * static_cast<std::size_t>(len));
        if (nout < 2) return FLUID_OK;
        self->scratch.resize(2 * static_cast<std::size_t>(len));
        if (self->render(self->scratch.data(), len)) {
            for (int i = 0; i < len; ++i) {
                out[0][i] = self->scratch[2 * static_cast<std::size_t>(i)];
                out[1][i] = self->scratch[2 * static_cast<std::size_t>(i) + 1];
            }
            // Counted only when the source delivered, so the position stands still through
            // silence.
            self->rendered += len;
        }
        return FLUID_OK;
    }
};

std::unique_ptr<AlsaAudioOutput> AlsaAudioOutput::open(double sampleRate, Render render) {
    auto impl = std::make_unique<Impl>();
    impl->render = std::move(render);
    impl->settings = new_fluid_settings();
    if (!impl->settings) return nullptr;
    fluid_settings_setnum(impl->settings, "synth.sample-rate", sampleRate);
    fluid_settings_setstr(impl->settings, "audio.driver", "alsa");
    // The library's default of 64-frame periods underruns on a busy machine.
    fluid_settings_setint(impl->settings, "audio.period-size", kPeriodFrames);
    fluid_settings_setint(impl->settings, "audio.periods", kPeriods);
    // Callbacks may start at once, so render is already in place. The driver keeps the Impl's
    // address, which stays the same when the unique_ptr is moved.
    impl->driver = new_fluid_audio_driver2(impl->settings, &Impl::process, impl.get());
    if (!impl->driver) return nullptr;
    return std::unique_ptr<AlsaAudioOutput>(new AlsaAudioOutput(std::move(impl)));
}

AlsaAudioOutput::AlsaAudioOutput(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

AlsaAudioOutput::~AlsaAudioOutput() = default;

// The ring holds 512 * 4 = 2048 frames, so 4096 rendered means 2048 heard. The result is negative
// until the first 2048 are rendered: -1536 after one period of 512.
std::int64_t AlsaAudioOutput::heardFrames() const {
    // The whole ring of periods lies between a render and the card's output.
    return d->rendered - static_cast<std::int64_t>(kPeriodFrames) * kPeriods;
}

}  // namespace melodrix::media
