// Fixed-record file access for every record file of the program (Param.prm, NewList.lst,
// NewpList.lst, the translation tables): 1-based record numbers, little-endian fields,
// space-padded cp1251 text. Writes never leave a half-written file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace melodrix::settings {

// Whole-file reads and crash-safe whole-file writes (temporary file beside it, then rename).
// Both throw melodrix::FileError.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

class RecordFile {
public:
    RecordFile(std::filesystem::path path, std::size_t recordSize);

    const std::filesystem::path& path() const { return m_path; }
    std::size_t recordSize() const { return m_recordSize; }

    // File length in bytes; 0 when the file is missing.
    std::uintmax_t length() const;

    // Record `number` (1-based). Returns the bytes present: fewer than a record, or none, when
    // the file ends inside or before it. A missing file reads as empty. Throws FileError when
    // the file exists but cannot be read.
    std::vector<std::uint8_t> read(std::int64_t number) const;

    // Writes record `number` (1-based), extending the file with zero bytes when it is shorter.
    // `bytes` longer than a record are cut, shorter ones are zero-padded. Atomic; throws
    // FileError.
    void write(std::int64_t number, std::span<const std::uint8_t> bytes) const;

private:
    std::filesystem::path m_path;
    std::size_t m_recordSize;
};

// Little-endian fields inside a record buffer. Reads outside the buffer give 0 / empty text.
std::int16_t readInt16(std::span<const std::uint8_t> rec, std::size_t offset);
std::int32_t readInt32(std::span<const std::uint8_t> rec, std::size_t offset);
void writeInt16(std::span<std::uint8_t> rec, std::size_t offset, std::int16_t value);
void writeInt32(std::span<std::uint8_t> rec, std::size_t offset, std::int32_t value);

// The raw `width` bytes of a text field (cp1251, as stored).
std::string readRawText(std::span<const std::uint8_t> rec, std::size_t offset, std::size_t width);
// Writes cp1251 text left-aligned, padded with spaces, cut to `width`.
void writeText(std::span<std::uint8_t> rec, std::size_t offset, std::size_t width,
               std::string_view text);

std::string trimRight(std::string_view text);  // trailing spaces removed
std::string trim(std::string_view text);       // leading and trailing spaces removed

}  // namespace melodrix::settings
