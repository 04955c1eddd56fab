#include "song_input.h"

#include <algorithm>
#include <cctype>

#include "cp1251.h"
#include "file_error.h"
#include "record_file.h"

namespace melodrix::discbuilder {
namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

Timing timingOf(const std::string& value, Timing fallback) {
    if (value == "code") return Timing::kCode;
    if (value == "markers") return Timing::kMarkers;
    return fallback;
}

void applyInfo(const SongSource& info, DiscSong& song, Timing timing) {
    const auto number = info.header("number");
    if (!number.empty()) song.info.number = std::stoi(number);
    const auto text = [&](const char* key, std::string& field) {
        const auto value = info.header(key);
        if (!value.empty()) field = settings::utf8ToCp1251(value);
    };
    text("title", song.info.title);
    text("words", song.info.wordsBy);
    text("music", song.info.musicBy);
    song.timing = timingOf(info.header("timing"), timing);
}

}  // namespace

SongSource readSongSourceFile(const fs::path& path) {
    const auto bytes = settings::readWholeFile(path);
    try {
        return parseSongSource(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const SourceError& e) {
        throw SourceError(path.string() + ": " + e.what());
    }
}

DiscSong readDiscSong(const fs::path& path, std::int32_t number, Timing timing, int format,
                      const settings::TranslationTable& karaokeTable) {
    DiscSong song;
    song.info.number = number;
    song.info.title = settings::utf8ToCp1251(path.stem().string());
    const auto extension = lower(path.extension().string());
    if (extension == ".song") {
        const auto source = readSongSourceFile(path);
        const auto compiled = compileSong(source);
        const auto f = source.header("format");
        song.midi = musicFile(compiled, f.empty() ? format : std::stoi(f));
        song.rows = compiled.rows;
        song.letterTimes = compiled.letterTimes;
        applyInfo(source, song, timing);
        return song;
    }
    (void)karaokeTable;
    throw FileError(path, "reading karaoke files needs the lyric engine");
}

}  // namespace melodrix::discbuilder
