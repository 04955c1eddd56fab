// Where the synthesizer's samples go: a sound server, a card or nowhere at real-time pace. An
// output pulls stereo frames from its source on a thread of its own, runs only while the source
// has something to play, and says how much of what it pulled has been heard by now.
// Thread: create and destroy on one thread; wake(), silence() and heardFrames() from any thread,
// but never while holding a lock that the source's render takes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace melodrix::media {

class AudioOutput {
public:
    // Renders `frames` interleaved stereo float frames (left, right, left, ...); returns false,
    // leaving the buffer untouched, when there is nothing to play. Called on the output's thread.
    using Render = std::function<bool(float* interleaved, int frames)>;

    virtual ~AudioOutput() = default;

    // The back end's name: "pulseaudio", "alsa" or "null".
    virtual std::string name() const = 0;
    // The source has something to play again: the output resumes pulling.
    virtual void wake() = 0;
    // Drops what is buffered and not yet heard, so that a stopped song falls silent at once.
    virtual void silence() = 0;
    // How many of the frames rendered so far (counting only renders that returned true) have
    // reached the listener by now, as the back end reports its latency. Never ahead of the sound.
    virtual std::int64_t heardFrames() const = 0;
    // True once the back end has lost its device or server and carries on as a null output.
    virtual bool lost() const { return false; }
};

// Opens the first back end that answers, in order of preference: the PulseAudio protocol (served
// by PulseAudio itself or by PipeWire's pipewire-pulse), then the ALSA card, then the null output.
// `pace` is the null output's (see NullAudioOutput). `nullOnly` skips the devices.
std::unique_ptr<AudioOutput> openAudioOutput(bool nullOnly, double sampleRate, double pace,
                                             AudioOutput::Render render);

}  // namespace melodrix::media
