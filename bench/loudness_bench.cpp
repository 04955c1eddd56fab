// Loudness of what the program plays: the demo .kar songs and MP3s of -6 and -20 dBFS peaks, each
// rendered through `kantiqo-inspect play --wav` at its own level and levelled, measured from the
// WAV (EBU R128, libebur128) against the target; then what measuring costs (processor time per
// song) and the MP3 start (Play -> first block) while a measurement runs beside it.
// Usage: loudness_bench [--quick]   (needs ffmpeg to make its MP3s; the songs play at real-time
// pace, several at once: about two minutes)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "bench/bench_event_loop.h"
#include "bench/bench_measure.h"
#include "platform/media/decoded_audio.h"
#include "platform/media/midi_synth.h"
#include "platform/media/song_loudness.h"
#include "platform/media/system_media_device.h"

using namespace melodrix::media;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using melodrix::bench::cpuSeconds;
using melodrix::bench::median;
using melodrix::bench::runUntil;

namespace {

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// The 16-bit stereo WAV that inspect play writes, as floats.
std::vector<float> readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> sound;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                      static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        sound.push_back(static_cast<float>(sample) / 32767.0f);
    }
    return sound;
}

// The peak of a file as ffmpeg decodes it, in dBFS (for making MP3s of a given peak).
double peakOf(const fs::path& path) {
    const std::string command = "ffmpeg -nostdin -hide_banner -i " + quoted(path) +
                                " -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: "
                                "\\(.*\\) dB/\\1/p'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return read ? std::atof(line) : 0;
}

struct Song {
    std::string name;
    fs::path file;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const fs::path inspect = MELODRIX_INSPECT;
    const fs::path demo = MELODRIX_DEMO_KARAOKE;
    const fs::path folder = fs::temp_directory_path() / "melodrix_loudness_bench";
    fs::create_directories(folder);
    // The tool keeps nothing in the user data folder; a private one all the same.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    const int seconds = quick ? 20 : 60;

    std::vector<Song> songs;
    for (const auto& entry : fs::directory_iterator(demo))
        if (entry.path().extension() == ".kar")
            songs.push_back({entry.path().stem(), entry.path()});
    std::sort(songs.begin(), songs.end(), [](auto& a, auto& b) { return a.name < b.name; });

    // MP3s at -6 and -20 dBFS peaks: a synthetic chord with a beat, and a demo song's sound as a
    // recording would carry it (rendered at its own level, then set to the peak).
    const fs::path chord = folder / "chord.wav";
    const fs::path recorded = folder / "kalinka_recorded.wav";
    if (!run("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc=0.38*sin(2*PI*220*t)+"
             "0.23*sin(2*PI*277*t)+0.15*sin(2*PI*330*t)*lt(mod(t\\,0.5)\\,0.1):s=44100:d=" +
             std::to_string(seconds) + "\" -ac 2 " + quoted(chord)) ||
        !run(quoted(inspect) + " play " + quoted(demo / "kalinka.kar") + " --own-level --wav " +
             quoted(recorded) + " --every 60000 > /dev/null")) {
        std::fprintf(stderr, "loudness_bench: could not make the sounds\n");
        return 1;
    }
    for (const auto& [source, label] : {std::pair{chord, "chord"}, {recorded, "kalinka"}}) {
        const double peak = peakOf(source);
        for (const int target : {-6, -20}) {
            const fs::path mp3 =
                folder / (std::string(label) + "_peak" + std::to_string(target) + ".mp3");
            char gain[32];
            std::snprintf(gain, sizeof gain, "%.2f", target - peak);
            if (!run("ffmpeg -nostdin -loglevel error -y -i " + quoted(source) +
                     " -af volume=" + gain + "dB -c:a libmp3lame -b:a 192k " + quoted(mp3))) {
                std::fprintf(stderr, "loudness_bench: ffmpeg could not make %s\n", mp3.c_str());
                return 1;
            }
            songs.push_back({mp3.filename().string(), mp3});
        }
    }

    // Every song at its own level and levelled, eight plays at a time (real-time pace, light).
    struct Job {
        const Song* song;
        bool levelled;
        fs::path wav;
        fs::path log;
    };
    std::vector<Job> jobs;
    for (const Song& song : songs) {
        for (const bool levelled : {false, true}) {
            const std::string stem = song.name + (levelled ? "_levelled" : "_own");
            jobs.push_back({&song, levelled, folder / (stem + ".wav"), folder / (stem + ".txt")});
        }
    }
    const auto wallStart = Clock::now();
    for (std::size_t from = 0; from < jobs.size(); from += 8) {
        std::string batch;
        for (std::size_t i = from; i < std::min(from + 8, jobs.size()); ++i) {
            batch += quoted(inspect) + " play " + quoted(jobs[i].song->file) +
                     (jobs[i].levelled ? "" : " --own-level") + " --seconds " +
                     std::to_string(seconds) + " --every 60000 --wav " + quoted(jobs[i].wav) +
                     " > " + quoted(jobs[i].log) + " & ";
        }
        run(batch + "wait");
    }
    std::printf(
        "Loudness rendered through kantiqo-inspect play --wav (first %d s of each), target "
        "%.0f LUFS, within 2 LU wanted; %zu plays in %.0f s:\n",
        seconds, kTargetLufs, jobs.size(),
        std::chrono::duration<double>(Clock::now() - wallStart).count());
    std::printf("  %-28s %16s %16s %8s %s\n", "song", "own LUFS/peak", "levelled", "off", "");
    double worst = 0;
    std::vector<double> ownLevels;
    for (std::size_t i = 0; i + 1 < jobs.size(); i += 2) {
        const auto own = soundLoudness(readWav(jobs[i].wav));
        const auto levelled = soundLoudness(readWav(jobs[i + 1].wav));
        if (!own || !levelled) {
            std::printf("  %-28s not rendered\n", jobs[i].song->name.c_str());
            worst = HUGE_VAL;
            continue;
        }
        const double off = levelled->lufs - kTargetLufs;
        worst = std::max(worst, std::abs(off));
        ownLevels.push_back(own->lufs);
        std::printf("  %-28s %7.1f / %5.1f  %7.1f / %5.1f  %+6.1f  %s\n",
                    jobs[i].song->name.c_str(), own->lufs, own->peakDbfs, levelled->lufs,
                    levelled->peakDbfs, off, std::abs(off) <= 2 ? "ok" : "OFF TARGET");
    }
    const auto [low, high] = std::minmax_element(ownLevels.begin(), ownLevels.end());
    std::printf("  own levels spread over %.1f LU; levelled: all within %.1f LU of the target\n",
                ownLevels.empty() ? 0.0 : *high - *low, worst);

    // What measuring costs: processor time of one measurement, on this thread alone.
    MidiSynth synth(MidiSynth::Options{MidiSynth::Output::Null, 1.0});
    synth.waitUntilReady(std::chrono::seconds(60));
    std::printf("Measuring (processor time of this process, one song at a time):\n");
    for (const Song& song : songs) {
        const double cpu0 = cpuSeconds();
        const auto wall0 = Clock::now();
        std::optional<SongLoudness> loudness;
        if (song.file.extension() == ".kar") {
            std::ifstream in(song.file, std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
            loudness = midiFileLoudness(bytes, synth.soundFont(), {});
        } else {
            loudness = audioFileLoudness(song.file.string(), {});
        }
        const double cpu = cpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        if (loudness) {
            std::printf("  %-28s %6.2f s CPU, %6.2f s wall: %.1f LUFS, peak %.1f dBFS\n",
                        song.name.c_str(), cpu, wall, loudness->lufs, loudness->peakDbfs);
        } else {
            std::printf("  %-28s not measured\n", song.name.c_str());
        }
    }

    // The MP3 start while the song's own measurement runs beside it (a song never met before).
    SystemMediaDevice device(synth);
    device.enableLoudnessLeveling(nullptr);
    int doneCode = 0;
    QObject::connect(&device, &MediaDevice::done, [&](int code) { doneCode = code; });
    std::vector<double> startMs;
    const int repeats = quick ? 7 : 21;
    const QString mp3 = QString::fromStdString((folder / "chord_peak-6.mp3").string());
    for (int i = 0; i < repeats; ++i) {
        device.setFileName(mp3);
        doneCode = 0;
        device.open();
        const auto t0 = Clock::now();
        device.play();
        runUntil([&] { return device.decodedAudio()->firstRender().has_value(); }, 2000, 1);
        if (const auto first = device.decodedAudio()->firstRender())
            startMs.push_back(std::chrono::duration<double, std::milli>(*first - t0).count());
        runUntil([] { return false; }, 300);  // the measurement well under way
        device.stop();
        device.close();
        runUntil([&] { return doneCode != 0; }, 2000);
    }
    std::printf(
        "MP3 start with its measurement running (Play -> first block, null output), %zu "
        "runs: median %.2f ms (target <= 30 ms median)\n",
        startMs.size(), median(startMs));
    return 0;
}
