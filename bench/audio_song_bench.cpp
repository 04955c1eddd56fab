// Figures of audio songs (decoded by FFmpeg, stretched by Rubber Band) on the null output: song
// start, CPU while playing at the song's own key and tempo and at key +2, the stretcher engines'
// own cost, and memory while a 10-minute MP3 plays.
// Usage: audio_song_bench [--quick]   (needs ffmpeg to make its MP3s)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <rubberband/RubberBandStretcher.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "bench/bench_event_loop.h"
#include "bench/bench_measure.h"
#include "platform/media/decoded_audio.h"
#include "platform/media/media_device.h"
#include "platform/media/midi_synth.h"
#include "platform/media/system_media_device.h"

using namespace melodrix::media;
using Clock = std::chrono::steady_clock;
using melodrix::bench::cpuSeconds;
using melodrix::bench::median;
using melodrix::bench::runUntil;

namespace {

// Each turn reads the first word of a line of /proc/self/status, so the loop walks the labels
// until it meets VmRSS, whose figure is in kB. Returns 0 if the file can't be opened or has no
// such label.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        // Drops the rest of the line, so that the next read starts at a label and not at a value.
        status.ignore(1024, '\n');
    }
    return 0;
}

// A song-like MP3: a chord with a beat (44.1 kHz stereo, 192 kb/s).
bool makeMp3(const std::filesystem::path& path, int seconds) {
    // The lt(mod()) factor applies to the 330 Hz tone alone: it sounds for the first 0.1 s of
    // every half second, which makes the beat. The commas inside it are escaped because a bare
    // comma separates filters in FFmpeg's graph syntax. -y overwrites the file of an earlier run.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc=0.2*sin(2*PI*220*t)+0.15*sin("
        "2*PI*277*t)+0.1*sin(2*PI*330*t)*lt(mod(t\\,0.5)\\,0.1):s=44100:d=" +
        std::to_string(seconds) + "\" -ac 2 -c:a libmp3lame -b:a 192k \"" + path.string() + "\"";
    return std::system(command.c_str()) == 0;
}

// The stretcher alone, in real-time mode on 44.1 kHz stereo: CPU per second of sound.
double stretcherCost(RubberBand::RubberBandStretcher::Options engine, int key, int tempo) {
    using RB = RubberBand::RubberBandStretcher;
    // The time ratio is output length over input length, so tempo 150 gives 100 / 150 = 0.667. The
    // pitch scale is a frequency ratio: key +2 gives 2^(2/12) = 1.122.
    RB stretcher(44100, 2, RB::OptionProcessRealTime | RB::OptionChannelsTogether | engine,
                 100.0 / tempo, std::pow(2.0, key / 12.0));
    constexpr int kBlock = 512;
    std::vector<float> left(kBlock), right(kBlock);
    // Output lands in the same buffers as the input. That works because each block is handed to
    // process() before anything is retrieved, and the buffers are filled afresh for the next one.
    float* out[] = {left.data(), right.data()};
    const int seconds = 20;
    const double cpu0 = cpuSeconds();
    for (long fed = 0; fed < 44100L * seconds; fed += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            // The phase runs on from fed + i, so the tone has no jump where two blocks meet.
            left[std::size_t(i)] = right[std::size_t(i)] =
                0.3f *
                static_cast<float>(std::sin((fed + i) * 0.0313) + std::sin((fed + i) * 0.047));
        }
        const float* in[] = {left.data(), right.data()};
        stretcher.process(in, kBlock, false);
        // Empties the stretcher after every block, at most 512 frames at a time, so finished sound
        // doesn't pile up inside it.
        while (stretcher.available() > 0)
            stretcher.retrieve(out, std::min<std::size_t>(kBlock, stretcher.available()));
    }
    // Divides by the seconds fed in, not those that came out: at tempo 150, 20 s of input make
    // about 13.3 s of output.
    return (cpuSeconds() - cpu0) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    // Odd counts, so the median is a true middle run.
    const int repeats = quick ? 7 : 21;
    const int cpuSecondsPlayed = quick ? 8 : 20;

    const auto folder = std::filesystem::temp_directory_path() / "melodrix_audio_bench";
    std::filesystem::create_directories(folder);
    const auto shortSong = folder / "song.mp3";
    const auto longSong = folder / "ten_minutes.mp3";
    if (!makeMp3(shortSong, 60) || !makeMp3(longSong, 600)) {
        std::fprintf(stderr, "audio_song_bench: ffmpeg could not make the MP3s\n");
        return 1;
    }

    using RB = RubberBand::RubberBandStretcher;
    std::printf("Rubber Band alone (real-time, 44.1 kHz stereo), CPU of one core:\n");
    for (const auto& [name, engine] :
         {std::pair{"R2, pitch high consistency",
                    RB::OptionEngineFaster | RB::OptionPitchHighConsistency},
          {"R2, pitch high speed", RB::OptionEngineFaster | RB::OptionPitchHighSpeed},
          {"R3", RB::OptionEngineFiner | RB::OptionPitchHighConsistency}}) {
        std::printf("  %-28s key +2: %5.2f %%   tempo 150 %%: %5.2f %%\n", name,
                    100 * stretcherCost(engine, 2, 100), 100 * stretcherCost(engine, 0, 150));
    }

    // The 1.0 keeps the null output at real-time pace, which the CPU figures depend on; the memory
    // run below passes 0.0 instead.
    MidiSynth synth(MidiSynth::Options{MidiSynth::Output::Null, 1.0});
    synth.waitUntilReady(std::chrono::seconds(60));
    SystemMediaDevice device(synth);
    int doneCode = 0;
    // 0 stands for "no Done yet", so doneCode is set back to 0 before each play and waited on
    // after each stop.
    QObject::connect(&device, &MediaDevice::done, [&](int code) { doneCode = code; });
    const QString song = QString::fromStdString(shortSong.string());

    // Song start: Play until the first block of the song has been rendered (Open apart: it
    // comes when the song is chosen).
    std::vector<double> startMs;
    std::vector<double> openMs;
    for (int i = 0; i < repeats; ++i) {
        device.setFileName(song);
        doneCode = 0;
        const auto opened = Clock::now();
        device.open();
        const auto t0 = Clock::now();
        device.play();
        // Polls every 1 ms, but the figure keeps its precision because it comes from the recorded
        // time of the render, not from when this wait ends.
        runUntil([&] { return device.decodedAudio()->firstRender().has_value(); }, 2000, 1);
        const auto first = device.decodedAudio()->firstRender();
        openMs.push_back(std::chrono::duration<double, std::milli>(t0 - opened).count());
        // A run with no block within 2 s adds no start time, so the printed run count can be lower
        // than repeats.
        if (first)
            startMs.push_back(std::chrono::duration<double, std::milli>(*first - t0).count());
        device.stop();
        device.close();
        // Lets this run's Done arrive before the next run clears the code.
        runUntil([&] { return doneCode != 0; }, 2000);
    }
    std::printf(
        "MP3 start (Play -> first block rendered, null output), %zu runs: median %.2f ms, max "
        "%.2f ms (target <= 30 ms median); Open before it: median %.2f ms\n",
        startMs.size(), median(startMs),
        startMs.empty() ? 0.0 : *std::max_element(startMs.begin(), startMs.end()), median(openMs));

    // CPU while playing, real-time pace.
    for (const auto& [key, tempo, target] : {std::tuple{0, 100, 3}, {2, 100, 8}, {0, 150, 8}}) {
        device.setFileName(song);
        device.open();
        device.setTranspose(key);
        device.setTempoPercent(tempo);
        doneCode = 0;
        device.play();
        runUntil([] { return false; }, 1000);  // past the start
        const double cpu0 = cpuSeconds();
        const auto wall0 = Clock::now();
        // The condition never holds, so this is a plain wait with the event loop turning. At tempo
        // 150 the longest run uses (1 + 20) * 1.5 = 31.5 s of the 60 s song, so the song doesn't
        // end while CPU is measured.
        runUntil([] { return false; }, cpuSecondsPlayed * 1000);
        // The time is measured because the wait can overrun its limit.
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        std::printf(
            "CPU playing a 44.1 kHz stereo MP3, key %+d tempo %d %%: %.2f %% of one core "
            "(target <= %d %%)\n",
            key, tempo, 100 * (cpuSeconds() - cpu0) / wall, target);
        device.stop();
        runUntil([&] { return doneCode != 0; }, 2000);
    }
    device.close();

    // Memory: a 10-minute MP3 played through at key +2 as fast as the null output renders.
    {
        MidiSynth fast(MidiSynth::Options{MidiSynth::Output::Null, 0.0});
        fast.waitUntilReady(std::chrono::seconds(60));
        SystemMediaDevice fastDevice(fast);
        int fastDone = 0;
        QObject::connect(&fastDevice, &MediaDevice::done, [&](int code) { fastDone = code; });
        // Half a second for the new synth and device to settle before the idle figure is taken.
        // The first pair is still alive and counts as idle.
        runUntil([] { return false; }, 500);
        const long idle = residentKb();
        long peak = idle;
        QTimer sampler;
        // Samples are taken only while the event loop turns, so a rise that comes and goes between
        // two of them isn't seen.
        QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKb()); });
        sampler.start(20);
        fastDevice.setFileName(QString::fromStdString(longSong.string()));
        fastDevice.open();
        fastDevice.setTranspose(2);
        const auto t0 = Clock::now();
        fastDevice.play();
        // Gives up after ten minutes; the line below then prints Done 0.
        runUntil([&] { return fastDone != 0; }, 600000);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf(
            "memory while a 10-minute MP3 plays (key +2): peak %.1f MB above idle "
            "(target <= 40 MB); played in %.1f s, Done %d, position %d ms\n",
            (peak - idle) / 1024.0, seconds, fastDone, fastDevice.position());
    }
    return 0;
}
