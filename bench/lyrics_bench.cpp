// Throughput of the lyric readers over a generated corpus of karaoke files (bench/make_corpus.py),
// held in memory so that only parsing is timed. Prints MB/s per reader.
// Usage: lyrics_bench --corpus=DIR [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "player/lyrics/disc_lyric_stream.h"
#include "player/lyrics/file_bytes.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/lyrics/lyric_preview.h"
#include "player/lyrics/marker_reader.h"
#include "player/settings/translation_table.h"

namespace {

using namespace melodrix;

// Filled once by loadCorpus before the benchmarks start, then only read. g_bytes is the sum of the
// file sizes, and the MB/s figures rest on the two agreeing.
std::vector<std::vector<std::uint8_t>> g_corpus;
std::size_t g_bytes = 0;

void loadCorpus(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory iteration has no defined order, so sorting makes repeated runs visit the files in
    // the same sequence.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        g_corpus.push_back(lyrics::readFileOrEmpty(f));
        g_bytes += g_corpus.back().size();
    }
}

// One iteration is a pass over the whole corpus, so the time shown for a benchmark is the time for
// all files together, not for one.
template <class Read>
void runOverCorpus(benchmark::State& state, Read read) {
    for (auto _ : state) {
        for (const auto& file : g_corpus) read(lyrics::Bytes(file));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
    // This counter kind multiplies the value by the iteration count and divides by the elapsed
    // time: a 50 MB corpus read 10 times in 2 s gives 250 MB/s.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(g_bytes) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["files"] = static_cast<double>(g_corpus.size());
}

// The row table is built once, outside the timed loop, so only readSyllableMarkers is measured.
// The same rows and events objects serve every file.
void BM_MarkerReader(benchmark::State& state) {
    static const std::uint8_t lyric[] = "ка ра о ке\r\nпес ня\r\n#";
    lyrics::LyricRowTable rows;
    lyrics::buildDiscLyricRows(lyric, settings::TranslationTable::identity(), rows);
    lyrics::LyricEventTable events;
    runOverCorpus(state, [&](lyrics::Bytes file) {
        benchmark::DoNotOptimize(lyrics::readSyllableMarkers(file, rows, events));
    });
}

void BM_KaraokeExtractor(benchmark::State& state) {
    const auto table = settings::TranslationTable::identity();
    // Unlike the marker reader above, each call here returns a new result, so creating and
    // destroying it is part of the time.
    runOverCorpus(state, [&](lyrics::Bytes file) {
        auto k = lyrics::extractKaraokeLyrics(file, table);
        benchmark::DoNotOptimize(k.events.count());
    });
}

void BM_LyricPreview(benchmark::State& state) {
    const auto table = settings::TranslationTable::identity();
    runOverCorpus(state, [&](lyrics::Bytes file) {
        auto p = lyrics::previewKaraokeLyrics(file, table);
        benchmark::DoNotOptimize(p.text.size());
    });
}

BENCHMARK(BM_MarkerReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaraokeExtractor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LyricPreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::string corpus;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        // Our own option is kept out of the list handed to the library, which would otherwise
        // report it as unrecognized. argv[0] must stay in, because the library expects the program
        // name first.
        if (i > 0 && std::strncmp(argv[i], "--corpus=", 9) == 0) {
            corpus = argv[i] + 9;
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Checked before loading, since iterating a folder that does not exist throws.
    if (corpus.empty() || !std::filesystem::is_directory(corpus)) {
        std::cerr << "usage: lyrics_bench --corpus=DIR  (make one with bench/make_corpus.py DIR)\n";
        return 2;
    }
    loadCorpus(corpus);
    std::cerr << "corpus: " << g_corpus.size() << " files, " << g_bytes / 1e6 << " MB\n";
    int count = static_cast<int>(rest.size());
    // Initialize removes the flags it knows and lowers count, so anything left after the program
    // name is a mistyped argument.
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
