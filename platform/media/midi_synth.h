// The program's one FluidSynth synthesizer. It loads the SoundFont once, on its own thread, as soon
// as it is created; renders to the system's sound output or, where there is none, to a null output
// that consumes samples at real-time pace; and plays one MIDI song at a time from memory.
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

class MidiSynth {
public:
    enum class Output {
        // The sound server or card when one answers, else the null output. The environment
        // variable MELODRIX_NULL_AUDIO (any value) forces the null output.
        Automatic,
        Null,       // always the null output (tests, benchmarks, servers)
    };
    struct Options {
        Output output = Output::Automatic;
        // Pace of the null output: 1 = real time, k > 1 = k times faster, 0 = as fast as the
        // processor renders (tests that only need the end of a song).
        double pace = 1.0;
    };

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
    // output's name ("null" or a FluidSynth driver name) and, without a SoundFont, the message
    // for the user (Russian; empty otherwise).
    std::string soundFont() const;
    double soundFontLoadSeconds() const;
    std::string outputName() const;
    std::string problem() const;

    // Starts `midiFile` (a whole standard MIDI file) from its start; a song still playing is cut
    // off and told so (Superseded). `lastTick` is the file's last event, where the song ends for
    // the program. Before the SoundFont has loaded the song waits and starts when it has.
    // Never throws; a file the library refuses ends through `onEnd(Refused)`.
    void startSong(std::vector<std::uint8_t> midiFile, std::uint32_t lastTick, SongEnd onEnd);
    // Stops the current song at once and silences it; its callback is not called. Safe without one.
    void stopSong();
    // Ticks played of the current song: 0 before its first rendered block, never beyond its last
    // tick, never decreasing during a song. Any thread.
    std::uint32_t songTick() const;
    // When the first block of the current song was rendered (for the start-latency benchmark).
    std::optional<std::chrono::steady_clock::time_point> songFirstRender() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace melodrix::media
