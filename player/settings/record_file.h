// Fixed-record file access for every record file of the program (Param.prm, NewList.lst,
// NewpList.lst, the translation tables): 1-based record numbers, little-endian fields,
// space-padded cp1251 text. Writes never leave a half-written file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace melodrix::settings {

// Whole-file reads and crash-safe whole-file writes (temporary file beside it, then rename).
// Both throw melodrix::FileError.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Copies `source` over `target` the same way: the old target stays whole until the new one is.
// Throws FileError naming `source` when it cannot be opened, `target` otherwise.
void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

// The first `maxBytes` bytes of `path` (all of a shorter file). Throws FileError.
std::vector<std::uint8_t> readFileStart(const std::filesystem::path& path, std::size_t maxBytes);

// A small text file the program keeps (one line per entry): its text, or none with the reason
// when it is larger than `maxBytes` or cannot be read; a missing file is an empty text with no
// problem, as nothing was kept yet.
struct SmallTextFile {
    std::string text;
    std::string problem;
};
SmallTextFile readSmallTextFile(const std::filesystem::path& path, std::uintmax_t maxBytes);
// "1 damaged line left out", "3 damaged lines left out"; empty for none.
std::string damagedLinesProblem(std::size_t damaged);
// The entries of a kept text file, one per line in the file's order: `readLine` gives an entry,
// or nothing for a damaged line, which is counted; blank lines and a Windows line end are passed
// over.
template <class ReadLine>
auto readKeptLines(std::string_view text, ReadLine readLine, std::size_t* damagedLines) {
    std::vector<typename std::invoke_result_t<ReadLine, std::string_view>::value_type> entries;
    std::size_t damaged = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        if (auto entry = readLine(line)) {
            entries.push_back(std::move(*entry));
        } else {
            ++damaged;
        }
    }
    if (damagedLines != nullptr) *damagedLines = damaged;
    return entries;
}
// A kept text file read and parsed by `Value::parse(text, &damagedLines)`: what it holds (an
// empty Value when it cannot be read) and the problem to log, empty when none.
template <class Value>
std::pair<Value, std::string> loadKeptTextFile(const std::filesystem::path& path,
                                               std::uintmax_t maxBytes) {
    SmallTextFile kept = readSmallTextFile(path, maxBytes);
    if (!kept.problem.empty() || kept.text.empty()) return {Value{}, std::move(kept.problem)};
    std::size_t damaged = 0;
    Value value = Value::parse(kept.text, &damaged);
    return {std::move(value), damagedLinesProblem(damaged)};
}
// writeFileAtomically for text.
void writeTextFileAtomically(const std::filesystem::path& path, std::string_view text);

// The general form of an atomic write: `write` fills the temporary file it is given (beside
// `path`), which then replaces `path` in one step; a failure removes it and throws FileError
// naming `path`. `write` reports failure by throwing FileError or returning an error message.
void replaceFileAtomically(
    const std::filesystem::path& path,
    const std::function<std::string(const std::filesystem::path& temp)>& write);

// The temporary file an atomic write of `target` writes first: beside it, named
// ".~melodrix-<target's name>.tmp<number mod 1,000,000>" (the name cut where it would be too
// long for the file system).
std::filesystem::path atomicWriteTemporary(const std::filesystem::path& target, unsigned number);

// For a name of that form, the target's name it carries; nothing for any other name.
std::optional<std::string> atomicWriteTarget(const std::filesystem::path& name);

// Removes, in `folder` (not below it), the temporary files of atomic writes that an earlier
// run left when it was killed, if older than `minAge` (a write of this run may be under way):
// only names of the writer's own form whose target file is there beside them. Returns the
// names removed; files that cannot be removed are left quietly.
std::vector<std::filesystem::path> removeStaleTemporaries(
    const std::filesystem::path& folder,
    std::filesystem::file_time_type::duration minAge = std::chrono::minutes(1));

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
