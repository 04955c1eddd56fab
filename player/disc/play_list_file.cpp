/*
 * Edits the play-list file as one byte vector: each operation reads the whole file, settles the
 * entry count through PlayListCount::of and, when something has to change, writes the whole vector
 * back. The only state between calls is the path, so each call sees the file as it then stands. A
 * blank name marks a slot as free; remove makes such slots and append fills them, so the other
 * entries keep their slot numbers.
 */
#include "player/disc/play_list_file.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "platform/base/file_error.h"
#include "platform/system/system_services.h"
#include "player/settings/record_file.h"

namespace melodrix::disc {
using namespace melodrix::settings;
namespace fs = std::filesystem;

namespace {

// The fields leave no gap: the name takes bytes 256 to 291, the flag 292 and 293, the stamp 294 to
// 319, the end of the 320-byte record.
constexpr std::size_t kNameOffset = 256;
constexpr std::size_t kFlagOffset = 292;
constexpr std::size_t kStampOffset = 294;

std::vector<std::uint8_t> readIfPresent(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    return readWholeFile(path);
}

// The slots 2 .. E + 1 that the file holds whole: a short file is read up to its end.
std::int64_t lastWholeSlot(const std::vector<std::uint8_t>& bytes, std::int64_t count) {
    // Integer division drops a torn last record: 950 bytes hold 2 whole records, so the walk ends
    // at slot 2 at the latest, whatever the count says.
    const auto whole = static_cast<std::int64_t>(bytes.size() / kPlayListRecordSize);
    return std::min(whole, count + 1);
}

// Slots count from 1, so slot 2 starts at byte 320. subspan checks nothing: `slot` must not exceed
// lastWholeSlot, and the span is valid only until `bytes` is resized.
std::span<const std::uint8_t> record(const std::vector<std::uint8_t>& bytes, std::int64_t slot) {
    return std::span(bytes).subspan(static_cast<std::size_t>(slot - 1) * kPlayListRecordSize,
                                    kPlayListRecordSize);
}

std::int64_t entryCount(const std::vector<std::uint8_t>& bytes) {
    return PlayListCount::of(bytes).entries;
}

// The count goes out whole: a damaged upper half must not come back.
void writeCount(std::vector<std::uint8_t>& bytes, std::int64_t entries) {
    if (bytes.size() < kPlayListRecordSize) bytes.resize(kPlayListRecordSize, 0);
    writeInt32(bytes, 0, static_cast<std::int32_t>(entries));
}

bool nameIsBlank(const std::vector<std::uint8_t>& bytes, std::int64_t slot) {
    return trim(readRawText(record(bytes, slot), kNameOffset, kListNameWidth)).empty();
}

std::string fitStamp(std::string_view stamp) {
    std::string s(stamp.substr(0, std::min(stamp.size(), kEntryStampWidth)));
    s.resize(kEntryStampWidth, ' ');
    return s;
}

}  // namespace

// Sets the stored count against two numbers taken from the file: `held`, the whole records after
// the header, and `inUse`, the last entry with a name. A count from `inUse` to `held` is kept.
// With the names A, B, blank, C, blank, `held` is 5 and `inUse` is 4, so a stored 1 becomes 4 and
// a stored 40 becomes 5.
PlayListCount PlayListCount::of(std::span<const std::uint8_t> fileBytes) {
    PlayListCount c;
    c.stored = readInt32(fileBytes, 0);
    const auto whole = static_cast<std::int64_t>(fileBytes.size() / kPlayListRecordSize);
    // An empty file has no whole record; the clamp turns the resulting -1 into 0.
    const auto held = std::clamp<std::int64_t>(whole - 1, 0, kMaxPlayListEntries);
    std::int64_t inUse = 0;  // entries up to the last named one
    // Walking down from the last record, the first name found belongs to the last entry in use.
    for (std::int64_t k = held + 1; k >= 2 && inUse == 0; --k) {
        const auto rec = fileBytes.subspan(static_cast<std::size_t>(k - 1) * kPlayListRecordSize,
                                           kPlayListRecordSize);
        if (!trim(readRawText(rec, kNameOffset, kListNameWidth)).empty()) inUse = k - 1;
    }
    c.entries = c.stored;
    if (c.stored < 0 || c.stored > held) {
        // Taking `held` keeps blank records at the end within the count, where append finds them
        // as free slots.
        c.entries = held;
        c.repaired = true;
    } else if (c.stored < inUse) {
        c.entries = inUse;
        c.repaired = true;
    }
    return c;
}

PlayListEntry PlayListEntry::fromBytes(std::int64_t slot, std::span<const std::uint8_t> bytes) {
    PlayListEntry e;
    e.slot = slot;
    e.song = SongRecord::fromBytes(bytes.first(std::min(bytes.size(), kSongRecordSize)));
    e.listName = readRawText(bytes, kNameOffset, kListNameWidth);
    e.entryFlag = readInt16(bytes, kFlagOffset);
    e.stamp = readRawText(bytes, kStampOffset, kEntryStampWidth);
    return e;
}

std::array<std::uint8_t, kPlayListRecordSize> PlayListEntry::toBytes() const {
    std::array<std::uint8_t, kPlayListRecordSize> b{};
    const auto songBytes = song.toBytes();
    std::copy(songBytes.begin(), songBytes.end(), b.begin());
    writeText(b, kNameOffset, kListNameWidth, listName);
    writeInt16(b, kFlagOffset, entryFlag);
    writeText(b, kStampOffset, kEntryStampWidth, stamp);
    return b;
}

std::string entryStamp(std::string_view shortDate, std::int32_t msSinceBoot) {
    std::string s(shortDate);
    s += ' ';
    s += std::to_string(msSinceBoot);
    return fitStamp(s);
}

std::string SystemEntryClock::shortDate() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream out;
    try {
        // Set before the output, because %x takes its date format from the stream's locale. When
        // std::locale("") throws, `out` keeps the locale it had.
        out.imbue(std::locale(""));
    } catch (const std::runtime_error&) {
        // An unknown locale in the environment: the classic format serves.
    }
    out << std::put_time(&local, "%x");
    return out.str();
}

std::int32_t SystemEntryClock::msSinceBoot() const { return platform::millisecondsSinceBoot(); }

PlayListCount PlayListFile::count() const { return PlayListCount::of(readIfPresent(m_path)); }

PlayListCount PlayListFile::repairCount() const {
    auto bytes = readIfPresent(m_path);
    const auto c = PlayListCount::of(bytes);
    if (c.repaired) {
        writeCount(bytes, c.entries);
        writeFileAtomically(m_path, bytes);
    }
    return c;
}

bool isListNameText(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        // char may be signed; without the cast, cp1251 letters from 0x80 up would be negative,
        // fall below 0x20 and be refused.
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || b == 0x98;
    });
}

ListNames PlayListFile::readNames() const {
    const auto bytes = readIfPresent(m_path);
    ListNames result;
    const auto last = lastWholeSlot(bytes, entryCount(bytes));
    for (std::int64_t k = 2; k <= last; ++k) {
        auto name = trim(readRawText(record(bytes, k), kNameOffset, kListNameWidth));
        if (name.empty()) continue;
        // Such a name is left out here, but its slot is not blank, so append does not reuse it.
        if (!isListNameText(name)) {
            result.damaged = true;
            continue;
        }
        if (std::find(result.names.begin(), result.names.end(), name) == result.names.end())
            result.names.push_back(std::move(name));
    }
    return result;
}

std::vector<PlayListEntry> PlayListFile::loadList(std::string_view name) const {
    auto bytes = readIfPresent(m_path);
    const auto wanted = trim(name);
    std::vector<PlayListEntry> entries;
    bool changed = false;
    const auto last = lastWholeSlot(bytes, entryCount(bytes));
    for (std::int64_t k = 2; k <= last; ++k) {
        const auto offset = static_cast<std::size_t>(k - 1) * kPlayListRecordSize;
        // Every entry read is written back with flag 0; only the flag bytes can differ.
        if (readInt16(bytes, offset + kFlagOffset) != 0) {
            // Cleared before the entry is decoded, so the returned entries carry flag 0 too.
            writeInt16(bytes, offset + kFlagOffset, 0);
            changed = true;
        }
        auto entry = PlayListEntry::fromBytes(k, record(bytes, k));
        const auto entryName = trim(entry.listName);
        // Without the test for empty, a blank `name` would list the free slots.
        if (!entryName.empty() && entryName == wanted) entries.push_back(std::move(entry));
    }
    if (changed) writeFileAtomically(m_path, bytes);
    return entries;
}

std::int64_t PlayListFile::append(const SongRecord& song, std::string_view name,
                                  std::string_view stamp) const {
    auto bytes = readIfPresent(m_path);
    // The count as read everywhere; a repaired one holds every entry in use, so the slot taken
    // is free or new.
    std::int64_t count = entryCount(bytes);
    std::int64_t slot = 0;
    const auto last = lastWholeSlot(bytes, count);
    for (std::int64_t k = 2; k <= last && slot == 0; ++k)
        if (nameIsBlank(bytes, k)) slot = k;
    if (slot == 0) {
        if (count >= kMaxPlayListEntries) throw FileError(m_path, "the play-list file is full");
        // Both numbers move together: with 3 entries the count becomes 4 and the slot 5, since
        // slot 1 is the header.
        slot = ++count + 1;
    }
    // Written also when a free slot is reused, so a repaired count reaches the file along with the
    // entry.
    writeCount(bytes, count);

    PlayListEntry entry;
    entry.slot = slot;
    entry.song = song;
    entry.song.spare = 0;
    auto listName = trim(name);
    // A blank name would mark the new entry's slot as free.
    entry.listName = listName.empty() ? std::string(kDefaultListName) : listName;
    entry.entryFlag = 0;
    entry.stamp = fitStamp(stamp);
    const auto rec = entry.toBytes();
    const auto offset = static_cast<std::size_t>(slot - 1) * kPlayListRecordSize;
    // This also completes a torn last record: 950 bytes grow to 960 for slot 3, and the new record
    // then covers the torn one whole.
    if (bytes.size() < offset + kPlayListRecordSize) bytes.resize(offset + kPlayListRecordSize, 0);
    std::copy(rec.begin(), rec.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    writeFileAtomically(m_path, bytes);
    return slot;
}

bool PlayListFile::remove(std::string_view stamp) const {
    const auto key = trim(stamp);
    if (key.empty()) return false;  // a free slot's blank stamp names no entry
    auto bytes = readIfPresent(m_path);
    const auto count = PlayListCount::of(bytes);
    const auto last = lastWholeSlot(bytes, count.entries);
    for (std::int64_t k = 2; k <= last; ++k) {
        if (trim(readRawText(record(bytes, k), kStampOffset, kEntryStampWidth)) != key) continue;
        const auto offset = static_cast<std::size_t>(k - 1) * kPlayListRecordSize;
        if (count.repaired) writeCount(bytes, count.entries);
        // The blank name frees the slot, and the blank stamp keeps a second remove from finding
        // it. The song bytes stay until the slot is reused.
        writeText(bytes, offset + kNameOffset, kListNameWidth, "");
        writeText(bytes, offset + kStampOffset, kEntryStampWidth, "");
        writeFileAtomically(m_path, bytes);
        return true;
    }
    return false;
}

std::optional<PlayListEntry> PlayListFile::findByStamp(std::string_view stamp) const {
    const auto key = fitStamp(stamp);
    const auto bytes = readIfPresent(m_path);
    const auto last = lastWholeSlot(bytes, entryCount(bytes));
    for (std::int64_t k = 2; k <= last; ++k)
        if (readRawText(record(bytes, k), kStampOffset, kEntryStampWidth) == key)
            return PlayListEntry::fromBytes(k, record(bytes, k));
    return std::nullopt;
}

}  // namespace melodrix::disc
