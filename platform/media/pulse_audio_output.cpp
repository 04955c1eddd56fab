#include "platform/media/pulse_audio_output.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <pulse/pulseaudio.h>

#include "platform/media/null_audio_output.h"

namespace melodrix::media {

namespace {

constexpr int kMinRequestMs = 10;
// Silence written after a song before the stream is corked: the next song of a play list starts
// on a running stream (a corked one may wait for a long block of an idle sink), and an idle
// program soon costs nothing.
constexpr int kIdleBeforeCorkMs = 3000;

}  // namespace

struct PulseAudioOutput::Impl {
    double rate = 44100;
    Render render;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_sample_spec spec{};
    // Guarded by the main loop's lock.
    bool corked = true;
    std::int64_t idleFrames = 0;
    std::atomic<std::int64_t> rendered{0};
    std::atomic<bool> failed{false};
    std::unique_ptr<NullAudioOutput> fallback;

    ~Impl();
    bool connect();
    bool fill(std::size_t bytes);
    void cork();
    void fail();
    std::int64_t framesOfMs(int ms) const { return static_cast<std::int64_t>(rate * ms / 1000); }

    static void onContextState(pa_context* context, void* data);
    static void onStreamState(pa_stream* stream, void* data);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* data);
};

PulseAudioOutput::Impl::~Impl() {
    if (loop) {
        pa_threaded_mainloop_lock(loop);
        // No callback may run into a half-destroyed output (a disconnect reports a state).
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
    fallback.reset();
}

void PulseAudioOutput::Impl::onContextState(pa_context* context, void* data) {
    auto* self = static_cast<Impl*>(data);
    const auto state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) self->fail();
    pa_threaded_mainloop_signal(self->loop, 0);
}

void PulseAudioOutput::Impl::onStreamState(pa_stream* stream, void* data) {
    auto* self = static_cast<Impl*>(data);
    const auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) self->fail();
    pa_threaded_mainloop_signal(self->loop, 0);
}

void PulseAudioOutput::Impl::onWrite(pa_stream*, std::size_t bytes, void* data) {
    auto* self = static_cast<Impl*>(data);
    // A corked stream asks for data too; it gets none, so that a song starts on an empty buffer.
    if (!self->corked && !self->fill(bytes)) self->cork();
}

// Called with the loop's lock held (from a callback of the loop or under an explicit lock).
void PulseAudioOutput::Impl::fail() {
    // Once connected, a lost server must not leave a song hanging: the null output takes over
    // the pulling at real-time pace. Before that, open() reports the failure instead.
    if (failed.exchange(true) || !stream) return;
    fallback = std::make_unique<NullAudioOutput>(rate, 1.0, [this](float* buffer, int frames) {
        if (!render(buffer, frames)) return false;
        rendered += frames;
        return true;
    });
    fallback->wake();
}

bool PulseAudioOutput::Impl::connect() {
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Melodrix");
    if (!context) return false;
    pa_context_set_state_callback(context, &Impl::onContextState, this);
    if (pa_threaded_mainloop_start(loop) < 0) return false;
    pa_threaded_mainloop_lock(loop);
    bool ok = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    while (ok && pa_context_get_state(context) != PA_CONTEXT_READY) {
        if (failed) {
            ok = false;
            break;
        }
        pa_threaded_mainloop_wait(loop);
    }
    if (ok) {
        spec.format = PA_SAMPLE_FLOAT32NE;
        spec.rate = static_cast<std::uint32_t>(rate);
        spec.channels = 2;
        stream = pa_stream_new(context, "Karaoke", &spec, nullptr);
        ok = stream != nullptr;
    }
    if (ok) {
        pa_stream_set_state_callback(stream, &Impl::onStreamState, this);
        pa_stream_set_write_callback(stream, &Impl::onWrite, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatencyMs * 1000, &spec));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kMinRequestMs * 1000, &spec));
        attr.fragsize = static_cast<std::uint32_t>(-1);
        // ADJUST_LATENCY: the whole path (our buffer and the sink's) is sized to the target, so
        // that the server's latency stays small; the timing flags let the latency be read at any
        // moment without a round trip.
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
            PA_STREAM_AUTO_TIMING_UPDATE);
        ok = pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) >= 0;
        while (ok && pa_stream_get_state(stream) != PA_STREAM_READY) {
            if (failed) {
                ok = false;
                break;
            }
            pa_threaded_mainloop_wait(loop);
        }
    }
    pa_threaded_mainloop_unlock(loop);
    return ok;
}

bool PulseAudioOutput::Impl::fill(std::size_t bytes) {
    constexpr std::size_t kFrameBytes = 2 * sizeof(float);
    while (bytes >= kFrameBytes) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) return true;
        const auto frames = static_cast<int>(std::min(size, bytes) / kFrameBytes);
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            return true;
        }
        auto* buffer = static_cast<float*>(data);
        if (render(buffer, frames)) {
            rendered += frames;
            idleFrames = 0;
        } else {
            std::memset(buffer, 0, static_cast<std::size_t>(frames) * kFrameBytes);
            idleFrames += frames;
        }
        const auto written = static_cast<std::size_t>(frames) * kFrameBytes;
        pa_stream_write(stream, data, written, nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= written;
    }
    return idleFrames < framesOfMs(kIdleBeforeCorkMs);
}

void PulseAudioOutput::Impl::cork() {
    if (corked) return;
    corked = true;
    pa_operation_unref(pa_stream_cork(stream, 1, nullptr, nullptr));
    pa_operation_unref(pa_stream_flush(stream, nullptr, nullptr));
}

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::open(double sampleRate, Render render) {
    auto impl = std::make_unique<Impl>();
    impl->rate = sampleRate;
    impl->render = std::move(render);
    if (!impl->connect()) return nullptr;
    return std::unique_ptr<PulseAudioOutput>(new PulseAudioOutput(std::move(impl)));
}

PulseAudioOutput::PulseAudioOutput(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

PulseAudioOutput::~PulseAudioOutput() = default;

void PulseAudioOutput::wake() {
    pa_threaded_mainloop_lock(d->loop);
    if (d->fallback) {
        d->fallback->wake();
    } else if (!d->corked && d->idleFrames > 0) {
        // Only silence is waiting to be played: dropped, so that the song starts at once.
        d->idleFrames = 0;
        pa_operation_unref(pa_stream_flush(d->stream, nullptr, nullptr));
        d->fill(pa_stream_writable_size(d->stream));
    } else if (d->corked) {
        // The buffer is filled before the stream runs, so that playback starts on whole data.
        d->corked = false;
        d->idleFrames = 0;
        d->fill(pa_stream_writable_size(d->stream));
        pa_operation_unref(pa_stream_cork(d->stream, 0, nullptr, nullptr));
        pa_operation_unref(pa_stream_update_timing_info(d->stream, nullptr, nullptr));
    }
    pa_threaded_mainloop_unlock(d->loop);
}

void PulseAudioOutput::silence() {
    pa_threaded_mainloop_lock(d->loop);
    if (!d->fallback) d->cork();
    pa_threaded_mainloop_unlock(d->loop);
}

std::int64_t PulseAudioOutput::heardFrames() const {
    pa_threaded_mainloop_lock(d->loop);
    std::int64_t unheard = 0;
    if (!d->fallback) {
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(d->stream, &latency, &negative) == 0)
            unheard = negative ? 0 : static_cast<std::int64_t>(latency * d->rate / 1e6);
        else  // no timing report yet: the buffer asked for, which is what the server fills
            unheard = d->framesOfMs(kTargetLatencyMs);
    }
    const std::int64_t heard = d->rendered - unheard;
    pa_threaded_mainloop_unlock(d->loop);
    return heard;
}

bool PulseAudioOutput::lost() const { return d->failed; }

}  // namespace melodrix::media
