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
// The most records an index can count (its header included): the count is read in 16 bits.
inline constexpr std::size_t kMaxIndexRecords = 32767;
// No index file larger than that, and its header, is read or copied beyond this size.
inline constexpr std::uintmax_t kMaxIndexFileBytes = (kMaxIndexRecords + 1) * kSongRecordSize;

// Whether every part of `song` that is read lies inside an image of `imageSize` bytes.
bool songFitsImage(const SongRecord& song, std::uint64_t imageSize);

struct SongIndex {
    // N, the records of the file including the header: the low 16 bits of the stored count,
    // read as a signed number.
    std::int16_t count = 0;
    std::string discFolder;         // trimmed, cp1251, with its trailing separator as stored
    std::vector<SongRecord> songs;  // records 2 to N, as far as the file holds them whole
    // The file has no whole header, or its count cannot be right (below 1, or beyond the records
    // the file holds): `songs` then holds every whole record of the file. The caller says so.
    bool damaged = false;
    // The file is larger than any index can be: only its first kMaxIndexFileBytes were read.
    bool oversized = false;

    // Reads the whole file's bytes.
    static SongIndex parse(std::span<const std::uint8_t> bytes);
};

class SongIndexFile {
public:
    explicit SongIndexFile(std::filesystem::path path) : m_path(std::move(path)) {}
    const std::filesystem::path& path() const { return m_path; }

    // Reads no more than kMaxIndexFileBytes. Throws FileError when the file is missing or
    // cannot be read.
    SongIndex load() const;

    // The bytes worth copying: the header and the records its count holds, or, for a count that
    // cannot be right, the whole records of the file up to kMaxIndexFileBytes. Throws FileError.
    std::vector<std::uint8_t> usableBytes() const;

    // The song of grid row `row` of the all-songs view (record row + 1); nothing when the
    // row lies outside the count (as parse takes it) or the file. Throws FileError when the file
    // cannot be read.
    std::optional<SongRecord> song(int row) const;

    // The disc folder of record 1 alone (trimmed, cp1251), without reading the songs; empty
    // when the file or its header is missing. Throws FileError when the file cannot be read.
    std::string discFolder() const;

    // Writes the disc folder into record 1, keeping the stored count (a file without a header
    // gets the count 1). Cut to 252 bytes; the file is replaced in one step, and not written at
    // all when record 1 holds that folder already. Throws FileError.
    void writeDiscFolder(std::string_view folder) const;

    // At least one whole song record, as load() reads them; false for a missing file. Reads the
    // header only. Throws FileError when the file exists but cannot be read.
    bool holdsSongs() const;

private:
    std::filesystem::path m_path;
};

// The user's own index, kept aside in the user data folder while a disc folder's own index is
// the one in use.
inline constexpr const char* kOwnSongIndexFileName = "NewList.own.lst";

// Where the user's copy of the index came from when it was put in place.
enum class IndexTaken {
    Unchanged,   // the copy in use stays
    DiscFolder,  // the disc folder's own NewList.lst
    OwnCopy,     // the user's own index, kept aside while another disc's was in use
    Template,    // the template of the program's data folder
};

// Why a disc folder's own index is not taken.
struct RefusedIndex {
    enum class Reason {
        TooLarge,      // more than kMaxIndexFileBytes
        BadCount,      // its count cannot be right
        OutsideImage,  // a record places a part outside the folder's disc image
    };
    std::filesystem::path path;
    Reason reason;
};

// The user's copy of the song index (NewList.lst of the user data folder), which the song grid
// reads. A disc folder that carries an index of its own (NewList.lst in any letter case, with
// at least one song, a count that can be right and every record inside the folder's disc image)
// is played with that index; the user's own index is kept aside meanwhile
// and comes back for a folder without one, so nothing the user had is lost. Every write
// replaces one file in one step; a FileError leaves the files as they were.
class UserSongIndex {
public:
    UserSongIndex(std::filesystem::path userFolder, std::filesystem::path templateFolder)
        : m_userFolder(std::move(userFolder)), m_templateFolder(std::move(templateFolder)) {}

    SongIndexFile file() const { return SongIndexFile(m_userFolder / kSongIndexFileName); }
    std::filesystem::path keptPath() const { return m_userFolder / kOwnSongIndexFileName; }

    // The user confirmed `discFolder`: its own index becomes the copy in use, or, for a folder
    // without one, the user's own index (the kept one, else the copy in use; a copy holding no
    // song is taken from the template). `folderField` (cp1251) is stored as the disc folder.
    // Only what changes is written. Throws FileError.
    IndexTaken confirm(const std::filesystem::path& discFolder, std::string_view folderField) const;

    // The copy in use holds the songs `discFolder` is played with (what confirm would put there):
    // a confirm that failed to write left nothing the start cannot go on with.
    bool inUseServes(const std::filesystem::path& discFolder) const;

    // The disc folder's own index, when it has one that is not taken (damaged or too large).
    std::optional<RefusedIndex> refusedDiscIndex(const std::filesystem::path& discFolder) const;

    // A copy in use that is missing or holds no song is taken again: from `discFolder`'s own
    // index, else the kept own one, else the template. Its stored disc folder stays (a missing
    // copy gets `discFolder`).
    IndexTaken retakeIfEmpty(const std::filesystem::path& discFolder) const;

private:
    // Before a disc's own index takes the place of the copy in use.
    void keepOwnAside() const;
    IndexTaken takeFrom(const std::optional<std::filesystem::path>& discIndex,
                        std::string_view folderField) const;

    std::filesystem::path m_userFolder;
    std::filesystem::path m_templateFolder;
};

}  // namespace melodrix::disc
