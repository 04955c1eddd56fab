/*
 * Finds how loud a song is, as integrated loudness and sample peak, and turns that into a playback
 * gain. An audio file's ReplayGain tags are used if they can be read; otherwise the file is
 * decoded from start to end through a Meter. A MIDI file is rendered by a synthesizer of its own
 * and measured the same way. Each source yields a SongLoudness or nothing, and loudnessGainDb()
 * works on the result whatever its source.
 */
#include "platform/media/song_loudness.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

#include <ebur128.h>
#include <fluidsynth.h>

#include "platform/media/decoded_audio.h"
#include "platform/media/sound_output.h"

namespace melodrix::media {

namespace {

constexpr int kRate = SoundOutput::kSampleRate;
constexpr int kBlockFrames = 4096;
// Voices still sounding after a MIDI song's last event: as long as the synthesizer gives them.
constexpr int kMidiTailFrames = kRate / 2;
// A MIDI file that plays longer than this is looped or broken; what came before is enough.
constexpr std::int64_t kMaxMidiFrames = std::int64_t{kRate} * 3600;

// Owns one stereo measurement: blocks go in through add(), and result() reads the totals. The two
// mode flags are what the loudness and peak queries in result() need.
struct Meter {
    struct Free {
        void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
    };
    std::unique_ptr<ebur128_state, Free> state{
        ebur128_init(2, kRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK)};

    // `frames` counts left and right pairs, so `interleaved` holds twice as many floats.
    void add(const float* interleaved, int frames) {
        ebur128_add_frames_float(state.get(), interleaved, static_cast<std::size_t>(frames));
    }
    std::optional<SongLoudness> result() const {
        if (!state) return std::nullopt;
        SongLoudness loudness;
        double peak = 0;
        for (unsigned channel = 0; channel < 2; ++channel) {
            double channelPeak = 0;
            if (ebur128_sample_peak(state.get(), channel, &channelPeak) != EBUR128_SUCCESS)
                return std::nullopt;
            // The louder channel counts, since one gain is worked out for both.
            peak = std::max(peak, channelPeak);
        }
        if (ebur128_loudness_global(state.get(), &loudness.lufs) != EBUR128_SUCCESS)
            return std::nullopt;
        // Silence has no logarithm; minus infinity stands for it, and loudnessGainDb() copes with
        // that.
        loudness.peakDbfs = peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL;
        return loudness;
    }
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A whole decimal number of the text, nothing for anything else. A leading '+' is allowed.
std::optional<double> readDecimal(std::string_view text) {
    // std::from_chars doesn't accept a leading plus sign.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The end check refuses trailing text such as "3.5x"; the finite check refuses "inf" and
    // "nan", which from_chars does read.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

// The factor for amplitudes, not power: 20 dB gives 10, -20 dB gives 0.1.
double linearGain(double db) { return std::pow(10.0, db / 20.0); }

double loudnessGainDb(const SongLoudness& loudness, double targetLufs) {
    // A silent song measures minus infinity; it is left as it is rather than raised without limit.
    if (!std::isfinite(loudness.lufs)) return 0.0;
    const double wanted = targetLufs - loudness.lufs;
    // Turning down can't push the peak up, so it needs no look at the ceiling.
    if (wanted <= 0) return wanted;
    const double room = kPeakCeilingDbfs - loudness.peakDbfs;  // +inf for a silent peak
    // A song 6 dB under the target with 2 dB of room is raised by 2 dB at most. One whose peak is
    // already over the ceiling has negative room and gets 0: it is too quiet, so it isn't turned
    // down further.
    return std::max(0.0, std::min({wanted, room, kMaxGainDb}));
}

std::optional<SongLoudness> loudnessFromReplayGain(std::string_view gain, std::string_view peak) {
    gain = trimmed(gain);
    // "dB" in any letter case, with or without a space before it.
    if (gain.size() >= 2) {
        const auto unit = gain.substr(gain.size() - 2);
        if ((unit[0] == 'd' || unit[0] == 'D') && (unit[1] == 'b' || unit[1] == 'B'))
            gain = trimmed(gain.substr(0, gain.size() - 2));
    }
    const auto db = readDecimal(gain);
    if (!db || std::abs(*db) > 60) return std::nullopt;
    // The tag holds the change needed, so the loudness is the reference less the gain: "-6.5 dB"
    // gives -18 + 6.5 = -11.5 LUFS.
    SongLoudness loudness;
    // ReplayGain 2.0 gives the gain to its -18 LUFS reference.
    loudness.lufs = -18.0 - *db;
    // Without a peak tag full scale is assumed, which leaves the least room for raising among
    // peaks that don't exceed it.
    loudness.peakDbfs = 0.0;
    peak = trimmed(peak);
    if (!peak.empty()) {
        const auto linear = readDecimal(peak);
        // A peak that is present but unusable rejects the gain too, and audioFileLoudness() then
        // measures the file.
        if (!linear || *linear <= 0 || *linear > 100) return std::nullopt;
        // The tag is linear: 0.5 is about -6 dBFS, and values above 1 come out positive.
        loudness.peakDbfs = 20 * std::log10(*linear);
    }
    return loudness;
}

std::optional<SongLoudness> soundLoudness(std::span<const float> interleaved) {
    if (interleaved.size() < 2) return std::nullopt;
    Meter meter;
    meter.add(interleaved.data(), static_cast<int>(interleaved.size() / 2));
    return meter.result();
}

std::optional<SongLoudness> audioFileLoudness(const std::string& path, std::stop_token stop,
                                              std::string* source) {
    auto audio = DecodedAudio::open(path, nullptr);
    if (!audio) return std::nullopt;
    // Looked at first because a usable tag spares decoding the whole file.
    if (const auto gain = audio->tag("REPLAYGAIN_TRACK_GAIN"); !gain.empty()) {
        if (auto tagged = loudnessFromReplayGain(gain, audio->tag("REPLAYGAIN_TRACK_PEAK"))) {
            if (source) *source = "replaygain";
            return tagged;
        }
    }
    Meter meter;
    bool ended = false;
    audio->start([&ended](DecodedAudio::EndReason) { ended = true; });
    std::vector<float> block(2 * kBlockFrames);
    std::int64_t frames = 0;
    while (!ended) {
        // A stop or a failed render gives nothing, not the loudness of the part heard so far.
        if (stop.stop_requested() || !audio->render(block.data(), kBlockFrames, frames))
            return std::nullopt;
        frames += kBlockFrames;
        // The block in which the end falls is still measured, and measured whole.
        meter.add(block.data(), kBlockFrames);
    }
    if (audio->renderedMs() == 0) return std::nullopt;
    if (source) *source = "measured";
    return meter.result();
}

std::optional<SongLoudness> midiFileLoudness(std::span<const std::uint8_t> midiFile,
                                             const std::string& soundFont, std::stop_token stop) {
    if (soundFont.empty() || midiFile.empty()) return std::nullopt;
    // Frees in the reverse order of creation, as the player uses the synthesizer and that uses the
    // settings. Every return below goes through it.
    struct Library {
        fluid_settings_t* settings = new_fluid_settings();
        fluid_synth_t* synth = nullptr;
        fluid_player_t* player = nullptr;
        ~Library() {
            if (player) delete_fluid_player(player);
            if (synth) delete_fluid_synth(synth);
            if (settings) delete_fluid_settings(settings);
        }
    } fluid;
    if (!fluid.settings) return std::nullopt;
    fluid_settings_setnum(fluid.settings, "synth.sample-rate", double{kRate});
    fluid_settings_setnum(fluid.settings, "synth.gain", kMidiSynthGain);
    // The player advances with the samples rendered, not with the system clock, so the loop below
    // can run faster than real time and still keep the song's timing.
    fluid_settings_setstr(fluid.settings, "player.timing-source", "sample");
    // Only the instruments the song uses are read from the SoundFont.
    fluid_settings_setint(fluid.settings, "synth.dynamic-sample-loading", 1);
    fluid.synth = new_fluid_synth(fluid.settings);
    if (!fluid.synth || fluid_synth_sfload(fluid.synth, soundFont.c_str(), 1) == FLUID_FAILED)
        return std::nullopt;
    fluid.player = new_fluid_player(fluid.synth);
    if (!fluid.player ||
        fluid_player_add_mem(fluid.player, midiFile.data(), midiFile.size()) != FLUID_OK ||
        fluid_player_play(fluid.player) != FLUID_OK)
        return std::nullopt;
    Meter meter;
    std::vector<float> left(kBlockFrames), right(kBlockFrames), both(2 * kBlockFrames);
    std::int64_t frames = 0;
    int tail = kMidiTailFrames;
    // Reaching the length limit ends the loop but still gives a result from what was rendered,
    // unlike a stop request.
    while (tail > 0 && frames < kMaxMidiFrames) {
        if (stop.stop_requested()) return std::nullopt;
        // Checked before rendering, so the block in which the player finishes doesn't shorten the
        // tail. The tail runs in whole blocks and is thus rounded up.
        if (fluid_player_get_status(fluid.player) != FLUID_PLAYER_PLAYING) tail -= kBlockFrames;
        fluid_synth_write_float(fluid.synth, kBlockFrames, left.data(), 0, 1, right.data(), 0, 1);
        // The synthesizer fills one buffer for each channel, while the meter takes them
        // interleaved.
        for (std::size_t i = 0; i < left.size(); ++i) {
            both[2 * i] = left[i];
            both[2 * i + 1] = right[i];
        }
        meter.add(both.data(), kBlockFrames);
        frames += kBlockFrames;
    }
    return meter.result();
}

}  // namespace melodrix::media
