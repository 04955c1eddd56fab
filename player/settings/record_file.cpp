/*
 * Reads and writes the program's small files, replacing a file by renaming a finished temporary
 * over it. Byte, text, record and copy writes all end in replaceFileAtomically, which names the
 * temporary, lets a callback fill it, then renames it or removes it on failure. The low-level
 * helpers return a failure as text, empty for success, and replaceFileAtomically turns that text
 * into a FileError. The naming of temporaries is shared with the cleanup, which takes such names
 * apart again to find leftovers, so both sides have to change together.
 */
#include "player/settings/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>

#include "platform/base/file_error.h"

namespace melodrix::settings {
namespace fs = std::filesystem;

namespace {

// A temporary is named ".~melodrix-" + the target's name + ".tmp" + up to six digits: hidden,
// and a form no user gives a file, so the start-up cleanup never takes a file of the user's.
constexpr std::string_view kTemporaryPrefix = ".~melodrix-";
constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::size_t kMaxNameBytes = 255;
// Has to agree with the modulus in atomicWriteTemporary: the largest remainder, 999999, has six
// digits.
constexpr std::size_t kMaxDigits = 6;
// 255 - 11 - 4 - 6 = 234 bytes are left for the target's name.
constexpr std::size_t kTargetRoom =
    kMaxNameBytes - kTemporaryPrefix.size() - kTemporaryMark.size() - kMaxDigits;

// The part of the target's name a temporary carries: the whole name, or, where that would make
// the name too long for the file system, its start.
std::string embeddedTargetName(const fs::path& target) {
    std::string name = target.filename().string();
    // The cut counts bytes, not characters. A name of exactly 234 bytes is kept whole and then
    // looks the same as a cut one, which targetBeside allows for.
    if (name.size() > kTargetRoom) name.resize(kTargetRoom);
    return name;
}

}  // namespace

fs::path atomicWriteTemporary(const fs::path& target, unsigned number) {
    std::string name(kTemporaryPrefix);
    name += embeddedTargetName(target);
    name += kTemporaryMark;
    // No leading zeros are added: 42 gives ".tmp42", and 1234567 gives ".tmp234567".
    name += std::to_string(number % 1000000);
    return target.parent_path() / name;
}

std::vector<std::uint8_t> readFileStart(const fs::path& path, std::size_t maxBytes) {
    // A folder opens as a stream too, and its "size" would size the buffer.
    std::error_code ec;
    // A missing path passes this check on purpose, so that opening it below fails and gives the
    // system's reason.
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
        throw FileError(path, "not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path, std::strerror(errno));
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure; raised to 0 before the cast, it cannot turn into a huge unsigned
    // size.
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    std::vector<std::uint8_t> bytes(std::min(size, maxBytes));
    // A megabyte a call: one call for a large file would keep the processor from every other
    // thread of the program until it returns.
    constexpr std::size_t kPiece = 1 << 20;
    // A file of 2.5 MB takes three reads, the last of half a megabyte; an empty file takes none
    // and gives an empty vector. A file that shrinks after it was measured fails the read and
    // throws, so no buffer with an unread tail is returned.
    for (std::size_t done = 0; done < bytes.size(); done += kPiece) {
        const std::size_t piece = std::min(kPiece, bytes.size() - done);
        if (!in.read(reinterpret_cast<char*>(bytes.data() + done),
                     static_cast<std::streamsize>(piece)))
            throw FileError(path, "read failed");
    }
    return bytes;
}

std::vector<std::uint8_t> readWholeFile(const fs::path& path) {
    // With the largest possible limit, the file's own size decides the length.
    return readFileStart(path, std::numeric_limits<std::size_t>::max());
}

void replaceFileAtomically(const fs::path& path,
                           const std::function<std::string(const fs::path& temp)>& write) {
    // A unique temporary name beside the target, so a rename replaces the file in one step and a
    // crash leaves either the old file or the new one. One generator a thread: a song file may be
    // copied away from the window while the window saves its settings.
    static thread_local std::mt19937 names(std::random_device{}());
    const fs::path temp = atomicWriteTemporary(path, names());
    // The removal's own error is dropped, so it cannot hide the failure that is being reported.
    // Calling this twice does no harm, as a missing file is no error to fs::remove.
    auto discard = [&] {
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    try {
        // A returned message becomes a FileError naming the target, not the temporary, whose name
        // would mean nothing to the user. The callback has to be done with the temporary when it
        // returns, as the rename follows at once.
        if (auto failure = write(temp); !failure.empty()) {
            discard();
            throw FileError(path, failure);
        }
    } catch (const FileError&) {
        discard();
        throw;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        discard();
        throw FileError(path, "cannot replace: " + ec.message());
    }
}

namespace {

// Plain system calls: their errno says why a write failed (a full disk, a size limit). Returns
// the reason, empty on success.
std::string writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    // One call may take less than it is given: if 60 of 100 bytes are written, the next call
    // starts at byte 60 with 40 left. With a size of 0 there is no call and the result is success.
    while (done < size) {
        const auto n = ::write(fd, data + done, size - done);
        // A signal came before any byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, since repeating a call that makes no progress could loop
        // forever.
        if (n <= 0)
            return std::string("write failed: ") +
                   (n < 0 ? std::strerror(errno) : "nothing written");
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Writes the temporary file of an atomic write through `fill(fd)`; returns the reason of a
// failure, empty on success.
std::string writeTemporary(const fs::path& temp, const std::function<std::string(int fd)>& fill) {
    // O_TRUNC empties a leftover that happens to have the same name, so none of its old bytes can
    // end up in the target. O_CLOEXEC keeps the descriptor from programs started meanwhile.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::string("cannot write: ") + std::strerror(errno);
    auto failure = fill(fd);
    // Some file systems report a failed write as late as close, so its result counts before the
    // rename may happen. An earlier failure is kept, being the first cause.
    if (::close(fd) != 0 && failure.empty())
        failure = std::string("write failed: ") + std::strerror(errno);
    return failure;
}

}  // namespace

void writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // Both lambdas capture by reference, which holds because they run before replaceFileAtomically
    // returns.
    replaceFileAtomically(path, [&](const fs::path& temp) {
        return writeTemporary(temp,
                              [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
    });
}

void copyFileAtomically(const fs::path& source, const fs::path& target) {
    // The source is opened before a temporary exists, so a source that cannot be opened leaves the
    // target's folder untouched.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw FileError(source, std::strerror(errno));
    try {
        replaceFileAtomically(target, [&](const fs::path& temp) {
            return writeTemporary(temp, [&](int out) -> std::string {
                // A fixed 64 KB buffer keeps memory use the same for a file of any length.
                std::vector<std::uint8_t> buffer(1 << 16);
                for (;;) {
                    const auto n = ::read(in, buffer.data(), buffer.size());
                    if (n < 0 && errno == EINTR) continue;
                    // The error will name the target, so the text has to say that it was the
                    // source that failed.
                    if (n < 0)
                        return std::string("cannot read ") + source.string() + ": " +
                               std::strerror(errno);
                    if (n == 0) return {};
                    if (auto failure = writeAll(out, buffer.data(), static_cast<std::size_t>(n));
                        !failure.empty())
                        return failure;
                }
            });
        });
    } catch (const FileError&) {
        ::close(in);
        throw;
    }
    ::close(in);
}

std::optional<std::string> atomicWriteTarget(const fs::path& name) {
    const auto text = name.filename().string();
    if (!text.starts_with(kTemporaryPrefix)) return std::nullopt;
    // The last mark is the writer's own, as a target's name may hold ".tmp" itself:
    // ".~melodrix-x.tmp.tmp7" gives "x.tmp".
    const auto mark = text.rfind(kTemporaryMark);
    // A mark directly after the prefix would mean an empty target name. The test also keeps the
    // length subtracted in the last line above zero.
    if (mark == std::string::npos || mark <= kTemporaryPrefix.size()) return std::nullopt;
    const auto digits = std::string_view(text).substr(mark + kTemporaryMark.size());
    if (digits.empty() || digits.size() > kMaxDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return text.substr(kTemporaryPrefix.size(), mark - kTemporaryPrefix.size());
}

namespace {

// The file a temporary in `folder` was meant to replace is there beside it. A name that was cut
// to fit stands for any file whose name starts with it.
bool targetBeside(const fs::path& folder, const fs::path& temporary, const std::string& target) {
    std::error_code ec;
    if (fs::is_regular_file(folder / target, ec)) return true;
    // A shorter name was not cut, so it stands for that one file and no search by its start is
    // allowed.
    if (target.size() < kTargetRoom) return false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        std::error_code entry;
        // The temporary must not vouch for itself. The entry's error code is separate from the
        // loop's, so one unreadable entry does not end the search.
        if (name != temporary.filename().string() && name.starts_with(target) &&
            it->is_regular_file(entry))
            return true;
    }
    return false;
}

}  // namespace

std::vector<fs::path> removeStaleTemporaries(const fs::path& folder,
                                             fs::file_time_type::duration minAge) {
    std::vector<fs::path> removed;
    // Taken once before the loop; a file written later has a negative age and stays under the
    // default minimum.
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        if (!it->is_regular_file(entry)) continue;
        const auto target = atomicWriteTarget(it->path().filename());
        // Both tests come before the age: a name that merely looks like a temporary, with no
        // target beside it, is left alone.
        if (!target || !targetBeside(folder, it->path(), *target)) continue;
        const auto written = it->last_write_time(entry);
        // When the time cannot be read the age is unknown, and the file stays.
        if (entry || now - written < minAge) continue;
        if (fs::remove(it->path(), entry) && !entry) removed.push_back(it->path().filename());
    }
    return removed;
}

RecordFile::RecordFile(fs::path path, std::size_t recordSize)
    : m_path(std::move(path)), m_recordSize(recordSize) {}

std::uintmax_t RecordFile::length() const {
    std::error_code ec;
    const auto size = fs::file_size(m_path, ec);
    // Any error gives 0, not just a missing file; read opens the file first, so a failed open is
    // thrown there and not taken for an empty file.
    return ec ? 0 : size;
}

std::vector<std::uint8_t> RecordFile::read(std::int64_t number) const {
    if (number < 1) return {};
    std::error_code ec;
    if (!fs::exists(m_path, ec)) return {};
    std::ifstream in(m_path, std::ios::binary);
    if (!in) throw FileError(m_path, std::strerror(errno));
    const auto start = static_cast<std::uintmax_t>(number - 1) * m_recordSize;
    const auto size = length();
    if (start >= size) return {};
    // In a file of 6 bytes with records of 4, record 2 starts at byte 4 and has 2 bytes left, so 2
    // are returned.
    const auto count =
        static_cast<std::size_t>(std::min<std::uintmax_t>(m_recordSize, size - start));
    std::vector<std::uint8_t> bytes(count);
    in.seekg(static_cast<std::streamoff>(start));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count)))
        throw FileError(m_path, "read failed");
    return bytes;
}

void RecordFile::write(std::int64_t number, std::span<const std::uint8_t> bytes) const {
    if (number < 1) throw FileError(m_path, "record number " + std::to_string(number));
    std::error_code ec;
    // The whole file is read and written back even for one record, because replacing it is what
    // keeps a crash from leaving it half changed.
    std::vector<std::uint8_t> whole =
        fs::exists(m_path, ec) ? readWholeFile(m_path) : std::vector<std::uint8_t>{};
    const auto start = static_cast<std::size_t>(number - 1) * m_recordSize;
    // Writing record 3 of 2 bytes into an empty file gives start 4 and grows it to 6 bytes, the
    // first four zero. A longer file keeps its length.
    if (whole.size() < start + m_recordSize) whole.resize(start + m_recordSize, 0);
    const auto n = std::min(bytes.size(), m_recordSize);
    std::copy_n(bytes.begin(), n, whole.begin() + static_cast<std::ptrdiff_t>(start));
    // Clears what the record held before beyond the new bytes, so a shorter write leaves no old
    // tail.
    std::fill_n(whole.begin() + static_cast<std::ptrdiff_t>(start + n), m_recordSize - n, 0);
    writeFileAtomically(m_path, whole);
}

std::int16_t readInt16(std::span<const std::uint8_t> rec, std::size_t offset) {
    // A field that fits only in part reads as 0 as well: offset 11 of a 12-byte record has one
    // byte left.
    if (offset + 2 > rec.size()) return 0;
    return static_cast<std::int16_t>(rec[offset] | (rec[offset + 1] << 8));
}

std::int32_t readInt32(std::span<const std::uint8_t> rec, std::size_t offset) {
    if (offset + 4 > rec.size()) return 0;
    // Widened to unsigned before the shift, as a top byte of 0x80 or more moved up 24 bits would
    // not fit a signed int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rec[offset]) |
                                     static_cast<std::uint32_t>(rec[offset + 1]) << 8 |
                                     static_cast<std::uint32_t>(rec[offset + 2]) << 16 |
                                     static_cast<std::uint32_t>(rec[offset + 3]) << 24);
}

void writeInt16(std::span<std::uint8_t> rec, std::size_t offset, std::int16_t value) {
    // Unlike the readers, the writers check no bounds: the caller has to make sure that the field
    // fits in the record.
    const auto v = static_cast<std::uint16_t>(value);
    rec[offset] = static_cast<std::uint8_t>(v & 0xFF);
    rec[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void writeInt32(std::span<std::uint8_t> rec, std::size_t offset, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Lowest byte first: -2 is stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i) rec[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string readRawText(std::span<const std::uint8_t> rec, std::size_t offset, std::size_t width) {
    if (offset >= rec.size()) return {};
    const auto n = std::min(width, rec.size() - offset);
    return std::string(reinterpret_cast<const char*>(rec.data() + offset), n);
}

void writeText(std::span<std::uint8_t> rec, std::size_t offset, std::size_t width,
               std::string_view text) {
    // The cut counts bytes and no terminator is stored, so a text as long as the field fills it.
    // The field's full width has to lie inside the record.
    const auto n = std::min(width, text.size());
    std::memcpy(rec.data() + offset, text.data(), n);
    std::fill_n(rec.begin() + static_cast<std::ptrdiff_t>(offset + n), width - n, ' ');
}

std::string trimRight(std::string_view text) {
    // Spaces alone are trimmed; tabs and zero bytes stay. A text of nothing but spaces gives an
    // empty string.
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string trim(std::string_view text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    return trimRight(text.substr(begin));
}

SmallTextFile readSmallTextFile(const fs::path& path, std::uintmax_t maxBytes) {
    SmallTextFile file;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        if (ec != std::errc::no_such_file_or_directory)
            file.problem = "cannot read: " + ec.message();
        return file;
    }
    if (size > maxBytes) {
        file.problem = "larger than " + std::to_string(maxBytes) + " bytes: not read";
        return file;
    }
    try {
        // The limit is given again because the file may have grown since its size was taken.
        const auto bytes = readFileStart(path, static_cast<std::size_t>(maxBytes));
        file.text.assign(bytes.begin(), bytes.end());
    } catch (const FileError& error) {
        file.problem = error.reason();
    }
    return file;
}

std::string damagedLinesProblem(std::size_t damaged) {
    // Callers read an empty text as no problem, so zero must not produce a sentence.
    if (damaged == 0) return {};
    return std::to_string(damaged) + (damaged == 1 ? " damaged line" : " damaged lines") +
           " left out";
}

void writeTextFileAtomically(const fs::path& path, std::string_view text) {
    writeFileAtomically(path,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace melodrix::settings
