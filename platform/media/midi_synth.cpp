#include "platform/media/midi_synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fluidsynth.h>

#include "platform/media/rendered_tick_log.h"
#include "platform/media/song_loudness.h"
#include "platform/media/sound_font_finder.h"
#include "platform/media/sound_library_log.h"
#include "platform/media/sound_output.h"
#include "platform/media/sound_source.h"

namespace melodrix::media {

namespace {

// The synthesizer's own block: the player moves on once per block, so rendering in these steps
// keeps the tick log exact to 1.5 ms.
constexpr int kStepFrames = 64;
// About six seconds of steps: far more than any output's latency.
constexpr std::size_t kTickLogSteps = 4096;

constexpr int kMidiNoteOff = 0x80;
constexpr int kMidiNoteOn = 0x90;
constexpr int kMidiKeyPressure = 0xA0;
constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;
constexpr int kNotSounding = -1;

}  // namespace

struct MidiSynth::Impl : SoundSource {
    Options options;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::unique_ptr<SoundOutput> output;
    std::thread loader;

    mutable std::mutex readyMutex;
    mutable std::condition_variable readyCondition;
    std::atomic<bool> ready{false};
    std::string soundFont;
    std::string outputName;
    std::string problem;
    double loadSeconds = 0;

    // The song. Guarded by `mutex`, which rendering also holds, so that the player is never
    // created, stopped or deleted while the synthesizer renders.
    mutable std::mutex mutex;
    bool songWanted = false;  // a song was started and has not ended or been stopped
    std::vector<std::uint8_t> songFile;
    std::uint32_t lastTick = 0;
    SongEnd onEnd;
    fluid_player_t* player = nullptr;
    bool inTail = false;
    std::uint64_t tailFrames = 0;
    bool tailNatural = true;
    std::uint32_t renderedTick = 0;
    std::optional<std::chrono::steady_clock::time_point> firstRender;
    int transpose = 0;
    int tempoPercent = 100;
    int mutedChannel = -1;
    // The key each sounding note was started on, per channel and written key, so that its
    // release reaches it after a change of key.
    std::array<std::array<int, 128>, 16> soundingKey{};

    // The tick each step of output frames reached; `logMutex` is never held while taking `mutex`
    // or the output's lock.
    mutable std::mutex logMutex;
    RenderedTickLog tickLog{kTickLogSteps};

    void load();
    void beginSongLocked();
    // Ends the song; tells its owner why unless `reason` is empty (a stop asked for by it).
    void endSongLocked(std::optional<SongEndReason> reason);
    void afterStepLocked(std::int64_t frameEnd, int frames);
    bool render(float* interleaved, int frames, std::int64_t firstFrame) override;
    bool isDrumChannel(int channel) const;
    int playEvent(fluid_midi_event_t* event);
    static int playEventThunk(void* data, fluid_midi_event_t* event) {
        return static_cast<Impl*>(data)->playEvent(event);
    }
};

void MidiSynth::Impl::load() {
    const auto started = std::chrono::steady_clock::now();
    const auto fonts = findSoundFonts();
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", double{kSampleRate});
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setnum(settings, "synth.gain", kMidiSynthGain);
    if (!fonts.empty() && fonts.front().dynamicSampleLoading)
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    synth = new_fluid_synth(settings);
    if (synth) {
        for (const auto& font : fonts) {
            if (fluid_synth_sfload(synth, font.path.c_str(), 1) != FLUID_FAILED) {
                soundFont = font.path.string();
                break;
            }
        }
    }
    loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (soundFont.empty()) problem = missingSoundFontMessage();

    // The output opens on its own thread meanwhile; a song is begun only on an open output.
    while (!output->waitUntilReady(std::chrono::seconds(1))) {
    }
    outputName = output->name();
    {
        // Under the song lock, so that a song started meanwhile is either begun here or sees
        // `ready` and begins itself.
        std::lock_guard lock(mutex);
        if (songWanted && !player) beginSongLocked();
        ready = true;
    }
    { std::lock_guard lock(readyMutex); }
    readyCondition.notify_all();
    output->wake();
}

void MidiSynth::Impl::beginSongLocked() {
    inTail = false;
    tailFrames = 0;
    renderedTick = 0;
    firstRender.reset();
    for (auto& channel : soundingKey) channel.fill(kNotSounding);
    {
        std::lock_guard lock(logMutex);
        tickLog.clear();
    }
    if (!synth) {
        endSongLocked(SongEndReason::Refused);
        return;
    }
    player = new_fluid_player(synth);
    if (!player || fluid_player_add_mem(player, songFile.data(), songFile.size()) != FLUID_OK) {
        endSongLocked(SongEndReason::Refused);
        return;
    }
    fluid_player_set_playback_callback(player, &Impl::playEventThunk, this);
    fluid_player_set_tempo(player, FLUID_PLAYER_TEMPO_INTERNAL, tempoPercent / 100.0);
    if (fluid_player_play(player) != FLUID_OK) endSongLocked(SongEndReason::Refused);
}

void MidiSynth::Impl::endSongLocked(std::optional<SongEndReason> reason) {
    if (player) {
        // fluid_player_stop only pauses; the player is deleted so that nothing of it survives.
        fluid_player_stop(player);
        delete_fluid_player(player);
        player = nullptr;
    }
    if (synth) fluid_synth_all_sounds_off(synth, -1);
    songWanted = false;
    songFile.clear();
    songFile.shrink_to_fit();
    SongEnd callback = std::move(onEnd);
    onEnd = nullptr;
    if (reason && callback) callback(*reason);
}

bool MidiSynth::Impl::isDrumChannel(int channel) const {
    if (channel == kDrumChannel) return true;
    int font = 0;
    int bank = 0;
    int preset = 0;
    return fluid_synth_get_program(synth, channel, &font, &bank, &preset) == FLUID_OK &&
           bank >= kDrumBank;
}

// The player's events pass here on the rendering thread (with `mutex` held): notes are moved to
// the singer's key; everything else goes to the synthesizer unchanged.
int MidiSynth::Impl::playEvent(fluid_midi_event_t* event) {
    const int type = fluid_midi_event_get_type(event);
    const int channel = fluid_midi_event_get_channel(event);
    if ((type != kMidiNoteOn && type != kMidiNoteOff && type != kMidiKeyPressure) || channel < 0 ||
        channel >= 16)
        return fluid_synth_handle_midi_event(synth, event);
    const int key = fluid_midi_event_get_key(event);
    if (key < 0 || key > 127) return fluid_synth_handle_midi_event(synth, event);
    int& sounding = soundingKey[static_cast<std::size_t>(channel)][static_cast<std::size_t>(key)];
    int played = key;
    if (type == kMidiNoteOn && fluid_midi_event_get_velocity(event) > 0) {
        if (channel == mutedChannel) {
            sounding = kNotSounding;
            return FLUID_OK;  // the guide melody, muted
        }
        played = isDrumChannel(channel) ? key : key + transpose;
        if (played < 0 || played > 127) {
            sounding = kNotSounding;
            return FLUID_OK;  // shifted off the keyboard: not played
        }
        sounding = played;
    } else if (type == kMidiKeyPressure) {
        if (sounding == kNotSounding) return FLUID_OK;
        played = sounding;
    } else {  // a release, also written as a note-on with velocity 0
        if (sounding == kNotSounding) return FLUID_OK;
        played = sounding;
        sounding = kNotSounding;
    }
    fluid_midi_event_set_key(event, played);
    const int result = fluid_synth_handle_midi_event(synth, event);
    fluid_midi_event_set_key(event, key);  // the player keeps its events for the whole song
    return result;
}

void MidiSynth::Impl::afterStepLocked(std::int64_t frameEnd, int frames) {
    if (!player) return;
    if (!firstRender) firstRender = std::chrono::steady_clock::now();
    const int current = std::max(0, fluid_player_get_current_tick(player));
    const int status = fluid_player_get_status(player);
    renderedTick = std::max(renderedTick,
                            std::min<std::uint32_t>(static_cast<std::uint32_t>(current), lastTick));

    // The song ends for the program at its last event plus a short release tail, not when the
    // library's player gives up waiting for voices (its grace period is seconds long).
    if (!inTail &&
        (static_cast<std::uint32_t>(current) >= lastTick || status == FLUID_PLAYER_DONE)) {
        inTail = true;
        // A player that finished without moving at all could not read the file.
        tailNatural = current > 0 || lastTick == 0;
        if (tailNatural) renderedTick = lastTick;
    } else if (inTail) {
        tailFrames += static_cast<std::uint64_t>(frames);
        const auto tailLimit =
            static_cast<std::uint64_t>(kSampleRate * kReleaseTail.count() / 1000);
        if (tailFrames >= tailLimit || fluid_synth_get_active_voice_count(synth) == 0)
            endSongLocked(tailNatural ? SongEndReason::Natural : SongEndReason::Refused);
    }
    std::lock_guard lock(logMutex);
    tickLog.record(frameEnd, renderedTick);
}

bool MidiSynth::Impl::render(float* interleaved, int frames, std::int64_t firstFrame) {
    std::lock_guard lock(mutex);
    if (!player) return false;
    // Rendered to the end of the request even when the song ends inside it: the output counts
    // the whole request as rendered.
    for (int done = 0; done < frames; done += kStepFrames) {
        const int step = std::min(kStepFrames, frames - done);
        float* at = interleaved + 2 * static_cast<std::ptrdiff_t>(done);
        fluid_synth_write_float(synth, step, at, 0, 2, at, 1, 2);
        afterStepLocked(firstFrame + done + step, step);
    }
    return true;
}

MidiSynth::MidiSynth() : MidiSynth(Options{}) {}

MidiSynth::MidiSynth(Options options) : d(std::make_unique<Impl>()) {
    routeSoundLibraryLogs();
    d->options = options;
    SoundOutput::Options outputOptions;
    outputOptions.nullOnly = options.output == Output::Null;
    outputOptions.pace = options.pace;
    outputOptions.rendered = options.rendered;
    d->output = std::make_unique<SoundOutput>(std::move(outputOptions));
    d->loader = std::thread([impl = d.get()] { impl->load(); });
}

MidiSynth::~MidiSynth() {
    d->loader.join();
    d->output->detach(d.get());
    {
        std::lock_guard lock(d->mutex);
        d->endSongLocked(std::nullopt);
    }
    if (d->synth) delete_fluid_synth(d->synth);
    if (d->settings) delete_fluid_settings(d->settings);
}

bool MidiSynth::isReady() const { return d->ready; }

bool MidiSynth::waitUntilReady(std::chrono::milliseconds limit) const {
    std::unique_lock lock(d->readyMutex);
    return d->readyCondition.wait_for(lock, limit, [this] { return d->ready.load(); });
}

std::string MidiSynth::soundFont() const { return isReady() ? d->soundFont : std::string(); }
double MidiSynth::soundFontLoadSeconds() const { return isReady() ? d->loadSeconds : 0.0; }
std::string MidiSynth::outputName() const { return isReady() ? d->outputName : std::string(); }
std::string MidiSynth::problem() const { return isReady() ? d->problem : std::string(); }

void MidiSynth::startSong(std::vector<std::uint8_t> midiFile, std::uint32_t lastTick,
                          SongEnd onEnd) {
    {
        std::lock_guard lock(d->mutex);
        d->endSongLocked(SongEndReason::Superseded);
        d->songWanted = true;
        d->songFile = std::move(midiFile);
        d->lastTick = lastTick;
        d->onEnd = std::move(onEnd);
        d->firstRender.reset();
        {
            std::lock_guard logLock(d->logMutex);
            d->tickLog.clear();
        }
        // Before the SoundFont is in, the loader begins it.
        if (d->ready) d->beginSongLocked();
    }
    // Outside the song lock: the output takes its own lock, which its rendering holds while it
    // takes the song lock.
    d->output->attach(d.get());
}

void MidiSynth::stopSong() {
    bool wasPlaying = false;
    {
        std::lock_guard lock(d->mutex);
        wasPlaying = d->songWanted;
        d->endSongLocked(std::nullopt);
    }
    // Only a song of its own is silenced: the output may be starting another source's.
    if (d->ready && wasPlaying) d->output->silence();
}

SoundOutput& MidiSynth::output() const { return *d->output; }

std::uint32_t MidiSynth::songTick() const {
    if (!d->ready) return 0;
    const std::int64_t heard = d->output->heardFrames();
    std::lock_guard lock(d->logMutex);
    return d->tickLog.tickAt(heard);
}

void MidiSynth::setTranspose(int semitones) {
    std::lock_guard lock(d->mutex);
    d->transpose = std::clamp(semitones, -12, 12);
}

void MidiSynth::setTempoPercent(int percent) {
    std::lock_guard lock(d->mutex);
    d->tempoPercent = std::clamp(percent, 50, 200);
    if (d->player)
        fluid_player_set_tempo(d->player, FLUID_PLAYER_TEMPO_INTERNAL, d->tempoPercent / 100.0);
}

void MidiSynth::setMutedChannel(int channel) {
    std::lock_guard lock(d->mutex);
    d->mutedChannel = channel >= 0 && channel < 16 ? channel : -1;
    if (d->mutedChannel < 0 || !d->synth) return;
    auto& sounding = d->soundingKey[static_cast<std::size_t>(d->mutedChannel)];
    for (int& key : sounding) {
        if (key == kNotSounding) continue;
        fluid_synth_noteoff(d->synth, d->mutedChannel, key);
        key = kNotSounding;
    }
}

std::optional<std::chrono::steady_clock::time_point> MidiSynth::songFirstRender() const {
    std::lock_guard lock(d->mutex);
    return d->firstRender;
}

}  // namespace melodrix::media
