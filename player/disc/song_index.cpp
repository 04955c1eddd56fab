#include "player/disc/song_index.h"

#include <algorithm>
#include <system_error>

#include "platform/base/file_error.h"
#include "player/settings/exact_text.h"
#include "player/settings/record_file.h"
#include "player/settings/translation_table.h"

namespace melodrix::disc {
using namespace melodrix::settings;
namespace fs = std::filesystem;

namespace {

std::int16_t headerCount(std::span<const std::uint8_t> header) {
    return readInt16(header, 0);  // the low 16 bits of the 32-bit field
}

std::string headerDiscFolder(std::span<const std::uint8_t> header) {
    return trim(readRawText(header, 4, kDiscFolderWidth));
}

// The records 2..N the songs come from, N from the header unless it cannot be right: then every
// whole record of the file (the songs it holds are worth more than a damaged count).
struct Extent {
    std::size_t last = 0;  // N, never past the whole records
    bool damaged = false;
};
Extent songExtent(std::int16_t count, std::uintmax_t fileSize) {
    const auto whole = static_cast<std::size_t>(fileSize / kSongRecordSize);
    if (whole < 1 || count < 1 || static_cast<std::size_t>(count) > whole) return {whole, true};
    return {static_cast<std::size_t>(count), false};
}

// `header` (record 1, or what the file holds of it) with `folder` as the disc folder; a file
// without a count gets the count 1.
void putDiscFolder(std::vector<std::uint8_t>& header, std::string_view folder) {
    if (header.size() < 4) {
        header.assign(kSongRecordSize, 0);
        writeInt32(header, 0, 1);
    }
    if (header.size() < kSongRecordSize) header.resize(kSongRecordSize, 0);
    writeText(header, 4, kDiscFolderWidth, folder);
}

// The index a disc folder carries: its NewList.lst in any letter case, when it holds a song and
// is not `userCopy` itself (the user data folder chosen as the disc folder).
std::optional<fs::path> discIndexOf(const fs::path& folder, const fs::path& userCopy) {
    if (folder.empty()) return std::nullopt;
    const auto found = findFileNoCase(folder, kSongIndexFileName);
    if (!found) return std::nullopt;
    std::error_code ec;
    if (fs::equivalent(*found, userCopy, ec)) return std::nullopt;
    if (!SongIndexFile(*found).holdsSongs()) return std::nullopt;
    return found;
}

}  // namespace

SongIndex SongIndex::parse(std::span<const std::uint8_t> bytes) {
    SongIndex index;
    if (bytes.empty()) return index;
    const auto header = bytes.first(std::min(bytes.size(), kSongRecordSize));
    index.count = headerCount(header);
    index.discFolder = headerDiscFolder(header);
    const auto [last, damaged] = songExtent(index.count, bytes.size());
    index.damaged = damaged;
    index.songs.reserve(last > 1 ? last - 1 : 0);
    for (std::size_t k = 2; k <= last; ++k)
        index.songs.push_back(
            SongRecord::fromBytes(bytes.subspan((k - 1) * kSongRecordSize, kSongRecordSize)));
    return index;
}

SongIndex SongIndexFile::load() const { return SongIndex::parse(readWholeFile(m_path)); }

std::optional<SongRecord> SongIndexFile::song(int row) const {
    if (row < 1) return std::nullopt;
    RecordFile file(m_path, kSongRecordSize);
    if (!std::filesystem::exists(m_path)) throw FileError(m_path, "missing");
    if (static_cast<std::size_t>(row) + 1 >
        songExtent(headerCount(file.read(1)), file.length()).last)
        return std::nullopt;
    const auto bytes = file.read(row + 1);
    if (bytes.size() < kSongRecordSize) return std::nullopt;
    return SongRecord::fromBytes(bytes);
}

std::string SongIndexFile::discFolder() const {
    return headerDiscFolder(RecordFile(m_path, kSongRecordSize).read(1));
}

void SongIndexFile::writeDiscFolder(std::string_view folder) const {
    RecordFile file(m_path, kSongRecordSize);
    auto header = file.read(1);
    putDiscFolder(header, folder);
    file.write(1, header);
}

bool SongIndexFile::holdsSongs() const {
    const RecordFile file(m_path, kSongRecordSize);
    const auto header = file.read(1);
    if (header.size() < kSongRecordSize) return false;
    return songExtent(headerCount(header), file.length()).last >= 2;
}

IndexTaken UserSongIndex::confirm(const fs::path& discFolder, std::string_view folderField) const {
    const SongIndexFile inUse = file();
    const auto discIndex = discIndexOf(discFolder, inUse.path());
    std::error_code ec;
    const bool kept = fs::exists(keptPath(), ec);
    if (!discIndex && !kept && inUse.holdsSongs()) {
        inUse.writeDiscFolder(folderField);
        return IndexTaken::Unchanged;
    }
    return takeFrom(discIndex, folderField);
}

IndexTaken UserSongIndex::retakeIfEmpty(const fs::path& discFolder) const {
    const SongIndexFile inUse = file();
    if (inUse.holdsSongs()) return IndexTaken::Unchanged;
    // The stored folder of a whole header stays; a torn one holds none worth keeping.
    const auto header = RecordFile(inUse.path(), kSongRecordSize).read(1);
    std::string field = header.size() == kSongRecordSize ? headerDiscFolder(header) : "";
    if (field.empty()) field = fieldForm(discFolder.string(), kDiscFolderWidth);
    return takeFrom(discIndexOf(discFolder, inUse.path()), field);
}

void UserSongIndex::keepOwnAside() const {
    // Kept aside the first time another disc's index takes its place; while a kept one exists,
    // the copy in use is a disc's own and can be taken from there again.
    std::error_code ec;
    if (fs::exists(keptPath(), ec)) return;
    const SongIndexFile inUse = file();
    if (inUse.holdsSongs()) {
        copyFileAtomically(inUse.path(), keptPath());
        return;
    }
    // A copy without songs has none of the user's: the template stands in, as the first run
    // gave it, so that a folder without an index of its own is not played with the disc's.
    const fs::path templ = m_templateFolder / kSongIndexFileName;
    if (SongIndexFile(templ).holdsSongs()) copyFileAtomically(templ, keptPath());
}

IndexTaken UserSongIndex::takeFrom(const std::optional<fs::path>& discIndex,
                                   std::string_view folderField) const {
    std::error_code ec;
    const IndexTaken taken = discIndex                    ? IndexTaken::DiscFolder
                             : fs::exists(keptPath(), ec) ? IndexTaken::OwnCopy
                                                          : IndexTaken::Template;
    const fs::path source = taken == IndexTaken::DiscFolder ? *discIndex
                            : taken == IndexTaken::OwnCopy  ? keptPath()
                                                            : m_templateFolder / kSongIndexFileName;
    auto bytes = readWholeFile(source);
    if (taken == IndexTaken::DiscFolder) keepOwnAside();
    putDiscFolder(bytes, folderField);
    writeFileAtomically(file().path(), bytes);
    // Back in use: no longer kept aside. One left behind by a failure holds the same songs.
    if (taken == IndexTaken::OwnCopy) fs::remove(keptPath(), ec);
    return taken;
}

}  // namespace melodrix::disc
