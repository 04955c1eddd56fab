// kantiqo-disc: builds LG-style disc images from songs, and .kar files from our song sources.
//
//   kantiqo-disc kar SOURCE.song OUT.kar
//   kantiqo-disc build --out DIR [--folder TEXT] [--set SETSET] [--setkar SETKAR]
//                      [--timing code|markers|alternate] [--format 0|1] INPUT...
//
// INPUT is a song source (.song) or a karaoke file (.kar/.mid). A source's header lines
// "number", "title", "words", "music", "timing" and "format" override the defaults for its
// song; a karaoke file takes title, words by and music by from its first three "@T" texts,
// and any of them from a side file of the same name ending in ".info" (its title otherwise from
// its name).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/file_error.h"
#include "player/disc/disc_image.h"
#include "player/disc/song_index.h"
#include "player/settings/cp1251.h"
#include "player/settings/record_file.h"
#include "player/settings/translation_table.h"
#include "tools/kantiqo-disc/disc_builder.h"
#include "tools/kantiqo-disc/song_input.h"
#include "tools/kantiqo-disc/song_source.h"

namespace fs = std::filesystem;
using namespace melodrix;
using namespace melodrix::discbuilder;

namespace {

int usage() {
    std::cerr
        << "usage: kantiqo-disc kar SOURCE.song OUT.kar\n"
           "       kantiqo-disc build --out DIR [--folder TEXT] [--set SETSET] [--setkar SETKAR]\n"
           "                          [--timing code|markers|alternate] [--format 0|1] INPUT...\n";
    return 2;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    settings::writeFileAtomically(path, bytes);
}

int karCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage();
    const auto source = readSongSourceFile(args[0]);
    writeFile(args[1], karaokeFile(compileSong(source)));
    return 0;
}

int buildCommand(const std::vector<std::string>& args) {
    fs::path out;
    std::string folder;
    std::string timing = "code";
    int format = 1;
    auto table = settings::TranslationTable::identity();
    auto karaokeTable = settings::TranslationTable::identity();
    std::vector<fs::path> inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--out" && hasValue)
            out = args[++i];
        else if (a == "--folder" && hasValue)
            folder = args[++i];
        else if (a == "--timing" && hasValue)
            timing = args[++i];
        else if (a == "--format" && hasValue)
            format = std::stoi(args[++i]);
        else if (a == "--set" && hasValue)
            table.disc = settings::readTranslationColumn(args[++i]);
        else if (a == "--setkar" && hasValue)
            karaokeTable.karaoke = settings::readTranslationColumn(args[++i]);
        else if (a.rfind("--", 0) == 0)
            return usage();
        else
            inputs.emplace_back(a);
    }
    if (out.empty() || inputs.empty()) return usage();
    if (timing != "code" && timing != "markers" && timing != "alternate") return usage();
    fs::create_directories(out);
    if (folder.empty()) {
        folder = settings::utf8ToCp1251(fs::absolute(out).lexically_normal().string());
        if (folder.empty() || folder.back() != static_cast<char>(fs::path::preferred_separator))
            folder += static_cast<char>(fs::path::preferred_separator);
    }
    std::vector<DiscSong> songs;
    for (const auto& input : inputs) {
        const auto n = songs.size();
        const Timing fallback = timing == "markers" || (timing == "alternate" && n % 2 == 1)
                                    ? Timing::kMarkers
                                    : Timing::kCode;
        songs.push_back(
            readDiscSong(input, static_cast<std::int32_t>(n + 1), fallback, format, karaokeTable));
    }
    const auto built = buildDisc(songs, folder, table);
    writeFile(out / disc::kDiscImageFileName, built.image);
    writeFile(out / disc::kSongIndexFileName, built.index);
    std::cout << songs.size() << " songs, " << built.image.size() << " bytes\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "kar") return karCommand(args);
        if (command == "build") return buildCommand(args);
    } catch (const std::exception& e) {
        std::cerr << "kantiqo-disc: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
