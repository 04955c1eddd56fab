// Lyric commands of kantiqo-inspect: the karaoke extractor, the preview and a disc song's lyric
// tables, printed cell for cell (rows 1..n, events 1..count; empty cells as null).
#include <filesystem>

#include "command.h"
#include "cp1251.h"
#include "file_error.h"
#include "disc_song_lyrics.h"
#include "file_bytes.h"
#include "json_value.h"
#include "karaoke_extractor.h"
#include "lyric_preview.h"
#include "record_file.h"
#include "translation_table.h"

namespace melodrix::inspect {
namespace {

using lyrics::LyricEventTable;
using lyrics::LyricRowTable;
using settings::TranslationTable;

JsonValue text(const std::string& cp1251) { return settings::cp1251ToUtf8(cp1251); }

JsonObject tables(const LyricRowTable& rows, const LyricEventTable& events,
                  const std::string& longest) {
    JsonArray rowArray;
    for (const auto& row : rows.rows()) {
        rowArray.push_back(JsonObject{{"text", text(row.text)}, {"count", row.cumulative}});
    }
    JsonArray eventArray;
    for (const auto& e : events.events()) {
        eventArray.push_back(JsonObject{
            {"kind", e.kind}, {"time", e.time}, {"row", e.row}, {"fill", e.fill}});
    }
    return JsonObject{{"rows", std::move(rowArray)},
                      {"events", std::move(eventArray)},
                      {"longest", text(longest)}};
}

std::vector<std::uint8_t> readInput(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw FileError(path, "not a readable file");
    return settings::readWholeFile(path);
}

TranslationTable karaokeTable(const Arguments& args) {
    TranslationTable table;
    table.karaoke = settings::readTranslationColumn(args.option("setkar"));
    return table;
}

int karaoke(const Arguments& args, std::ostream& out) {
    const auto table = karaokeTable(args);
    const auto file = readInput(args.single());
    const auto k = lyrics::extractKaraokeLyrics(file, table);
    JsonValue(tables(k.rows, k.events, k.longest)).write(out);
    return 0;
}

int preview(const Arguments& args, std::ostream& out) {
    const auto table = karaokeTable(args);
    const auto file = readInput(args.single());
    const auto p = lyrics::previewKaraokeLyrics(file, table);
    JsonValue(JsonObject{{"text", text(p.text)}, {"length", p.length}}).write(out);
    return 0;
}

int discLyrics(const Arguments& args, std::ostream& out) {
    TranslationTable table;
    table.disc = settings::readTranslationColumn(args.option("set"));
    // The work files are optional, as in the player: a missing one reads as empty.
    const auto song = lyrics::loadDiscSongLyrics(args.option("midi"), args.option("code"),
                                                 args.option("lyric"), table);
    JsonObject result = tables(song.rows, song.events, song.longest);
    result.emplace_back("markers", song.markers);
    result.emplace_back("code_used", song.codeUsed);
    JsonValue(std::move(result)).write(out);
    return 0;
}

}  // namespace

CommandGroup lyricsCommands() {
    return {
        {"karaoke", "FILE --setkar SETKAR", karaoke},
        {"preview", "FILE --setkar SETKAR", preview},
        {"disc-lyrics", "--midi M --code C --lyric L --set SETSET", discLyrics},
    };
}

}  // namespace melodrix::inspect
