// Lyric commands of kantiqo-inspect: the karaoke extractor, the preview and a disc song's lyric
// tables, printed cell for cell (rows 1..n, events 1..count; empty cells as null).
#include "platform/base/file_error.h"
#include "player/lyrics/disc_song_lyrics.h"
#include "player/lyrics/file_bytes.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/lyrics/lyric_preview.h"
#include "player/settings/translation_table.h"
#include "tools/kantiqo-inspect/command.h"
#include "tools/kantiqo-inspect/json_value.h"
#include "tools/kantiqo-inspect/lyric_json.h"

namespace melodrix::inspect {
namespace {

using settings::TranslationTable;

// A karaoke file, refused as the player refuses it when it is too large to be a song.
std::vector<std::uint8_t> readSongInput(const std::string& path) {
    if (const auto tooLarge = lyrics::songFileTooLarge(path)) throw FileError(path, *tooLarge);
    return readInput(path);
}

TranslationTable karaokeTable(const Arguments& args) {
    TranslationTable table;
    table.karaoke = settings::readTranslationColumn(args.option("setkar"));
    return table;
}

int karaoke(const Arguments& args, std::ostream& out) {
    const auto table = karaokeTable(args);
    const auto file = readSongInput(args.single());
    const auto k = lyrics::extractKaraokeLyrics(file, table);
    JsonObject result = lyricTablesJson(k.rows, k.events, k.longest);
    result.emplace_back("encoding", std::string(lyrics::encodingName(k.encoding)));
    JsonValue(std::move(result)).write(out);
    return 0;
}

int preview(const Arguments& args, std::ostream& out) {
    const auto table = karaokeTable(args);
    const auto file = readSongInput(args.single());
    const auto p = lyrics::previewKaraokeLyrics(file, table);
    JsonValue(JsonObject{{"text", p.text},
                         {"length", p.length},
                         {"encoding", std::string(lyrics::encodingName(p.encoding))}})
        .write(out);
    return 0;
}

int discLyrics(const Arguments& args, std::ostream& out) {
    TranslationTable table;
    table.disc = settings::readTranslationColumn(args.option("set"));
    // The work files are optional, as in the player: a missing one reads as empty.
    const auto song = lyrics::loadDiscSongLyrics(args.option("midi"), args.option("code"),
                                                 args.option("lyric"), table);
    JsonValue(discSongLyricsJson(song)).write(out);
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
