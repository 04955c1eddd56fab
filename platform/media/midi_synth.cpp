#include "platform/media/midi_synth.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <fluidsynth.h>

#include "platform/media/null_audio_output.h"
#include "platform/media/sound_font_finder.h"

namespace melodrix::media {

namespace {

constexpr double kSampleRate = 44100.0;

void quietLog(int, const char*, void*) {}

// FluidSynth reports to stderr by default; a missing sound server is an everyday case here, not
// something to print. MELODRIX_FLUID_LOG=1 brings the library's messages back for debugging.
void routeLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("MELODRIX_FLUID_LOG"))
            return;
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, quietLog, nullptr);
    });
}

}  // namespace

struct MidiSynth::Impl {
    Options options;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    std::unique_ptr<NullAudioOutput> nullOutput;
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
    std::atomic<std::uint32_t> tick{0};
    std::optional<std::chrono::steady_clock::time_point> firstRender;

    void load();
    void openOutput();
    void beginSongLocked();
    // Ends the song; tells its owner why unless `reason` is empty (a stop asked for by it).
    void endSongLocked(std::optional<SongEndReason> reason);
    void afterRenderLocked(int frames);
    bool renderNull(float* left, float* right, int frames);
    static int renderDriver(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
};

void MidiSynth::Impl::load()
{
    const auto started = std::chrono::steady_clock::now();
    const auto fonts = findSoundFonts();
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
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
    loadSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (soundFont.empty())
        problem = missingSoundFontMessage();

    openOutput();
    {
        // Under the song lock, so that a song started meanwhile is either begun here or sees
        // `ready` and begins itself.
        std::lock_guard lock(mutex);
        if (songWanted && !player)
            beginSongLocked();
        ready = true;
    }
    {
        std::lock_guard lock(readyMutex);
    }
    readyCondition.notify_all();
    if (nullOutput)
        nullOutput->wake();
}

void MidiSynth::Impl::openOutput()
{
    if (synth && options.output == Output::Automatic && !std::getenv("MELODRIX_NULL_AUDIO")) {
        // Sound servers first, then the card itself; the first that starts is used.
        for (const char* name : {"pipewire", "pulseaudio", "alsa"}) {
            if (fluid_settings_setstr(settings, "audio.driver", name) != FLUID_OK)
                continue;
            driver = new_fluid_audio_driver2(settings, &Impl::renderDriver, this);
            if (driver) {
                outputName = name;
                return;
            }
        }
    }
    outputName = "null";
    nullOutput = std::make_unique<NullAudioOutput>(
        kSampleRate, options.pace,
        [this](float* left, float* right, int frames) { return renderNull(left, right, frames); });
}

void MidiSynth::Impl::beginSongLocked()
{
    inTail = false;
    tailFrames = 0;
    tick = 0;
    firstRender.reset();
    if (!synth) {
        endSongLocked(SongEndReason::Refused);
        return;
    }
    player = new_fluid_player(synth);
    if (!player || fluid_player_add_mem(player, songFile.data(), songFile.size()) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK) {
        endSongLocked(SongEndReason::Refused);
        return;
    }
}

void MidiSynth::Impl::endSongLocked(std::optional<SongEndReason> reason)
{
    if (player) {
        // fluid_player_stop only pauses; the player is deleted so that nothing of it survives.
        fluid_player_stop(player);
        delete_fluid_player(player);
        player = nullptr;
    }
    if (synth)
        fluid_synth_all_sounds_off(synth, -1);
    songWanted = false;
    songFile.clear();
    songFile.shrink_to_fit();
    SongEnd callback = std::move(onEnd);
    onEnd = nullptr;
    if (reason && callback)
        callback(*reason);
}

void MidiSynth::Impl::afterRenderLocked(int frames)
{
    if (!player)
        return;
    if (!firstRender)
        firstRender = std::chrono::steady_clock::now();
    const int current = std::max(0, fluid_player_get_current_tick(player));
    const int status = fluid_player_get_status(player);
    const auto clamped = std::min<std::uint32_t>(static_cast<std::uint32_t>(current), lastTick);
    if (clamped > tick.load(std::memory_order_relaxed))
        tick.store(clamped, std::memory_order_relaxed);

    // The song ends for the program at its last event plus a short release tail, not when the
    // library's player gives up waiting for voices (its grace period is seconds long).
    if (!inTail && (static_cast<std::uint32_t>(current) >= lastTick ||
                    status == FLUID_PLAYER_DONE)) {
        inTail = true;
        // A player that finished without moving at all could not read the file.
        tailNatural = current > 0 || lastTick == 0;
        if (tailNatural)
            tick.store(lastTick, std::memory_order_relaxed);
        return;
    }
    if (inTail) {
        tailFrames += static_cast<std::uint64_t>(frames);
        const auto tailLimit =
            static_cast<std::uint64_t>(kSampleRate * kReleaseTail.count() / 1000.0);
        if (tailFrames >= tailLimit || fluid_synth_get_active_voice_count(synth) == 0)
            endSongLocked(tailNatural ? SongEndReason::Natural : SongEndReason::Refused);
    }
}

bool MidiSynth::Impl::renderNull(float* left, float* right, int frames)
{
    std::lock_guard lock(mutex);
    if (!player)
        return false;
    fluid_synth_write_float(synth, frames, left, 0, 1, right, 0, 1);
    afterRenderLocked(frames);
    return true;
}

int MidiSynth::Impl::renderDriver(void* data, int len, int nfx, float* fx[], int nout,
                                  float* out[])
{
    auto* self = static_cast<Impl*>(data);
    // The driver hands over buffers that the synthesizer adds into: clear them first.
    for (int i = 0; i < nfx; ++i)
        std::memset(fx[i], 0, sizeof(float) * static_cast<std::size_t>(len));
    for (int i = 0; i < nout; ++i)
        std::memset(out[i], 0, sizeof(float) * static_cast<std::size_t>(len));
    std::lock_guard lock(self->mutex);
    const int result = fluid_synth_process(self->synth, len, nfx, fx, nout, out);
    self->afterRenderLocked(len);
    return result;
}

MidiSynth::MidiSynth() : MidiSynth(Options{}) {}

MidiSynth::MidiSynth(Options options) : d(std::make_unique<Impl>())
{
    routeLibraryLog();
    d->options = options;
    d->loader = std::thread([impl = d.get()] { impl->load(); });
}

MidiSynth::~MidiSynth()
{
    d->loader.join();
    if (d->driver)
        delete_fluid_audio_driver(d->driver);
    d->nullOutput.reset();
    {
        std::lock_guard lock(d->mutex);
        d->endSongLocked(std::nullopt);
    }
    if (d->synth)
        delete_fluid_synth(d->synth);
    if (d->settings)
        delete_fluid_settings(d->settings);
}

bool MidiSynth::isReady() const { return d->ready; }

bool MidiSynth::waitUntilReady(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(d->readyMutex);
    return d->readyCondition.wait_for(lock, limit, [this] { return d->ready.load(); });
}

std::string MidiSynth::soundFont() const { return isReady() ? d->soundFont : std::string(); }
double MidiSynth::soundFontLoadSeconds() const { return isReady() ? d->loadSeconds : 0.0; }
std::string MidiSynth::outputName() const { return isReady() ? d->outputName : std::string(); }
std::string MidiSynth::problem() const { return isReady() ? d->problem : std::string(); }

void MidiSynth::startSong(std::vector<std::uint8_t> midiFile, std::uint32_t lastTick,
                          SongEnd onEnd)
{
    {
        std::lock_guard lock(d->mutex);
        d->endSongLocked(SongEndReason::Superseded);
        d->songWanted = true;
        d->songFile = std::move(midiFile);
        d->lastTick = lastTick;
        d->onEnd = std::move(onEnd);
        d->tick = 0;
        d->firstRender.reset();
        if (!d->ready)
            return;  // the loader starts it when the SoundFont is in
        d->beginSongLocked();
    }
    if (d->nullOutput)
        d->nullOutput->wake();
}

void MidiSynth::stopSong()
{
    std::lock_guard lock(d->mutex);
    d->endSongLocked(std::nullopt);
}

std::uint32_t MidiSynth::songTick() const { return d->tick.load(std::memory_order_relaxed); }

std::optional<std::chrono::steady_clock::time_point> MidiSynth::songFirstRender() const
{
    std::lock_guard lock(d->mutex);
    return d->firstRender;
}

}  // namespace melodrix::media
