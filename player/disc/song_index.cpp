#include "player/disc/song_index.h"

#include <algorithm>
#include <system_error>

#include "platform/base/file_error.h"
#include "player/disc/disc_image.h"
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

// What a disc folder's own index is: none, one to take, or one refused.
struct DiscIndexCheck {
    std::optional<fs::path> taken;
    std::optional<RefusedIndex> refused;
};

// The index a disc folder carries: its NewList.lst in any letter case, when it holds a song and
// is not `userCopy` itself (the user data folder chosen as the disc folder). It is taken only
// when it is no larger than an index can be, its count can be right and every record lies
// inside the folder's disc image; a folder without an image has nothing to play it with.
DiscIndexCheck checkDiscIndex(const fs::path& folder, const fs::path& userCopy) {
    if (folder.empty()) return {};
    const auto found = findFileNoCase(folder, kSongIndexFileName);
    if (!found) return {};
    std::error_code ec;
    if (fs::equivalent(*found, userCopy, ec)) return {};
    const auto size = fs::file_size(*found, ec);
    if (ec || size == 0) return {};
    using Reason = RefusedIndex::Reason;
    if (size > kMaxIndexFileBytes) return {std::nullopt, RefusedIndex{*found, Reason::TooLarge}};
    const auto header = RecordFile(*found, kSongRecordSize).read(1);
    const auto count = headerCount(header);
    if (header.size() == kSongRecordSize && count == 1) return {};  // no song: not an index
    if (header.size() < kSongRecordSize || count < 1 ||
        static_cast<std::uintmax_t>(count) > size / kSongRecordSize)
        return {std::nullopt, RefusedIndex{*found, Reason::BadCount}};
    const auto image = findFileNoCase(folder, kDiscImageFileName);
    const auto imageSize = image ? fs::file_size(*image, ec) : 0;
    if (!image || ec || imageSize == 0) return {};
    const auto bytes = readFileStart(*found, static_cast<std::size_t>(count) * kSongRecordSize);
    for (std::size_t k = 2; k <= static_cast<std::size_t>(count); ++k) {
        const auto song = SongRecord::fromBytes(
            std::span(bytes).subspan((k - 1) * kSongRecordSize, kSongRecordSize));
        if (!songFitsImage(song, imageSize))
            return {std::nullopt, RefusedIndex{*found, Reason::OutsideImage}};
    }
    return {found, std::nullopt};
}

// `path` holds exactly `bytes`.
bool fileHolds(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size != bytes.size()) return false;
    const auto held = readWholeFile(path);
    return std::equal(held.begin(), held.end(), bytes.begin(), bytes.end());
}

// The songs of an index, whatever disc folder its header names.
std::vector<std::uint8_t> withoutFolder(std::vector<std::uint8_t> bytes) {
    putDiscFolder(bytes, "");
    return bytes;
}

}  // namespace

bool songFitsImage(const SongRecord& song, std::uint64_t imageSize) {
    const auto size = static_cast<std::int64_t>(imageSize);
    const auto inside = [size](std::int64_t start, std::int64_t length) {
        return start >= 1 && length >= 0 && start - 1 <= size && length <= size - (start - 1);
    };
    return inside(song.midiStart, song.midiLength) && inside(song.lyricStart, song.lyricLength) &&
           (song.codeLength <= 0 ? song.codeLength == 0 : inside(song.codeStart, song.codeLength));
}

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

SongIndex SongIndexFile::load() const {
    SongIndex index = SongIndex::parse(readFileStart(m_path, kMaxIndexFileBytes));
    std::error_code ec;
    index.oversized = fs::file_size(m_path, ec) > kMaxIndexFileBytes && !ec;
    return index;
}

std::vector<std::uint8_t> SongIndexFile::usableBytes() const {
    std::error_code ec;
    const auto size = fs::file_size(m_path, ec);
    if (ec) throw FileError(m_path, ec.message());
    const auto header = RecordFile(m_path, kSongRecordSize).read(1);
    const auto count = headerCount(header);
    const auto held = std::min<std::uintmax_t>(size, kMaxIndexFileBytes);
    if (header.size() == kSongRecordSize && count >= 1 &&
        static_cast<std::uintmax_t>(count) * kSongRecordSize <= held)
        return readFileStart(m_path, static_cast<std::size_t>(count) * kSongRecordSize);
    // A torn header is kept as it is; otherwise whole records only.
    return readFileStart(
        m_path,
        static_cast<std::size_t>(held < kSongRecordSize ? held : held - held % kSongRecordSize));
}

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
    const auto before = header;
    putDiscFolder(header, folder);
    // Nothing changed is written: a full disk then stops nothing.
    if (header == before) return;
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
    const auto discIndex = checkDiscIndex(discFolder, inUse.path()).taken;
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
    return takeFrom(checkDiscIndex(discFolder, inUse.path()).taken, field);
}

bool UserSongIndex::inUseServes(const fs::path& discFolder) const {
    try {
        const SongIndexFile inUse = file();
        if (!inUse.holdsSongs()) return false;
        const auto discIndex = checkDiscIndex(discFolder, inUse.path()).taken;
        std::error_code ec;
        if (!discIndex) return !fs::exists(keptPath(), ec);
        return withoutFolder(inUse.usableBytes()) ==
               withoutFolder(SongIndexFile(*discIndex).usableBytes());
    } catch (const FileError&) {
        return false;
    }
}

std::optional<RefusedIndex> UserSongIndex::refusedDiscIndex(const fs::path& discFolder) const {
    try {
        return checkDiscIndex(discFolder, file().path()).refused;
    } catch (const FileError& error) {
        return RefusedIndex{error.path(), RefusedIndex::Reason::BadCount};
    }
}

void UserSongIndex::keepOwnAside() const {
    // Kept aside the first time another disc's index takes its place; while a kept one exists,
    // the copy in use is a disc's own and can be taken from there again.
    std::error_code ec;
    if (fs::exists(keptPath(), ec)) return;
    const SongIndexFile inUse = file();
    if (inUse.holdsSongs()) {
        writeFileAtomically(keptPath(), inUse.usableBytes());
        return;
    }
    // A copy without songs has none of the user's: the template stands in, as the first run
    // gave it, so that a folder without an index of its own is not played with the disc's.
    const fs::path templ = m_templateFolder / kSongIndexFileName;
    if (SongIndexFile(templ).holdsSongs())
        writeFileAtomically(keptPath(), SongIndexFile(templ).usableBytes());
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
    // Only the records its count holds: a padded file is not copied whole.
    auto bytes = SongIndexFile(source).usableBytes();
    if (taken == IndexTaken::DiscFolder) keepOwnAside();
    putDiscFolder(bytes, folderField);
    // The same disc confirmed again: the copy in use is that already.
    if (!fileHolds(file().path(), bytes)) writeFileAtomically(file().path(), bytes);
    // Back in use: no longer kept aside. One left behind by a failure holds the same songs.
    if (taken == IndexTaken::OwnCopy) fs::remove(keptPath(), ec);
    return taken;
}

}  // namespace melodrix::disc
