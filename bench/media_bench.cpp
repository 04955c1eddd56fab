// Figures of the media device on the null output: SoundFont load times, song start latency,
// position accuracy against the tempo map over a song with tempo changes, CPU while playing.
// Usage: media_bench [--quick] [--server]   (--quick: fewer repetitions and a shorter song;
// --server: the sound server or card as the program finds it, instead of the null output)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "bench/bench_event_loop.h"
#include "bench/bench_measure.h"
#include "platform/media/media_device.h"
#include "platform/media/midi_synth.h"
#include "platform/media/sound_font_finder.h"
#include "platform/media/system_media_device.h"
#include "tests/support/midi_song_builder.h"

using namespace melodrix::media;
using Clock = std::chrono::steady_clock;
using melodrix::bench::cpuSeconds;
using melodrix::bench::median;
using melodrix::bench::runUntil;

namespace {

// A band of four channels and drums, with the tempo changing every four bars.
std::vector<std::uint8_t> benchSong(int bars) {
    // Ticks per quarter note: a bar of four beats is 1920 ticks, so bar 2 starts at tick 3840, and
    // a sixteenth is 120.
    const int division = 480;
    MidiSongBuilder song(division);
    const double tempos[] = {100, 140, 75, 200, 120};
    song.program(0, 0, 0).program(0, 32, 1).program(0, 48, 2).program(0, 73, 3);
    for (int bar = 0; bar < bars; ++bar) {
        const auto start = static_cast<std::uint32_t>(bar * 4 * division);
        // The tempo index moves on every fourth bar. The full 20 bars use all five tempos once,
        // while the quick 8 bars reach only 100 and 140.
        if (bar % 4 == 0) song.tempo(start, tempos[(bar / 4) % 5]);
        for (int beat = 0; beat < 4; ++beat) {
            const std::uint32_t at = start + static_cast<std::uint32_t>(beat * division);
            // Ending 20 ticks before the next beat releases each chord key before the same key is
            // struck again.
            for (int key : {60, 64, 67}) song.note(at, division - 20, key + bar % 5, 0, 80);
            song.note(at, division / 2, 36 + bar % 5, 1, 100);
            // Held for two beats, so it sounds over the following note. The key rises with the
            // beat, so overlapping notes never share a key.
            song.note(at, division * 2, 55 + beat, 2, 60);
            song.note(at + division / 2, division / 2 - 10, 72 + beat, 3, 90);
            song.note(at, 60, 36, 9, 110);
            song.note(at + division / 2, 60, 42, 9, 90);
        }
    }
    return song.endAt(static_cast<std::uint32_t>(bars * 4 * division)).bytes();
}

// Each repeat builds a new synthesizer, so every figure is a load from the start. The time is the
// one the synthesizer reports for the font itself, not the time taken by this loop.
void soundFontLoadTimes(int repeats) {
    std::printf("SoundFont load (off the UI thread), median of %d:\n", repeats);
    const auto fonts = findSoundFonts();
    if (fonts.empty()) std::printf("  none found\n");
    for (const auto& font : fonts) {
        std::vector<double> seconds;
        for (int i = 0; i < repeats; ++i) {
            // The environment variable selects the font, so it has to be set before the
            // synthesizer is constructed.
            setenv("MELODRIX_SOUNDFONT", font.path.c_str(), 1);
            MidiSynth synth(MidiSynth::Options{MidiSynth::Output::Null, 1.0});
            synth.waitUntilReady(std::chrono::seconds(60));
            seconds.push_back(synth.soundFontLoadSeconds());
        }
        // Cleared so that the synthesizer main creates afterwards does not inherit the last font
        // tried here.
        unsetenv("MELODRIX_SOUNDFONT");
        std::printf("  %-45s %7.3f s%s\n", font.path.c_str(), median(seconds),
                    font.dynamicSampleLoading ? " (dynamic sample loading)" : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool quick = false;
    bool server = false;
    for (int i = 1; i < argc; ++i) {
        quick = quick || std::string(argv[i]) == "--quick";
        server = server || std::string(argv[i]) == "--server";
    }
    const int repeats = quick ? 5 : 21;

    if (!server) soundFontLoadTimes(quick ? 1 : 3);

    // Declared before the device that is built on it, so it is destroyed after the device.
    MidiSynth synth(
        MidiSynth::Options{server ? MidiSynth::Output::Automatic : MidiSynth::Output::Null, 1.0});
    synth.waitUntilReady(std::chrono::seconds(60));
    std::printf("synth: SoundFont %s, output %s\n",
                synth.soundFont().empty() ? "none" : synth.soundFont().c_str(),
                synth.outputName().c_str());
    {
        // Ready and idle: no song, the output stopped.
        const double idleCpu0 = cpuSeconds();
        const auto idle0 = Clock::now();
        // The condition is never true, so this runs the event loop for the full 3 or 10 seconds.
        runUntil([] { return false; }, quick ? 3000 : 10000);
        const double idleWall = std::chrono::duration<double>(Clock::now() - idle0).count();
        std::printf(
            "CPU idle (synthesizer ready, no song) on the %s output: %.2f %% of one core "
            "(target <= 1 %%)\n",
            synth.outputName().c_str(), 100.0 * (cpuSeconds() - idleCpu0) / idleWall);
    }

    const auto folder = std::filesystem::temp_directory_path() / "melodrix_media_bench";
    std::filesystem::create_directories(folder);
    const auto songPath = folder / "bench.mid";
    const auto bytes = benchSong(quick ? 8 : 20);
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the device opens it.
    std::ofstream(songPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const QString song = QString::fromStdString(songPath.string());

    SystemMediaDevice device(synth);
    // Zero means that no done signal has arrived yet. It must be reset before each run, or the
    // waits below would end at once on the previous run's code.
    int doneCode = 0;
    QObject::connect(&device, &MediaDevice::done, [&](int code) { doneCode = code; });

    // Song start: Open + Play until the first block of the song has been rendered.
    std::vector<double> startMs;
    for (int i = 0; i < repeats; ++i) {
        device.setFileName(song);
        doneCode = 0;
        const auto t0 = Clock::now();
        device.open();
        device.play();
        // This only waits for the render to happen. The latency is taken from the time point the
        // synthesizer recorded, so the polling delay does not add to it.
        runUntil([&] { return synth.songFirstRender().has_value(); }, 2000, 1);
        const auto first = synth.songFirstRender();
        // A run with nothing rendered within 2 seconds is left out, which is why the report prints
        // the number of samples and not the number of repeats.
        if (first)
            startMs.push_back(std::chrono::duration<double, std::milli>(*first - t0).count());
        device.stop();
        device.close();
        // Waits for this round's done signal, so that it does not arrive late and count for the
        // next one.
        runUntil([&] { return doneCode != 0; }, 2000);
    }
    std::printf(
        "song start (Open + Play -> first block rendered), %zu runs: median %.2f ms, "
        "max %.2f ms (target <= 20 ms median)\n",
        startMs.size(), median(startMs),
        startMs.empty() ? 0.0 : *std::max_element(startMs.begin(), startMs.end()));

    // Position accuracy and CPU over the whole song.
    const auto map = TempoMap::fromMidi(bytes);
    // The status handler below captures these counters and t0 by reference, and t0 gets its real
    // value just before play.
    long updates = 0, ahead = 0, tooLate = 0;
    double worstLagMs = 0, worstLeadMs = 0;
    Clock::time_point t0;
    QObject::connect(&device, &MediaDevice::statusUpdate, [&] {
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const qint32 reported = device.position();
        if (wall > map->lengthSeconds())
            return;  // the release tail: the position rests on the last event
        ++updates;
        if (reported > map->sixteenthAtSeconds(wall)) {
            // Only the first five cases are printed, but all of them are counted.
            if (ahead < 5)
                std::printf("  ahead: wall %.4f s reported %d ideal %d\n", wall, reported,
                            map->sixteenthAtSeconds(wall));
            ++ahead;
        }
        // Allows one 10 ms update interval plus one sixteenth of delay: if the map gave 40 at 10
        // ms ago, a report of 39 passes and 38 counts as late.
        if (reported < map->sixteenthAtSeconds(wall - 0.010) - 1) ++tooLate;
        // How long ago the reported sixteenth began: 0 .. one sixteenth (+ delays) is exact.
        const double startOfReported = map->secondsAtTick(reported * map->division() / 4.0);
        // Both maxima start at 0. A sixteenth that began at 1.500 s and is reported at 1.530 s
        // gives a lag of 30 ms and a lead of -30 ms, which leaves worstLeadMs unchanged.
        worstLagMs = std::max(worstLagMs, (wall - startOfReported) * 1000);
        worstLeadMs = std::max(worstLeadMs, (startOfReported - wall) * 1000);
    });
    doneCode = 0;
    device.setFileName(song);
    device.open();
    // Read after open, so the cost of opening the song is not counted as playing.
    const double cpu0 = cpuSeconds();
    t0 = Clock::now();
    device.play();
    device.setUpdateInterval(10);
    // The limit is the song's length plus 5 seconds, which leaves room for the release tail. If
    // done never comes, the wait still ends and the report shows code 0.
    runUntil([&] { return doneCode != 0; }, static_cast<int>(map->lengthSeconds() * 1000) + 5000);
    // This span includes the release tail, whose updates the handler does not count, so the
    // updates per second come out slightly below the actual rate.
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    device.setUpdateInterval(0);
    std::printf("song of %.2f s with %zu tempos: Done %d after %.3f s (end + release tail)\n",
                map->lengthSeconds(), map->changes().size(), doneCode, wall);
    std::printf(
        "position accuracy: %ld updates (%.1f per s), ahead of the tempo map %ld times, "
        "behind by more than a sixteenth + 10 ms %ld times; reported sixteenth began at "
        "most %.1f ms before the wall time, never later than %.1f ms after it\n",
        updates, updates / wall, ahead, tooLate, worstLagMs, -worstLeadMs);
    std::printf("CPU while playing on the %s output: %.2f %% of one core (target <= 5 %%)\n",
                synth.outputName().c_str(), 100.0 * cpu / wall);
    device.exit();
    std::filesystem::remove_all(folder);
    return 0;
}
