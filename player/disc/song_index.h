// NewList.lst, the song index of the disc: record 1 holds the record count and the stored disc
// folder, records 2 to N one song each. Only the disc folder is ever written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/disc/song_record.h"

namespace melodrix::disc {

inline constexpr const char* kSongIndexFileName = "NewList.lst";
inline constexpr std::size_t kDiscFolderWidth = 252;
// The disc folder's key among the texts kept exactly beside the record files.
inline constexpr char kDiscFolderKey[] = "discFolder";

struct SongIndex {
    // N, the records of the file including the header: the low 16 bits of the stored count,
    // read as a signed number.
    std::int16_t count = 0;
    std::string discFolder;         // trimmed, cp1251, with its trailing separator as stored
    std::vector<SongRecord> songs;  // records 2 to N, as far as the file holds them whole
    // The file has no whole header, or its count cannot be right (below 1, or beyond the records
    // the file holds): `songs` then holds every whole record of the file. The caller says so.
    bool damaged = false;

    // Reads the whole file's bytes.
    static SongIndex parse(std::span<const std::uint8_t> bytes);
};

class SongIndexFile {
public:
    explicit SongIndexFile(std::filesystem::path path) : m_path(std::move(path)) {}
    const std::filesystem::path& path() const { return m_path; }

    // Throws FileError when the file is missing or cannot be read.
    SongIndex load() const;

    // The song of grid row `row` of the all-songs view (record row + 1); nothing when the
    // row lies outside the count (as parse takes it) or the file. Throws FileError when the file
    // cannot be read.
    std::optional<SongRecord> song(int row) const;

    // The disc folder of record 1 alone (trimmed, cp1251), without reading the songs; empty
    // when the file or its header is missing. Throws FileError when the file cannot be read.
    std::string discFolder() const;

    // Writes the disc folder into record 1, keeping the stored count (a file without a header
    // gets the count 1). Cut to 252 bytes; the file is replaced in one step. Throws FileError.
    void writeDiscFolder(std::string_view folder) const;

private:
    std::filesystem::path m_path;
};

}  // namespace melodrix::disc
