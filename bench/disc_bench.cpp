// Measures the disc library's data side: reading a full 32,767-record song index with all grid
// rows, extracting one song of a realistic disc (2,330 songs, about 70 MB) and building the
// lyric panel text of every song of that disc. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "bench/realistic_disc.h"
#include "player/disc/disc_image.h"
#include "player/disc/disc_song_start.h"
#include "player/disc/lyric_text.h"
#include "player/disc/song_extraction.h"
#include "player/disc/song_grid_row.h"
#include "player/disc/song_index.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"
#include "tools/kantiqo-disc/disc_builder.h"
#include "tools/kantiqo-disc/song_input.h"

namespace fs = std::filesystem;
using namespace melodrix;
using Clock = std::chrono::steady_clock;

namespace {

// Median and best wall time of `runs` runs of `work`, and the median processor time (which a
// busy shared machine disturbs less), in milliseconds.
void measure(const char* what, int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const auto cpuStart = std::clock();
        work();
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-56s wall median %8.3f best %8.3f   cpu median %8.3f ms  (%d runs)\n", what,
                ms[ms.size() / 2], ms.front(), cpu[cpu.size() / 2], runs);
}

void fullIndex(const TestFolder& dir) {
    constexpr int kSongs = 32766;  // 32,767 records with the header
    std::vector<std::uint8_t> bytes(disc::kSongRecordSize, 0);
    settings::writeInt32(bytes, 0, kSongs + 1);
    settings::writeText(bytes, 4, disc::kDiscFolderWidth, "/media/disc/");
    for (int i = 1; i <= kSongs; ++i) {
        disc::SongRecord s;
        s.number = 10000 + i;
        s.title = "\xCF\xE5\xF1\xED\xFF \xED\xEE\xEC\xE5\xF0 " + std::to_string(i);
        s.wordsBy = i % 3 ? "\xD1\xEB\xEE\xE2\xE0 \xE0\xE2\xF2\xEE\xF0\xE0" : "";
        s.musicBy = "\xCC\xF3\xE7\xFB\xEA\xE0 \xEA\xEE\xEC\xEF\xEE\xE7\xE8\xF2\xEE\xF0\xE0";
        s.midiStart = i * 30000;
        s.codeStart = s.midiStart + 28000;
        s.lyricStart = s.codeStart + 600;
        s.midiLength = 28000;
        s.codeLength = 600;
        s.lyricLength = 1400;
        const auto rec = s.toBytes();
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    const auto path = dir.path() / disc::kSongIndexFileName;
    settings::writeFileAtomically(path, bytes);
    measure("index: read 32,767 records", 20, [&] { disc::SongIndexFile(path).load(); });
    const auto loaded = disc::SongIndexFile(path).load();
    measure("index: build all grid rows (texts copied)", 20,
            [&] { disc::allSongsRows(loaded.songs); });
    std::size_t rows = 0;
    measure("index: read 32,767 records + build all grid rows", 20, [&] {
        rows = disc::allSongsRows(std::move(disc::SongIndexFile(path).load().songs)).size();
    });
    std::printf("  (%zu grid rows)\n", rows);
}

void realisticDisc(const TestFolder& dir, const fs::path& demoFolder) {
    const auto built = bench::buildRealisticDisc(demoFolder, 2330, dir.path().string() + "/");
    settings::writeFileAtomically(dir.path() / disc::kDiscImageFileName, built.image);
    const auto index = disc::SongIndex::parse(built.index);
    std::printf("disc: %zu songs, %.1f MB image\n", index.songs.size(), built.image.size() / 1e6);

    const auto work = dir.path() / "user";
    fs::create_directories(work);
    std::size_t row = 0;
    measure("extraction: open image + write the three work files", 200, [&] {
        const disc::DiscImage image(dir.path() / disc::kDiscImageFileName);
        disc::extractSong(image, index.songs[(row++ * 997) % index.songs.size()], work);
    });
    const auto table = settings::TranslationTable::identity();
    measure("song start: extraction + lyric rows and timeline", 200, [&] {
        const disc::DiscImage image(dir.path() / disc::kDiscImageFileName);
        disc::prepareDiscSong(image, index.songs[(row++ * 997) % index.songs.size()], work, table);
    });
    std::size_t chars = 0;
    measure("panel text of all 2,330 songs (image opened once)", 10, [&] {
        const disc::DiscImage image(dir.path() / disc::kDiscImageFileName);
        for (const auto& song : index.songs)
            chars += disc::lyricPanelText(image, song, table).size();
    });
    measure("panel text of all 2,330 songs (image opened per song)", 10, [&] {
        for (const auto& song : index.songs) {
            const disc::DiscImage image(dir.path() / disc::kDiscImageFileName);
            chars += disc::lyricPanelText(image, song, table).size();
        }
    });
}

}  // namespace

int main() {
    TestFolder dir;
    fullIndex(dir);
    realisticDisc(dir, fs::path(MELODRIX_DEMO_SOURCES));
    return 0;
}
