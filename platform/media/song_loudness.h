// Every song at about the same loudness: a song's EBU R128 integrated loudness and sample peak,
// measured once (decoded audio through libebur128, a MIDI file rendered by a FluidSynth of its
// own) or read from its ReplayGain tags, and the gain that brings it to the target.
// Thread: the measuring functions run for seconds and are meant for a worker thread; they stop
// early when asked through their stop token. Everything else is plain and thread-free.
// Units: loudness in LUFS, peaks in dBFS, gains in dB unless a name says linear.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace melodrix::media {

// Where every song is brought: the ReplayGain 2.0 reference, so tagged files need no conversion,
// and low enough that most recordings are turned down rather than up.
inline constexpr double kTargetLufs = -18.0;
// A song raised to the target keeps its loudest sample this far below full scale; the margin
// covers the overshoot between samples that the sample peak does not see.
inline constexpr double kPeakCeilingDbfs = -1.0;
// Nothing is raised more than this: beyond it a file is mostly noise or silence.
inline constexpr double kMaxGainDb = 24.0;
// The FluidSynth gain every MIDI song renders with (FluidSynth's own is 0.2): the demo songs
// land near the target before their own correction is known, peaks some 5 dB below full scale.
inline constexpr double kMidiSynthGain = 1.3;

struct SongLoudness {
    double lufs = kTargetLufs;  // integrated loudness; -inf for silence
    double peakDbfs = 0.0;      // the loudest sample of either channel; -inf for silence
    bool operator==(const SongLoudness&) const = default;
};

// The gain that brings `loudness` to `targetLufs`: cuts as deep as needed, raises no further
// than keeps the peak at kPeakCeilingDbfs and never beyond kMaxGainDb. 0 for silence.
double loudnessGainDb(const SongLoudness& loudness, double targetLufs = kTargetLufs);
double linearGain(double db);

// A song's loudness from its REPLAYGAIN_TRACK_GAIN ("-7.25 dB") and REPLAYGAIN_TRACK_PEAK
// ("0.988", linear; empty when missing, then taken as full scale). Nothing when the gain does
// not read as a number of dB within +-60 or the peak as a positive number.
std::optional<SongLoudness> loudnessFromReplayGain(std::string_view gain, std::string_view peak);

// The loudness of stereo sound at 44.1 kHz (interleaved); nothing when there is none.
std::optional<SongLoudness> soundLoudness(std::span<const float> interleaved);

// The loudness of an audio file (anything DecodedAudio opens): its ReplayGain tags when it has
// them, else measured over the whole file. Nothing when it cannot be decoded or when stopped;
// `source` (may be null) says "replaygain" or "measured".
std::optional<SongLoudness> audioFileLoudness(const std::string& path, std::stop_token stop,
                                              std::string* source = nullptr);

// The loudness of a standard MIDI file as the program's synthesizer plays it with the SoundFont
// at `soundFont` (kMidiSynthGain, 44.1 kHz), rendered as fast as the processor goes. Nothing
// when the file or the SoundFont cannot be played, or when stopped.
std::optional<SongLoudness> midiFileLoudness(std::span<const std::uint8_t> midiFile,
                                             const std::string& soundFont, std::stop_token stop);

// Where measured loudness is kept from one run to the next (the program keeps a small file in the
// user data folder). Called on the measuring threads, possibly two at once.
class LoudnessMemory {
public:
    virtual ~LoudnessMemory() = default;
    // The loudness kept for the file at `path`, if any; `identity` receives the name under which
    // keep() stores it (empty when the file cannot be named, then nothing is kept).
    virtual std::optional<SongLoudness> recall(const std::string& path, std::string* identity) = 0;
    virtual void keep(const std::string& identity, const SongLoudness& loudness) = 0;
};

}  // namespace melodrix::media
