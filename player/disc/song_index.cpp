#include "player/disc/song_index.h"

#include <algorithm>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::disc {
using namespace melodrix::settings;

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
    if (header.size() < 4) {
        header.assign(kSongRecordSize, 0);
        writeInt32(header, 0, 1);
    }
    header.resize(kSongRecordSize, 0);
    writeText(header, 4, kDiscFolderWidth, folder);
    file.write(1, header);
}

}  // namespace melodrix::disc
