#include "platform/media/sound_output.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/media/audio_output.h"
#include "platform/media/sound_source.h"

namespace melodrix::media {

struct SoundOutput::Impl {
    Options options;
    std::thread opener;

    // The back end and where its frame count starts in ours. A back end that replaces a lost one
    // counts from zero. Never taken by the render path, so that a back end can be destroyed (its
    // thread joined) while holding it.
    mutable std::mutex backendMutex;
    mutable std::condition_variable readyCondition;
    std::unique_ptr<AudioOutput> backend;
    std::int64_t base = 0;
    std::string name;
    bool ready = false;

    // The attached source and the frames it rendered over the output's life.
    std::mutex sourceMutex;
    SoundSource* source = nullptr;
    std::int64_t rendered = 0;
    // Read by the render thread without a lock: a change is heard from the next block.
    std::atomic<float> volume{1.0f};
    std::atomic<float> songGain{1.0f};
    std::atomic<bool> songGainAtOnce{false};
    // The song gain as heard, gliding towards `songGain`; render thread only.
    float heardSongGain = 1.0f;
    float glideTarget = 1.0f;
    float glideStep = 0.0f;
    int glideFrames = 0;

    void applyGain(float* interleaved, int frames) {
        // The flag first: a gain set at once is stored before its flag, so it is the one read.
        const bool atOnce = songGainAtOnce.exchange(false);
        const float target = songGain.load();
        if (atOnce) {
            heardSongGain = target;
            glideFrames = 0;
        } else if (target != glideTarget) {
            // A new gain: from the one heard now, wherever an earlier glide had got to.
            glideFrames = target == heardSongGain
                              ? 0
                              : static_cast<int>(kSampleRate * kSongGainGlide.count() / 1000);
            if (glideFrames > 0)
                glideStep = (target - heardSongGain) / static_cast<float>(glideFrames);
        }
        glideTarget = target;
        const float gain = volume.load(std::memory_order_relaxed);
        if (glideFrames == 0) {
            heardSongGain = target;
            if (const float total = gain * heardSongGain; total != 1.0f) {
                std::for_each(interleaved, interleaved + 2 * static_cast<std::ptrdiff_t>(frames),
                              [total](float& sample) { sample *= total; });
            }
            return;
        }
        for (int i = 0; i < frames; ++i) {
            if (glideFrames > 0) {
                heardSongGain += glideStep;
                if (--glideFrames == 0) heardSongGain = target;
            }
            interleaved[2 * i] *= gain * heardSongGain;
            interleaved[2 * i + 1] *= gain * heardSongGain;
        }
    }

    bool render(float* interleaved, int frames) {
        std::lock_guard lock(sourceMutex);
        if (!source || !source->render(interleaved, frames, rendered)) return false;
        rendered += frames;
        applyGain(interleaved, frames);
        if (options.rendered) options.rendered(interleaved, frames);
        return true;
    }

    std::unique_ptr<AudioOutput> open() {
        auto pull = [this](float* interleaved, int frames) { return render(interleaved, frames); };
        if (options.opener) return options.opener(pull);
        const bool nullOnly = options.nullOnly || std::getenv("MELODRIX_NULL_AUDIO") != nullptr;
        return openAudioOutput(nullOnly, kSampleRate, options.pace, pull);
    }
};

SoundOutput::SoundOutput(Options options) : d(std::make_unique<Impl>()) {
    d->options = std::move(options);
    d->opener = std::thread([impl = d.get()] {
        auto backend = impl->open();
        {
            std::lock_guard lock(impl->backendMutex);
            impl->backend = std::move(backend);
            impl->name = impl->backend->name();
            impl->ready = true;
            // A source attached while the back end was opening starts now.
            impl->backend->wake();
        }
        impl->readyCondition.notify_all();
    });
}

SoundOutput::~SoundOutput() {
    d->opener.join();
    std::lock_guard lock(d->backendMutex);
    d->backend.reset();
}

bool SoundOutput::isReady() const {
    std::lock_guard lock(d->backendMutex);
    return d->ready;
}

bool SoundOutput::waitUntilReady(std::chrono::milliseconds limit) const {
    std::unique_lock lock(d->backendMutex);
    return d->readyCondition.wait_for(lock, limit, [this] { return d->ready; });
}

std::string SoundOutput::name() const {
    std::lock_guard lock(d->backendMutex);
    return d->name;
}

void SoundOutput::attach(SoundSource* source) {
    {
        std::lock_guard lock(d->sourceMutex);
        d->source = source;
    }
    wake();
}

void SoundOutput::detach(SoundSource* source) {
    std::lock_guard lock(d->sourceMutex);
    if (d->source == source) d->source = nullptr;
}

void SoundOutput::wake() {
    std::lock_guard lock(d->backendMutex);
    if (d->backend) d->backend->wake();
}

void SoundOutput::silence() {
    std::lock_guard lock(d->backendMutex);
    if (d->backend) d->backend->silence();
}

std::int64_t SoundOutput::heardFrames() const {
    std::lock_guard lock(d->backendMutex);
    return d->backend ? d->base + d->backend->heardFrames() : 0;
}

void SoundOutput::reopenIfLost() {
    std::lock_guard lock(d->backendMutex);
    if (!d->backend || !d->backend->lost()) return;
    // The old back end's thread is joined here, so nothing of it renders into the new count.
    d->backend.reset();
    {
        std::lock_guard sourceLock(d->sourceMutex);
        d->base = d->rendered;
    }
    d->backend = d->open();
    d->name = d->backend->name();
    d->backend->wake();
}

void SoundOutput::setVolume(float gain) {
    d->volume.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

float SoundOutput::volume() const { return d->volume.load(std::memory_order_relaxed); }

void SoundOutput::setSongGain(float gain, bool atOnce) {
    d->songGain.store(std::max(gain, 0.0f));
    if (atOnce) d->songGainAtOnce.store(true);
}

float SoundOutput::songGain() const { return d->songGain.load(std::memory_order_relaxed); }

}  // namespace melodrix::media
