// Measures the disc library's data side: reading a full 32,767-record song index with all grid
// rows, extracting one song of a realistic disc (2,330 songs, about 70 MB), building the lyric
// panel text of every song of that disc, confirming a disc folder whose own index is 200 MB, and
// telling the disc a play list was made for. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include <sys/resource.h>

#include "bench/realistic_disc.h"
#include "player/disc/disc_image.h"
#include "player/disc/disc_song_start.h"
#include "player/disc/lyric_text.h"
#include "player/disc/play_list_disc.h"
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

// Returns the disc's index.
std::vector<std::uint8_t> realisticDisc(const TestFolder& dir, const fs::path& demoFolder) {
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
    return built.index;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The start-folder chooser's OK on a disc folder whose own NewList.lst is 200 MB (a padded file
// with count 0, and one with the disc's valid count): the user's copy is left as it is, so the
// time is what the folder's index costs to look at; and the main window's load of a copy in use
// that is 200 MB itself.
void hugeDiscIndex(const TestFolder& dir, const std::vector<std::uint8_t>& realIndex) {
    const fs::path discFolder = dir.path();  // the realistic disc's image
    const fs::path user = dir.path() / "huge-user";
    const fs::path templates = dir.path() / "huge-templates";
    fs::create_directories(user);
    fs::create_directories(templates);
    settings::writeFileAtomically(templates / disc::kSongIndexFileName, realIndex);
    settings::writeFileAtomically(user / disc::kSongIndexFileName, realIndex);
    const disc::UserSongIndex index(user, templates);
    const fs::path huge = discFolder / disc::kSongIndexFileName;
    for (const std::int32_t count : {0, settings::readInt32(realIndex, 0)}) {
        auto bytes = realIndex;
        settings::writeInt32(bytes, 0, count);
        settings::writeFileAtomically(huge, bytes);
        std::vector<std::uint8_t> padding(1 << 20, 0x20);
        {
            std::FILE* out = std::fopen(huge.c_str(), "ab");
            while (fs::file_size(huge) < (200u << 20)) {
                std::fwrite(padding.data(), 1, padding.size(), out);
                std::fflush(out);
            }
            std::fclose(out);
        }
        const long before = peakKilobytes();
        char what[96];
        std::snprintf(what, sizeof what, "OK on a folder with a 200 MB index, count %d", count);
        measure(what, 10, [&] {
            index.confirm(discFolder, discFolder.string() + "/");
            (void)index.refusedDiscIndex(discFolder);
        });
        std::printf("  copy in use %ju bytes; peak memory grew by %ld kB\n",
                    static_cast<std::uintmax_t>(fs::file_size(index.file().path())),
                    peakKilobytes() - before);
    }
    // A copy in use of 200 MB (left by an earlier version that copied the disc's whole).
    fs::copy_file(huge, index.file().path(), fs::copy_options::overwrite_existing);
    const long before = peakKilobytes();
    measure("load a 200 MB copy in use (read as far as an index reaches)", 10,
            [&] { disc::SongIndexFile(index.file().path()).load(); });
    std::printf("  peak memory grew by %ld kB\n", peakKilobytes() - before);
    settings::writeFileAtomically(huge, realIndex);
    measure("tell the disc of a play list (image size + sampled checksum)", 20,
            [&] { disc::fingerprintOf(discFolder / disc::kDiscImageFileName); });
}

}  // namespace

int main() {
    TestFolder dir;
    fullIndex(dir);
    const auto realIndex = realisticDisc(dir, fs::path(MELODRIX_DEMO_SOURCES));
    hugeDiscIndex(dir, realIndex);
    return 0;
}
