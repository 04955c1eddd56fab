// Disc commands of kantiqo-inspect: a disc song cut out of the image with its lyric tables, the
// lyric text panel of a song, and the song index. A row is a row of the all-songs grid (the
// song of index record row + 1).
#include <charconv>
#include <filesystem>

#include "platform/base/file_error.h"
#include "player/disc/disc_image.h"
#include "player/disc/disc_song_start.h"
#include "player/disc/lyric_text.h"
#include "player/disc/song_index.h"
#include "player/settings/translation_table.h"
#include "tools/kantiqo-inspect/command.h"
#include "tools/kantiqo-inspect/json_value.h"
#include "tools/kantiqo-inspect/lyric_json.h"

namespace melodrix::inspect {
namespace {

// Fills only the disc column, read from the --set file; the rest of the table keeps its defaults.
settings::TranslationTable discTable(const Arguments& args) {
    settings::TranslationTable table;
    table.disc = settings::readTranslationColumn(args.option("set"));
    return table;
}

disc::SongRecord songOfRow(const Arguments& args) {
    const auto& text = args.option("row");
    int row = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), row);
    // The number must use up the whole word, so "12x" and an empty value are usage errors. This is
    // settled before the index is opened.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw UsageError{"--row needs a number"};
    const auto& index = args.option("index");
    const auto song = disc::SongIndexFile(index).song(row);
    // A number that parses but has no song is a fault of the data given, so it is reported against
    // the index file.
    if (!song) throw FileError(index, "no song in grid row " + text);
    return *song;
}

int discSong(const Arguments& args, std::ostream& out) {
    // The table and the row come before the image, so a mistake in --set, --index or --row is
    // reported without opening the image.
    const auto table = discTable(args);
    const auto song = songOfRow(args);
    const disc::DiscImage image(args.option("image"));
    const std::filesystem::path folder = args.option("out");
    // Creates missing parent folders too and accepts a folder that already exists, so several
    // songs can be written to the same place in turn.
    std::filesystem::create_directories(folder);
    const auto prepared = disc::prepareDiscSong(image, song, folder, table);
    JsonValue(discSongLyricsJson(prepared.lyrics)).write(out);
    return 0;
}

int panel(const Arguments& args, std::ostream& out) {
    const auto table = discTable(args);
    const auto song = songOfRow(args);
    const disc::DiscImage image(args.option("image"));
    // The panel text is cp1251 and the output UTF-8, hence the conversion: byte F0 is printed as
    // D1 80.
    JsonValue(JsonObject{{"text", cp1251Text(disc::lyricPanelText(image, song, table))}})
        .write(out);
    return 0;
}

int index(const Arguments& args, std::ostream& out) {
    // Reads the whole index at once, unlike songOfRow, which asks for a single row.
    const auto loaded = disc::SongIndexFile(args.single()).load();
    JsonArray songs;
    for (const auto& s : loaded.songs) {
        songs.push_back(JsonObject{
            {"number", s.number},
            {"title", cp1251Text(s.title)},
            {"words_by", cp1251Text(s.wordsBy)},
            {"music_by", cp1251Text(s.musicBy)},
            {"spare", s.spare},
            {"midi_start", s.midiStart},
            {"code_start", s.codeStart},
            {"lyric_start", s.lyricStart},
            {"midi_length", s.midiLength},
            {"code_length", s.codeLength},
            {"lyric_length", s.lyricLength},
        });
    }
    // The count is the one the index yields, not the number of songs put on the disc:
    // disc_commands_test gets 3 for a disc built from two.
    JsonValue(JsonObject{{"count", static_cast<int>(loaded.count)},
                         {"folder", cp1251Text(loaded.discFolder)},
                         {"songs", std::move(songs)}})
        .write(out);
    return 0;
}

}  // namespace

// The usage texts are for help only. The option names that matter are those the functions ask for,
// so change both together.
CommandGroup discCommands() {
    return {
        {"disc-song", "--image IMG --index LST --row R --set SETSET --out DIR", discSong},
        {"panel", "--image IMG --index LST --row R --set SETSET", panel},
        {"index", "LST", index},
    };
}

}  // namespace melodrix::inspect
