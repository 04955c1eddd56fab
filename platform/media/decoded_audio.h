// An audio song file (WAV, MP3, OGG Vorbis, Opus, FLAC, M4A/AAC, whatever FFmpeg's libraries
// decode) as a source of the sound output (sound_source.h): decoded as it is played, a few
// thousand frames ahead, never the whole song in memory; resampled to the output's rate; moved to
// the singer's key and tempo by Rubber Band's real-time stretcher, which is bypassed at the song's
// own key and tempo.
// Thread: open, start, stop, setKeyTempo and the readings on the owner's thread (the UI);
// render() on the output's render thread. The song-end callback runs on the render thread with the
// source's lock held: it must only post to another thread and return.
// Units: positions in milliseconds of song time (the file's own time, whatever the tempo).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/sound_source.h"

namespace melodrix::media {

class DecodedAudio : public SoundSource {
public:
    enum class EndReason {
        Natural,  // the last frame was rendered
        Failed,   // the file stopped decoding before any sound came out of it
    };
    using SongEnd = std::function<void(EndReason reason)>;

    // Opens `path` and its decoder; nullptr with `reason` (English, for the log and the user's
    // line) when it holds no audio that can be decoded.
    static std::unique_ptr<DecodedAudio> open(const std::string& path, std::string* reason);
    ~DecodedAudio() override;
    DecodedAudio(const DecodedAudio&) = delete;
    DecodedAudio& operator=(const DecodedAudio&) = delete;

    // Plays from the start (rewinding when played before); the output must have it attached.
    void start(SongEnd onEnd);
    // Stops at once; the end callback is not called.
    void stop();
    // The singer's key (-12..12 semitones) and tempo (50..200 %), heard from the next render.
    void setKeyTempo(int semitones, int percent);
    // The song time of the sound up to output frame `frame` (see SoundOutput::heardFrames); 0
    // before the first block is heard.
    std::uint32_t songMsAt(std::int64_t frame) const;
    // The song time rendered so far.
    std::uint32_t renderedMs() const;
    // When the first block of the current play was rendered (benchmarks).
    std::optional<std::chrono::steady_clock::time_point> firstRender() const;
    // Why decoding failed during the play, if it did (English).
    std::string failure() const;
    // The file's tag `name` (letter case ignored), from the file or else its audio stream; empty
    // when it has none.
    std::string tag(const std::string& name) const;

    bool render(float* interleaved, int frames, std::int64_t firstFrame) override;

private:
    struct Impl;
    explicit DecodedAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

}  // namespace melodrix::media
