#include "platform/media/decoded_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}
#include <rubberband/RubberBandStretcher.h>

#include "platform/media/rendered_tick_log.h"
#include "platform/media/sound_output.h"

namespace melodrix::media {

namespace {

constexpr int kRate = SoundOutput::kSampleRate;
// Rendering is logged in steps this long (5.8 ms), finer than the 10 ms status updates.
constexpr int kLogStepFrames = 256;
// About 24 s of steps: far more than any output's latency.
constexpr std::size_t kLogSteps = 4096;
// The most frames handed to or taken from the stretcher at once.
constexpr int kStretchBlock = 1024;
// Decoded frames already played are dropped once this many have gathered.
constexpr std::int64_t kTrimFrames = 32768;
// Decoded when a song starts, before the output asks for it (a quarter second).
constexpr std::int64_t kPrimeFrames = kRate / 4;

// Engine R2: measured with bench/audio_song_bench on this project's two-core machines, the
// stretcher alone on 44.1 kHz stereo at key +2 took 12-13 % of a core with R3 (the finer engine),
// more than the 8 % the whole program may take while a song plays at key +2; R2 took 3.8 % with
// its high-speed pitch method (7.2 % with high consistency, whose only gain is smooth pitch
// changes across 1.0, which happen here only as single key steps).
constexpr RubberBand::RubberBandStretcher::Options kStretcherOptions =
    RubberBand::RubberBandStretcher::OptionProcessRealTime |
    RubberBand::RubberBandStretcher::OptionEngineFaster |
    RubberBand::RubberBandStretcher::OptionPitchHighSpeed |
    RubberBand::RubberBandStretcher::OptionChannelsTogether;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

struct DecodedAudio::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;

    // Everything below is guarded by `mutex`, which rendering holds.
    mutable std::mutex mutex;
    bool playing = false;
    bool played = false;  // decoding has moved: a new play rewinds
    SongEnd onEnd;
    // Decoded sound at the output's rate, from song frame `fifoStart` on.
    std::vector<float> fifo;
    std::int64_t fifoStart = 0;
    std::int64_t decodedFrames = 0;
    bool flushSent = false;
    bool endOfFile = false;
    std::string failure;
    // The song frame of the next output frame (fractional while stretching).
    double songFrame = 0;
    bool stretching = false;
    std::int64_t feedFrame = 0;  // the next song frame for the stretcher
    std::size_t discard = 0;     // stretcher output still to drop (its start delay)
    bool finalFed = false;
    int appliedKey = 0;
    int appliedTempo = 100;
    int wantedKey = 0;
    int wantedTempo = 100;
    std::vector<float> left = std::vector<float>(kStretchBlock);
    std::vector<float> right = std::vector<float>(kStretchBlock);
    std::optional<std::chrono::steady_clock::time_point> first;
    std::uint32_t renderedMs = 0;

    // Song time per output frame; never held while taking `mutex`.
    mutable std::mutex logMutex;
    RenderedTickLog log{kLogSteps};

    ~Impl() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    std::int64_t fifoEnd() const { return fifoStart + static_cast<std::int64_t>(fifo.size() / 2); }
    bool decodeMore();
    void append(const std::uint8_t** data, int samples);
    void ensure(std::int64_t end) {
        while (fifoEnd() < end && !endOfFile) decodeMore();
    }
    void trim();
    void rewind();
    void applyKeyTempo();
    void beginStretch();
    int produceDirect(float* out, int frames);
    int produceStretched(float* out, int frames);
    void end(EndReason reason);
};

void DecodedAudio::Impl::append(const std::uint8_t** data, int samples) {
    const int room = swr_get_out_samples(resampler, samples);
    if (room <= 0) return;
    const std::size_t old = fifo.size();
    fifo.resize(old + 2 * static_cast<std::size_t>(room));
    auto* out = reinterpret_cast<std::uint8_t*>(fifo.data() + old);
    const int got = swr_convert(resampler, &out, room, data, samples);
    fifo.resize(old + 2 * static_cast<std::size_t>(std::max(got, 0)));
    decodedFrames += std::max(got, 0);
}

// Decodes the next frame of the file into the queue; false at the end of the file.
bool DecodedAudio::Impl::decodeMore() {
    for (;;) {
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            append(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
            return true;
        }
        if (received != AVERROR(EAGAIN) || flushSent) {
            if (received != AVERROR_EOF) failure = "decoding failed: " + avError(received);
            append(nullptr, 0);  // what the resampler still holds
            endOfFile = true;
            return false;
        }
        const int read = av_read_frame(format, packet);
        if (read < 0) {
            // The end of the file (or a read error): the decoder gives what it still holds.
            if (read != AVERROR_EOF) failure = "reading failed: " + avError(read);
            avcodec_send_packet(codec, nullptr);
            flushSent = true;
            continue;
        }
        // A damaged packet is skipped, as players do; the next one may decode.
        if (packet->stream_index == streamIndex) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
    }
}

void DecodedAudio::Impl::trim() {
    const auto keepFrom = static_cast<std::int64_t>(std::floor(songFrame));
    if (keepFrom - fifoStart < kTrimFrames) return;
    const auto drop = keepFrom - fifoStart;
    fifo.erase(fifo.begin(), fifo.begin() + 2 * drop);
    fifoStart = keepFrom;
}

void DecodedAudio::Impl::rewind() {
    if (played) {
        av_seek_frame(format, streamIndex, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        swr_close(resampler);
        swr_init(resampler);
    }
    played = true;
    fifo.clear();
    fifoStart = 0;
    decodedFrames = 0;
    flushSent = false;
    endOfFile = false;
    failure.clear();
    songFrame = 0;
    stretching = false;
    appliedKey = 0;
    appliedTempo = 100;
    renderedMs = 0;
    first.reset();
}

void DecodedAudio::Impl::applyKeyTempo() {
    if (wantedKey == appliedKey && wantedTempo == appliedTempo) return;
    const bool wasStretching = stretching;
    appliedKey = wantedKey;
    appliedTempo = wantedTempo;
    stretching = appliedKey != 0 || appliedTempo != 100;
    if (!stretching) {
        // Back to the decoded sound itself, from the frame being output: nothing skipped.
        songFrame = std::round(songFrame);
        return;
    }
    stretcher->setTimeRatio(100.0 / appliedTempo);
    stretcher->setPitchScale(std::pow(2.0, appliedKey / 12.0));
    if (!wasStretching) beginStretch();
}

// The stretcher starts on the frame being output: its preferred silence goes in first and its
// start delay is dropped from what comes out, so that its output lines up with the song frames fed.
void DecodedAudio::Impl::beginStretch() {
    stretcher->reset();
    songFrame = std::round(songFrame);
    feedFrame = static_cast<std::int64_t>(songFrame);
    finalFed = false;
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    const float* channels[] = {left.data(), right.data()};
    for (std::size_t pad = stretcher->getPreferredStartPad(); pad > 0;) {
        const std::size_t step = std::min<std::size_t>(pad, kStretchBlock);
        stretcher->process(channels, step, false);
        pad -= step;
    }
    discard = stretcher->getStartDelay();
}

int DecodedAudio::Impl::produceDirect(float* out, int frames) {
    const auto from = static_cast<std::int64_t>(songFrame);
    ensure(from + frames);
    const auto count = static_cast<int>(std::clamp<std::int64_t>(fifoEnd() - from, 0, frames));
    std::memcpy(out, fifo.data() + 2 * (from - fifoStart),
                sizeof(float) * 2 * static_cast<std::size_t>(count));
    songFrame = static_cast<double>(from + count);
    return count;
}

int DecodedAudio::Impl::produceStretched(float* out, int frames) {
    const double tempo = appliedTempo / 100.0;
    int got = 0;
    while (got < frames) {
        const int available = stretcher->available();
        if (available < 0) break;  // everything fed has come out
        float* channels[] = {left.data(), right.data()};
        if (available > 0) {
            const int count = std::min({available, frames - got, kStretchBlock});
            stretcher->retrieve(channels, static_cast<std::size_t>(count));
            const int dropped = static_cast<int>(std::min<std::size_t>(discard, count));
            discard -= static_cast<std::size_t>(dropped);
            for (int i = dropped; i < count; ++i, ++got) {
                out[2 * got] = left[static_cast<std::size_t>(i)];
                out[2 * got + 1] = right[static_cast<std::size_t>(i)];
            }
            songFrame += (count - dropped) * tempo;
            continue;
        }
        if (finalFed) break;
        const std::size_t required = stretcher->getSamplesRequired();
        const auto wanted = static_cast<std::int64_t>(
            std::clamp<std::size_t>(required, kLogStepFrames, kStretchBlock));
        ensure(feedFrame + wanted);
        const auto count = std::clamp<std::int64_t>(fifoEnd() - feedFrame, 0, wanted);
        const float* from = fifo.data() + 2 * (feedFrame - fifoStart);
        for (std::int64_t i = 0; i < count; ++i) {
            left[static_cast<std::size_t>(i)] = from[2 * i];
            right[static_cast<std::size_t>(i)] = from[2 * i + 1];
        }
        feedFrame += count;
        finalFed = endOfFile && feedFrame >= fifoEnd();
        const float* input[] = {left.data(), right.data()};
        stretcher->process(input, static_cast<std::size_t>(count), finalFed);
    }
    return got;
}

void DecodedAudio::Impl::end(EndReason reason) {
    playing = false;
    SongEnd callback = std::move(onEnd);
    onEnd = nullptr;
    if (callback) callback(reason);
}

std::unique_ptr<DecodedAudio> DecodedAudio::open(const std::string& path, std::string* reason) {
    // Damaged files are reported through `reason`; the libraries' own chatter stays quiet.
    av_log_set_level(AV_LOG_FATAL);
    auto impl = std::make_unique<Impl>();
    const auto fail = [reason](std::string text) {
        if (reason) *reason = std::move(text);
        return nullptr;
    };
    int code = avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr);
    if (code < 0) return fail("cannot open: " + avError(code));
    code = avformat_find_stream_info(impl->format, nullptr);
    if (code < 0) return fail("not a sound file: " + avError(code));
    const AVCodec* decoder = nullptr;
    impl->streamIndex = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (impl->streamIndex < 0 || !decoder) return fail("no audio that can be decoded");
    const AVCodecParameters* parameters = impl->format->streams[impl->streamIndex]->codecpar;
    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec || avcodec_parameters_to_context(impl->codec, parameters) < 0)
        return fail("no audio that can be decoded");
    code = avcodec_open2(impl->codec, decoder, nullptr);
    if (code < 0) return fail("cannot decode " + std::string(decoder->name) + ": " + avError(code));
    if (impl->codec->sample_rate <= 0 || impl->codec->ch_layout.nb_channels <= 0)
        return fail("no sample rate or channels");
    AVChannelLayout inLayout{};
    if (impl->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, impl->codec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &impl->codec->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    code = swr_alloc_set_opts2(&impl->resampler, &stereo, AV_SAMPLE_FMT_FLT, kRate, &inLayout,
                               impl->codec->sample_fmt, impl->codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (code < 0 || swr_init(impl->resampler) < 0) return fail("cannot convert its samples");
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->packet || !impl->frame) return fail("out of memory");
    impl->stretcher =
        std::make_unique<RubberBand::RubberBandStretcher>(kRate, 2, kStretcherOptions);
    return std::unique_ptr<DecodedAudio>(new DecodedAudio(std::move(impl)));
}

DecodedAudio::DecodedAudio(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

DecodedAudio::~DecodedAudio() = default;

void DecodedAudio::start(SongEnd onEnd) {
    std::lock_guard lock(d->mutex);
    d->rewind();
    // The file's first reads and the decoder's start-up happen here, not on the render thread: a
    // sound server that finds the first block late drops it, and with it the song's first notes.
    d->ensure(kPrimeFrames);
    d->applyKeyTempo();
    {
        std::lock_guard logLock(d->logMutex);
        d->log.clear();
    }
    d->onEnd = std::move(onEnd);
    d->playing = true;
}

void DecodedAudio::stop() {
    std::lock_guard lock(d->mutex);
    d->playing = false;
    d->onEnd = nullptr;
}

void DecodedAudio::setKeyTempo(int semitones, int percent) {
    std::lock_guard lock(d->mutex);
    d->wantedKey = std::clamp(semitones, -12, 12);
    d->wantedTempo = std::clamp(percent, 50, 200);
}

std::uint32_t DecodedAudio::songMsAt(std::int64_t frame) const {
    std::lock_guard lock(d->logMutex);
    return d->log.valueBetween(frame);
}

std::uint32_t DecodedAudio::renderedMs() const {
    std::lock_guard lock(d->mutex);
    return d->renderedMs;
}

std::optional<std::chrono::steady_clock::time_point> DecodedAudio::firstRender() const {
    std::lock_guard lock(d->mutex);
    return d->first;
}

std::string DecodedAudio::failure() const {
    std::lock_guard lock(d->mutex);
    return d->failure;
}

std::string DecodedAudio::tag(const std::string& name) const {
    // Set once by open and never changed: no lock needed.
    const AVDictionary* places[] = {d->format->metadata,
                                    d->format->streams[d->streamIndex]->metadata};
    for (const AVDictionary* place : places) {
        if (const AVDictionaryEntry* entry = av_dict_get(place, name.c_str(), nullptr, 0))
            return entry->value;
    }
    return {};
}

bool DecodedAudio::render(float* interleaved, int frames, std::int64_t firstFrame) {
    std::lock_guard lock(d->mutex);
    if (!d->playing) return false;
    if (!d->first) d->first = std::chrono::steady_clock::now();
    d->applyKeyTempo();
    bool finished = false;
    for (int done = 0; done < frames && !finished;) {
        const int step = std::min(kLogStepFrames, frames - done);
        float* at = interleaved + 2 * static_cast<std::ptrdiff_t>(done);
        const int got = d->stretching ? d->produceStretched(at, step) : d->produceDirect(at, step);
        if (got < step) {
            // The song ended inside this request; the output counts all of it as rendered.
            std::memset(at + 2 * got, 0,
                        sizeof(float) * 2 * static_cast<std::size_t>(frames - done - got));
            finished = true;
        }
        done += step;
        d->renderedMs = static_cast<std::uint32_t>(d->songFrame * 1000.0 / kRate);
        std::lock_guard logLock(d->logMutex);
        d->log.record(firstFrame + done, d->renderedMs);
    }
    d->trim();
    if (finished) d->end(d->decodedFrames == 0 ? EndReason::Failed : EndReason::Natural);
    return true;
}

}  // namespace melodrix::media
