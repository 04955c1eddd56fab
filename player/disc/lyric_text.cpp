#include "player/disc/lyric_text.h"

#include <algorithm>
#include <cstring>

#include "player/disc/lyric_escape.h"
#include "player/settings/cp1251.h"
#include "player/settings/record_file.h"

namespace melodrix::disc {
namespace fs = std::filesystem;

std::string lyricPanelText(const DiscImage& image, const SongRecord& song,
                           const settings::TranslationTable& table) {
    const auto stored = image.readPart("lyric", song.lyricStart, song.lyricLength, true);
    std::string text;
    text.reserve(stored.size() + stored.size() / 16);
    LyricUnescaper unescaper;
    std::uint8_t b = 0;
    for (const auto raw : stored) {
        if (!unescaper.feed(raw, b) || b == 0) continue;
        text += static_cast<char>(table.discChar(b));
        if (b == 13) text += '\n';  // the stored CR gives the line break, whatever it shows as
    }
    return text;
}

std::string safeFileName(std::string_view name) {
    std::string safe(name);
    for (auto& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        // 0x98 is undefined in cp1251 and reads as a C1 control character.
        if (u < 0x20 || u == 0x7F || u == 0x98 || std::strchr("/\\:*?\"<>|", c) != nullptr) c = '_';
    }
    return safe;
}

std::string karaokeTextFileName(const std::optional<std::string>& selectedFile) {
    if (!selectedFile) return {};
    const auto& file = *selectedFile;
    return safeFileName(file.substr(0, file.size() > 4 ? file.size() - 4 : 0) + ".txt");
}

namespace {

// A song's text file: its title, or its number when the title is blank (a bare ".txt" would be
// a hidden file); no name at all without a song.
std::string songTextFileName(const std::optional<SongRecord>& song) {
    if (!song) return {};
    return safeFileName((song->title.empty() ? std::to_string(song->number) : song->title) +
                        ".txt");
}

}  // namespace

std::string playListTextFileName(const PlayListFile& playLists, std::string_view stamp) {
    const auto entry = playLists.findByStamp(stamp);
    return songTextFileName(entry ? std::optional(entry->song) : std::nullopt);
}

std::string allSongsTextFileName(const SongIndexFile& index, int row) {
    return songTextFileName(index.song(row));
}

namespace {

// `prefix` goes before the opening quotation mark (a byte-order mark belongs at the very start).
fs::path writeQuotedField(const fs::path& userFolder, std::string_view name,
                          std::string_view prefix, std::string_view text) {
    if (name.empty()) return {};
    // safeFileName again: a name from elsewhere must not leave the folder either.
    const auto folder = userFolder / kLyricTextFolderName;
    std::error_code ignored;  // made at first run; a missing one is made again
    fs::create_directories(folder, ignored);
    const auto path = folder / settings::cp1251ToUtf8(safeFileName(name));
    std::string field;
    field.reserve(prefix.size() + text.size() + 4);
    field += prefix;
    field += '"';
    field += text;
    field += "\"\r\n";
    settings::writeFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(field.data()), field.size()));
    return path;
}

}  // namespace

fs::path saveLyricText(const fs::path& userFolder, std::string_view name, std::string_view text) {
    return writeQuotedField(userFolder, name, {}, text);
}

fs::path saveKaraokeLyricText(const fs::path& userFolder, std::string_view name,
                              std::string_view utf8) {
    const std::u32string characters = settings::fromUtf8(utf8);
    const bool cp1251 = std::all_of(characters.begin(), characters.end(), [](char32_t ch) {
        return settings::unicodeToCp1251(ch).has_value();
    });
    if (cp1251) return saveLyricText(userFolder, name, settings::utf8ToCp1251(utf8));
    return writeQuotedField(userFolder, name, "\xEF\xBB\xBF", utf8);
}

}  // namespace melodrix::disc
