#include "tools/kantiqo-inspect/lyric_json.h"

#include "player/settings/cp1251.h"

namespace melodrix::inspect {

JsonValue cp1251Text(const std::string& cp1251) { return settings::cp1251ToUtf8(cp1251); }

JsonValue lyricText(std::u32string_view text) { return settings::toUtf8(text); }

JsonObject lyricTablesJson(const lyrics::LyricRowTable& rows, const lyrics::LyricEventTable& events,
                           std::u32string_view longest) {
    JsonArray rowArray;
    for (const auto& row : rows.rows()) {
        rowArray.push_back(JsonObject{{"text", lyricText(row.text)}, {"count", row.cumulative}});
    }
    JsonArray eventArray;
    for (const auto& e : events.events()) {
        eventArray.push_back(JsonObject{
            {"kind", e.kind}, {"time", e.time}, {"row", e.row}, {"fill", e.fill}});
    }
    return JsonObject{{"rows", std::move(rowArray)},
                      {"events", std::move(eventArray)},
                      {"longest", lyricText(longest)}};
}

JsonObject discSongLyricsJson(const lyrics::DiscSongLyrics& song) {
    JsonObject result = lyricTablesJson(song.rows, song.events, song.longest);
    result.emplace_back("markers", song.markers);
    result.emplace_back("code_used", song.codeUsed);
    return result;
}

}  // namespace melodrix::inspect
