// The program's one sound output: the chain of back ends (PulseAudio protocol, else the ALSA card,
// else a null output at real-time pace; audio_output.h) opened once, fed by whichever source is
// attached (sound_source.h). Songs of every kind play through it, so the latency, the dropout
// behaviour and the position of what is heard are the same for all of them.
// Thread: create and destroy on one thread; every other member from any thread, but never while
// holding a lock that an attached source's render takes. The back end opens on a thread of its
// own, so creating the output never waits for a sound server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace melodrix::media {

class AudioOutput;
class SoundSource;

class SoundOutput {
public:
    static constexpr int kSampleRate = 44100;

    // Opens a back end whose render pulls from `render` (the contract of AudioOutput::Render).
    using Opener = std::function<std::unique_ptr<AudioOutput>(
        std::function<bool(float* interleaved, int frames)> render)>;

    struct Options {
        // Only the null output (tests, benchmarks, tools that keep the sound).
        bool nullOnly = false;
        // Pace of the null output: 1 = real time, k > 1 = k times faster, 0 = as fast as the
        // processor renders.
        double pace = 1.0;
        // Given every stretch of sound as rendered, on the render thread with the source lock
        // held; for tools that keep the sound.
        std::function<void(const float* interleaved, int frames)> rendered;
        // The back ends to open; empty: the usual chain (openAudioOutput). For tests.
        Opener opener;
    };

    explicit SoundOutput(Options options);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // True once a back end is open; waitUntilReady is for tools and tests, never the UI.
    bool isReady() const;
    bool waitUntilReady(std::chrono::milliseconds limit) const;
    // "pulseaudio", "alsa" or "null"; empty before ready.
    std::string name() const;

    // Makes `source` the one played (nullptr: none) and wakes the output. A source replaced or
    // detached is never rendered again once this returns.
    void attach(SoundSource* source);
    // Detaches `source` if it is the one attached; waits for a render in progress.
    void detach(SoundSource* source);
    // The source has something to play again.
    void wake();
    // Drops what is buffered and not heard yet, so that a stopped song falls silent at once.
    void silence();
    // Frames rendered so far (as counted for SoundSource::render) that the listener has heard by
    // now, as the back end reports its latency. Never ahead of the sound.
    std::int64_t heardFrames() const;
    // A back end that lost its server carries on as a null output; called before a song starts,
    // this tries the usual chain again. Blocks for the connection (a few milliseconds).
    void reopenIfLost();

    // The listener's volume: every source's sound is multiplied by `gain` (clamped to 0..1) from
    // the next rendered block on. 1 at first.
    void setVolume(float gain);
    float volume() const;
    // The playing song's loudness correction (song_loudness.h), applied with the volume and not
    // limited to 1. A change glides over kSongGainGlide so that no click is heard; `atOnce` is
    // for a song about to start. 1 at first.
    void setSongGain(float gain, bool atOnce);
    float songGain() const;
    static constexpr std::chrono::milliseconds kSongGainGlide{50};

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace melodrix::media
