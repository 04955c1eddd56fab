#include "tools/kantiqo-disc/song_input.h"

#include <algorithm>
#include <cctype>

#include "platform/base/file_error.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/lyrics/midi_track_walk.h"
#include "player/settings/cp1251.h"
#include "player/settings/record_file.h"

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

// Rows and letter times from the karaoke timeline: code 10 ends a row; the closing pair is not
// a character.
void splitTimeline(const std::vector<lyrics::TimedCharacter>& timeline, DiscSong& song) {
    if (timeline.size() < 2) return;  // only the closing pair: nothing was collected
    std::string row;
    for (std::size_t i = 0; i + 1 < timeline.size(); ++i) {
        const auto& c = timeline[i];
        if (c.code == 10) {
            song.rows.push_back(std::move(row));
            row.clear();
            continue;
        }
        // The disc holds cp1251: a letter it has no code for stays one letter, as "?".
        row += settings::toCp1251(std::u32string_view(&c.code, 1));
        if (c.code != ' ') song.letterTimes.push_back(c.time);
    }
    song.rows.push_back(std::move(row));
}

// The "@T" Text events of a karaoke file, in file order over all track chunks: the first names
// the title, the second the words by, the third the music by.
std::vector<std::string> titleTexts(const Bytes& file, const settings::TranslationTable& table) {
    struct Listener {
        const Bytes& file;
        const settings::TranslationTable& table;
        std::vector<std::string> texts;
        void programChange(std::uint8_t, std::uint8_t, double) {}
        void text(const lyrics::TextEvent& e) {
            if (e.start + 2 > file.size() || file[e.start] != '@' || file[e.start + 1] != 'T')
                return;
            const auto end =
                static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), e.start + e.length));
            std::string t;
            for (std::size_t i = e.start + 2; i < end; ++i)
                if (const auto c = table.karaokeChar(file[i])) t += static_cast<char>(c);
            texts.push_back(settings::trim(t));
        }
    } listener{file, table, {}};
    const auto header = lyrics::checkMidiHeader(file, lyrics::Reader::kMarkerReader);
    if (!header) return {};
    const auto rules = lyrics::TrackWalkRules::forReader(lyrics::Reader::kLyricExtractor);
    std::size_t offset = lyrics::kFirstTrackOffset;
    for (unsigned track = 0; track < header->tracks; ++track) {
        const auto chunk = lyrics::trackChunkAt(file, offset);
        if (!chunk) break;
        lyrics::walkTrack(file, *chunk, header->ticksPerSixteenth, rules, listener);
        if (chunk->length > file.size() - chunk->dataStart) break;
        offset = chunk->dataStart + static_cast<std::size_t>(chunk->length);
    }
    return listener.texts;
}

}  // namespace

SongSource readSongSourceFile(const fs::path& path) {
    const auto bytes = settings::readWholeFile(path);
    try {
        return parseSongSource(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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
    // A karaoke file: its music is kept as it is (format 1 or 0), its words come from the
    // karaoke extractor, so the disc song shows the rows and timing the file shows.
    song.midi = settings::readWholeFile(path);
    if (song.midi.size() < 14 ||
        std::string_view(reinterpret_cast<const char*>(song.midi.data()), 4) != "MThd")
        throw FileError(path, "not a standard MIDI file");
    const auto lyrics = lyrics::extractKaraokeLyrics(song.midi, karaokeTable);
    splitTimeline(lyrics.timeline, song);
    song.timing = timing;
    const auto titles = titleTexts(song.midi, karaokeTable);
    std::string* fields[] = {&song.info.title, &song.info.wordsBy, &song.info.musicBy};
    for (std::size_t i = 0; i < titles.size() && i < 3; ++i) *fields[i] = titles[i];
    auto info = path;
    info.replace_extension(".info");
    std::error_code ec;
    if (fs::exists(info, ec)) applyInfo(readSongSourceFile(info), song, timing);
    return song;
}

}  // namespace melodrix::discbuilder
