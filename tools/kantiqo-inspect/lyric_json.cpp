/*
 * Turns lyric tables into JSON objects for the commands to write. Short texts become ordinary
 * values at once, but rows and events become JsonWriter members that walk the tables only when the
 * object is written. The tables must therefore stay alive and unchanged until then.
 */
#include "tools/kantiqo-inspect/lyric_json.h"

#include <charconv>
#include "player/settings/cp1251.h"

namespace melodrix::inspect {

JsonValue cp1251Text(const std::string& cp1251) { return settings::cp1251ToUtf8(cp1251); }

namespace {

void appendNumber(std::string& out, std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters. to_chars() adds no
    // terminating zero, so the end comes from the returned ptr.
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void appendCell(std::string& out, const std::optional<int>& cell) {
    if (cell) {
        appendNumber(out, *cell);
    } else {
        out += "null";
    }
}

// An array written element by element through a buffer flushed in large pieces: a song's tables
// can hold millions of events, which as a tree of JSON values would take gigabytes.
template <class Items, class AppendItem>
JsonWriter streamedArray(const Items& items, AppendItem appendItem) {
    return {std::make_shared<const std::function<void(std::ostream&)>>(
        [&items, appendItem](std::ostream& out) {
            std::string buffer = "[";
            // A flag rather than a test for an empty buffer, since the buffer is also empty right
            // after a flush and the next item still needs its comma.
            bool first = true;
            for (const auto& item : items) {
                if (!first) buffer += ',';
                first = false;
                appendItem(buffer, item);
                // The size is checked after a whole item, so a piece may run somewhat past 65536
                // bytes. The closing bracket goes out with the last piece, and an empty table
                // gives "[]".
                if (buffer.size() >= (1 << 16)) {
                    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                    buffer.clear();
                }
            }
            buffer += ']';
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        })};
}

}  // namespace

JsonValue lyricText(std::u32string_view text) { return settings::toUtf8(text); }

// Members in sorted key order, as JsonValue writes every object.
JsonObject lyricTablesJson(const lyrics::LyricRowTable& rows, const lyrics::LyricEventTable& events,
                           std::u32string_view longest) {
    // These lambdas write raw text that JsonValue does not sort or escape, so a new member must be
    // put in key order by hand and its text passed through appendJsonString().
    auto rowArray = streamedArray(rows.rows(), [](std::string& out, const lyrics::LyricRow& row) {
        out += "{\"count\":";
        appendNumber(out, row.cumulative);
        out += ",\"text\":";
        appendJsonString(out, settings::toUtf8(row.text));
        out += '}';
    });
    auto eventArray =
        streamedArray(events.events(), [](std::string& out, const lyrics::LyricEvent& e) {
            out += "{\"fill\":";
            appendCell(out, e.fill);
            out += ",\"kind\":";
            appendNumber(out, e.kind);
            out += ",\"row\":";
            appendCell(out, e.row);
            out += ",\"time\":";
            out += formatDouble(e.time);
            out += '}';
        });
    return JsonObject{{"rows", std::move(rowArray)},
                      {"events", std::move(eventArray)},
                      {"longest", lyricText(longest)}};
}

JsonObject discSongLyricsJson(const lyrics::DiscSongLyrics& song) {
    JsonObject result = lyricTablesJson(song.rows, song.events, song.longest);
    // Appending is enough here: the object is sorted when written, which puts "code_used" first
    // and "markers" before "rows".
    result.emplace_back("markers", song.markers);
    result.emplace_back("code_used", song.codeUsed);
    return result;
}

}  // namespace melodrix::inspect
