// A zipped MP3+G of 10 MB made ready to play, as the files panel does before the media device
// opens it: the archive read, the members inflated, the song's name hashed, the audio written to
// the working copy (target: first sound within 150 ms, of which the device's open is a few ms).
//   paired_song_bench
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench/bench_measure.h"
#include "player/sources/paired_song.h"
#include "tests/support/stored_zip.h"

using namespace melodrix;

int main() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("paired_song_bench." + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(folder / "user");
    std::mt19937 random(7);
    std::vector<std::uint8_t> audio(10'000'000);
    for (auto& b : audio) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> cdg(24 * 300 * 240, 0);  // four minutes of packets
    const auto stored = folder / "stored.zip";
    const auto zip = test::storedZip({{"Track 01.mp3", audio}, {"Track 01.cdg", cdg}});
    std::ofstream(stored, std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    std::vector<std::filesystem::path> zips{stored};
    // The common tool's Deflate, when it is installed.
    const std::string command = "cd '" + folder.string() +
                                "' && mkdir -p x && cd x && unzip -q ../stored.zip && zip -q -6 "
                                "../deflate.zip 'Track 01.mp3' 'Track 01.cdg' 2>/dev/null";
    if (std::system(command.c_str()) == 0) zips.push_back(folder / "deflate.zip");

    const std::string user = (folder / "user").string() + "/";
    for (const auto& path : zips) {
        std::vector<double> times;
        for (int i = 0; i < 6; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const auto song = sources::preparePairedSong(path, user);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            if (song.graphics.size() != cdg.size()) std::printf("MISMATCH\n");
        }
        const double first = times.front();
        times.erase(times.begin());
        std::printf("%s (%.1f MB): ready to play, first %.1f ms, median %.1f ms (target <= 150)\n",
                    path.filename().c_str(),
                    static_cast<double>(std::filesystem::file_size(path)) / 1e6, first,
                    bench::median(times));
    }
    std::filesystem::remove_all(folder);
}
