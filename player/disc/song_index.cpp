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

}  // namespace

SongIndex SongIndex::parse(std::span<const std::uint8_t> bytes) {
    SongIndex index;
    if (bytes.empty()) return index;
    const auto header = bytes.first(std::min(bytes.size(), kSongRecordSize));
    index.count = headerCount(header);
    index.discFolder = headerDiscFolder(header);
    // Records 2 to N, but never past the end of the file: a short file gives what it holds.
    const std::size_t whole = bytes.size() / kSongRecordSize;
    const std::size_t last = std::min<std::size_t>(whole, std::max<std::int16_t>(index.count, 1));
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
    if (row + 1 > headerCount(file.read(1))) return std::nullopt;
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
