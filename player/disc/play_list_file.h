// NewpList.lst, the disc play lists: record 1 holds the entry count E, records 2 to E + 1 one
// entry each (a song record, the list name, a flag and the stamp that identifies the entry).
// Every write replaces the file in one step, so no write leaves a torn file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/disc/song_record.h"

namespace melodrix::disc {

inline constexpr const char* kPlayListFileName = "NewpList.lst";
inline constexpr std::size_t kPlayListRecordSize = 320;
inline constexpr std::size_t kListNameWidth = 36;
inline constexpr std::size_t kEntryStampWidth = 26;
inline constexpr const char* kDefaultListName = "No Set Play List";
inline constexpr std::int64_t kMaxPlayListEntries = 32767;  // E is kept in 16 bits

// The entry count E as every reader and writer takes it. The stored 32-bit count is used when it
// can be right; a negative one, one beyond the records the file holds, or one that leaves named
// entries behind it, is repaired from the file's size (the last entry in use, or the last whole
// record), so no add can land on an entry in use.
struct PlayListCount {
    std::int64_t entries = 0;  // the entries are records 2 to entries + 1
    std::int64_t stored = 0;   // the count as stored (a signed 32-bit number)
    bool repaired = false;     // `stored` could not be right; `entries` comes from the file

    static PlayListCount of(std::span<const std::uint8_t> fileBytes);
};

// Whether a list name as stored is text: no control character and no byte cp1251 leaves
// without a letter (0x98). A name that is not was never written by the program: the file is
// damaged there.
bool isListNameText(std::string_view name);

// The list names of the file: the ones that are text, and whether some were not.
struct ListNames {
    std::vector<std::string> names;
    bool damaged = false;
};

struct PlayListEntry {
    std::int64_t slot = 0;  // 1-based record number in the file
    SongRecord song;
    std::string listName;  // the 36 bytes as stored; blank: a free slot
    std::int16_t entryFlag = 0;
    std::string stamp;  // the 26 bytes as stored

    static PlayListEntry fromBytes(std::int64_t slot, std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kPlayListRecordSize> toBytes() const;
};

// The stamp of a new entry: the short date, a space and the milliseconds since the system
// started as a signed 32-bit decimal, cut or space-padded to 26 characters.
std::string entryStamp(std::string_view shortDate, std::int32_t msSinceBoot);

// Where new stamps get their date and time from; tests give a fixed one.
class EntryClock {
public:
    virtual ~EntryClock() = default;
    virtual std::string shortDate() const = 0;     // the locale's short date format
    virtual std::int32_t msSinceBoot() const = 0;  // wraps like a 32-bit millisecond counter
    std::string stamp() const { return entryStamp(shortDate(), msSinceBoot()); }
};

class SystemEntryClock : public EntryClock {
public:
    std::string shortDate() const override;
    std::int32_t msSinceBoot() const override;
};

class PlayListFile {
public:
    explicit PlayListFile(std::filesystem::path path) : m_path(std::move(path)) {}
    const std::filesystem::path& path() const { return m_path; }

    // The entry count of the file as it is (see PlayListCount). Throws FileError.
    PlayListCount count() const;
    // The same, and a repaired count is written into the file, so the damage is met once: the
    // caller says so when `repaired`. Throws FileError when the repair cannot be written.
    PlayListCount repairCount() const;

    // The trimmed, non-blank list names in order of first appearance (exact comparison); names
    // that are not text are left out and mark the file damaged. The file is not changed. A
    // missing file has none. Throws FileError when the file cannot be read.
    ListNames readNames() const;
    std::vector<std::string> loadNames() const { return readNames().names; }

    // The entries of list `name` (trimmed, compared exactly) in slot order. Every entry read
    // gets entry flag 0 in the file; the file is rewritten only when some flag was not 0.
    // Throws FileError.
    std::vector<PlayListEntry> loadList(std::string_view name) const;

    // Appends `song` (spare field written as 0) under `name` (trimmed; blank gives "No Set
    // Play List"; cut to 36 bytes) with `stamp`, in the first free slot or a new one at the
    // end. Returns the slot. Throws FileError, also when the file holds 32,767 entries.
    std::int64_t append(const SongRecord& song, std::string_view name,
                        std::string_view stamp) const;

    // Blanks the name and stamp of the first entry whose trimmed stamp equals `stamp`
    // (trimmed); E is kept. Returns false, leaving the file alone, when none matches.
    bool remove(std::string_view stamp) const;

    // The first entry whose stamp equals `stamp` as a 26-character field, if any.
    std::optional<PlayListEntry> findByStamp(std::string_view stamp) const;

private:
    std::filesystem::path m_path;
};

}  // namespace melodrix::disc
