// Param.prm (settings record + play-list row table) and the loading of the three settings
// files of the user data folder, with damaged ones restored from the program's templates.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player/settings/settings_record.h"
#include "player/settings/translation_table.h"

namespace melodrix::settings {

inline constexpr const char* kParamFileName = "Param.prm";
inline constexpr const char* kDiscTableFileName = "set.set";
inline constexpr const char* kKaraokeTableFileName = "setkar.set";

// One row-table entry per play-list position: the all-songs entry and at most 32,767 lists.
inline constexpr std::size_t kRowTableEntries = 32768;
// The largest Param.prm its layout can hold; anything beyond it is damage, never read.
inline constexpr std::uintmax_t kMaxSettingsFileSize = kSettingsRecordSize + 2 * kRowTableEntries;

// Param.prm: 512-byte record 1 is the settings record; the 2-byte record i + 257 is entry i of
// the play-list row table (the grid row last current in play-list position i). Reads and writes
// touch at most kMaxSettingsFileSize bytes: a save of a larger (damaged) file writes it back cut
// to that size.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path) : m_path(std::move(path)) {}

    const std::filesystem::path& path() const { return m_path; }

    // Record 1. Throws FileError when the file is missing, unreadable or shorter than 512 bytes.
    SettingsRecord load() const;

    // Does nothing while `busy`; otherwise the same as saveUnconditionally.
    void save(const SettingsRecord& record, bool busy, std::optional<int> selectedPlayList,
              std::int16_t currentGridRow) const;

    // Writes record 1 and, when a play list is selected (position i below kRowTableEntries),
    // the grid row as entry i. Throws FileError.
    void saveUnconditionally(const SettingsRecord& record, std::optional<int> selectedPlayList,
                             std::int16_t currentGridRow) const;

    // Entry i of the play-list row table; 0 (a missing entry) when it lies beyond the file.
    std::int16_t rememberedRow(int playListPosition) const;

    // True when the file is larger than its layout can hold (damaged).
    bool oversized() const;

private:
    std::filesystem::path m_path;
};

struct LoadedSettings {
    SettingsRecord record;
    TranslationTable table;
    // File names restored from the templates because they were missing, empty or short.
    std::vector<std::string> restored;
    // File names cut to the size their layout holds because they were larger (damaged).
    std::vector<std::string> cut;
};

// Loads Param.prm, set.set and setkar.set from `userFolder` (names matched without regard to
// letter case). A file that is missing, empty or shorter than the records read is replaced by a
// copy of the template in `templateFolder` and named in `restored`. A Param.prm larger than its
// layout is written back at that size and named in `cut`. Throws FileError when a file cannot be
// read at all or cannot be restored.
LoadedSettings loadSettingsFiles(const std::filesystem::path& userFolder,
                                 const std::filesystem::path& templateFolder);

}  // namespace melodrix::settings
