// The program's one FluidSynth synthesizer. It loads the SoundFont once, on its own thread, as soon
// as it is created; it is one source (sound_source.h) of the program's one sound output, which it
// creates and which other sources (decoded audio files) share (sound_output.h); and it plays one
// MIDI song at a time from memory, in its own key and tempo or shifted by the singer's.
// Thread: construct, destroy and call every member from one thread (the UI thread), except where a
// member says "any thread". Rendering, song timing and the song-end callback run on the output's
// own thread; the UI never waits for the SoundFont.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace melodrix::media {

class SoundOutput;

class MidiSynth {
public:
    enum class Output {
        // The sound server or card when one answers, else the null output (audio_output.h).
        // The environment variable MELODRIX_NULL_AUDIO (any value) forces the null output.
        Automatic,
        Null,  // always the null output (tests, benchmarks, servers)
    };
    struct Options {
        Output output = Output::Automatic;
        // Pace of the null output: 1 = real time, k > 1 = k times faster, 0 = as fast as the
        // processor renders (tests that only need the end of a song).
        double pace = 1.0;
        // Given every stretch of sound the output renders, of any source (interleaved stereo,
        // 44.1 kHz), on the rendering thread; for tools that keep the sound.
        std::function<void(const float* interleaved, int frames)> rendered;
    };
    static constexpr int kSampleRate = 44100;

    enum class SongEndReason {
        Natural,     // the last event was played and its release tail has passed
        Refused,     // the library could not play the file at all
        Superseded,  // another song was started over it
    };
    // Called at most once per song, on the rendering thread or inside startSong(), with the
    // synthesizer's lock held: it must only post to another thread and return.
    using SongEnd = std::function<void(SongEndReason reason)>;

    // Release tail after the last event: voices that still sound are given this long to die away.
    static constexpr std::chrono::milliseconds kReleaseTail{500};

    MidiSynth();  // automatic output at real-time pace
    explicit MidiSynth(Options options);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // True once the SoundFont (if any) has loaded and the output runs. Any thread.
    bool isReady() const;
    // Waits at most `limit` for isReady(); for tools, tests and benchmarks, never the UI.
    bool waitUntilReady(std::chrono::milliseconds limit) const;
    // Filled in once ready: the SoundFont used (empty when none was found), its load time, the
    // output's name ("pulseaudio", "alsa" or "null") and, without a SoundFont, the message
    // for the user (Russian; empty otherwise).
    std::string soundFont() const;
    double soundFontLoadSeconds() const;
    std::string outputName() const;
    std::string problem() const;
    // The sound output the synthesizer plays into, shared with the other sources. Any thread.
    SoundOutput& output() const;

    // Starts `midiFile` (a whole standard MIDI file) from its start; a song still playing is cut
    // off and told so (Superseded). `lastTick` is the file's last event, where the song ends for
    // the program. Before the SoundFont has loaded the song waits and starts when it has.
    // Never throws; a file the library refuses ends through `onEnd(Refused)`.
    void startSong(std::vector<std::uint8_t> midiFile, std::uint32_t lastTick, SongEnd onEnd);
    // Stops the current song at once and silences it; its callback is not called. Safe without one.
    void stopSong();
    // Ticks of the current song heard by now: rendered ticks less the output's latency, so never
    // ahead of the sound; 0 before its first block is heard, never beyond its last tick. Any
    // thread (it may wait for a render of a few milliseconds).
    std::uint32_t songTick() const;

    // The singer's key and tempo, for the current song and those started after: `semitones`
    // shifts every note except the drums' (channel 10 and drum banks), clamped to -12..12;
    // `percent` scales the song's tempo, clamped to 50..200. Ticks stay the song's own.
    // Notes already sounding keep their pitch until released.
    void setTranspose(int semitones);
    void setTempoPercent(int percent);
    // The channel (0..15) whose notes are not played, for the current song and those started
    // after; -1 plays every channel. Its notes sounding when it is muted are released at once.
    void setMutedChannel(int channel);
    // When the first block of the current song was rendered (for the start-latency benchmark).
    std::optional<std::chrono::steady_clock::time_point> songFirstRender() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace melodrix::media
