// The lyric text panel of a disc song (its lyric part translated through set.set, a line feed
// after every CR) and the saving of a panel text as NewTxt/<name>.txt. Texts are cp1251.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "player/disc/disc_image.h"
#include "player/disc/play_list_file.h"
#include "player/disc/song_index.h"
#include "player/disc/song_record.h"
#include "player/settings/translation_table.h"

namespace melodrix::disc {

inline constexpr const char* kLyricTextFolderName = "NewTxt";

// The panel text of `song`: the bytes the extraction writes into lyricFile.lyr (lyric start to
// start + length, both included, escape bytes removed), zero bytes left out, every other byte b
// shown as the disc character of b, and a line feed after every stored byte 13. Throws
// FileError when the record places its lyric part outside the image.
std::string lyricPanelText(const DiscImage& image, const SongRecord& song,
                           const settings::TranslationTable& table);

// `name` with every character that cannot stand in a file name (separators, control
// characters, and : * ? " < > |) replaced by "_", so the file never leaves its folder.
std::string safeFileName(std::string_view name);

// Text-file names (cp1251, made safe). The karaoke-file source: the selected file name without
// its last four characters, then ".txt"; empty when no file is selected.
std::string karaokeTextFileName(const std::optional<std::string>& selectedFile);
// A song's name is its trimmed title, or its song number when the title is blank, then ".txt".
// A play list shown: the song of the first entry whose stamp equals `stamp` as a 26-character
// field; empty when none matches (the entry is gone: nothing to save under).
std::string playListTextFileName(const PlayListFile& playLists, std::string_view stamp);
// The all-songs view: the song of grid row `row`; empty when the row has no song.
std::string allSongsTextFileName(const SongIndexFile& index, int row);

// Writes `text` as one quoted field ("text" CR LF, cp1251, inner quotation marks unchanged)
// into userFolder/NewTxt/name, replacing any file there. Does nothing for an empty name and
// returns the path written (empty when nothing was). Throws FileError.
std::filesystem::path saveLyricText(const std::filesystem::path& userFolder, std::string_view name,
                                    std::string_view text);
// The same for a karaoke file's words, `utf8`: written in cp1251 as above when every character
// has a cp1251 form, otherwise in UTF-8 behind a byte-order mark, so that nothing is lost.
std::filesystem::path saveKaraokeLyricText(const std::filesystem::path& userFolder,
                                           std::string_view name, std::string_view utf8);

}  // namespace melodrix::disc
