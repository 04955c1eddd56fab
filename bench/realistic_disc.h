// A realistic disc for the benchmarks: the demo songs, each sung over and over until its MIDI
// part is about 28 KB, repeated into `count` songs titled "Song 1", "Song 2", ... (2,330 songs
// make an image of about 70 MB, as a real LG disc).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "player/settings/translation_table.h"
#include "tools/kantiqo-disc/disc_builder.h"
#include "tools/kantiqo-disc/song_input.h"

namespace melodrix::bench {

inline discbuilder::BuiltDisc buildRealisticDisc(const std::filesystem::path& demoFolder, int count,
                                                 const std::string& discFolder) {
    using namespace melodrix::discbuilder;
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(demoFolder)) {
        if (entry.path().extension() == ".song") sources.push_back(entry.path());
    }
    std::sort(sources.begin(), sources.end());
    std::vector<DiscSong> kinds;
    for (const auto& path : sources) {
        const auto source = readSongSourceFile(path);
        const int once = static_cast<int>(musicFile(compileSong(source), 0).size());
        const auto compiled = compileSong(source, std::max(1, 19000 / once));
        DiscSong song;
        song.midi = musicFile(compiled, kinds.size() % 2 ? 1 : 0);
        song.rows = compiled.rows;
        song.letterTimes = compiled.letterTimes;
        song.timing = kinds.size() % 2 ? Timing::kMarkers : Timing::kCode;
        kinds.push_back(std::move(song));
    }
    std::vector<DiscSong> songs;
    for (int i = 0; i < count; ++i) {
        auto song = kinds[static_cast<std::size_t>(i) % kinds.size()];
        song.info.number = 1 + i;
        song.info.title = "Song " + std::to_string(i + 1);
        songs.push_back(std::move(song));
    }
    return buildDisc(songs, discFolder, settings::TranslationTable::identity());
}

}  // namespace melodrix::bench
