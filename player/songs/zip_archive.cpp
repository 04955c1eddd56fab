/*
 * Parses a zip held in memory and unpacks single members with their sizes and CRC verified. The
 * constructor finds the end record from the back, follows it (through the Zip64 record when
 * needed) to the central directory and fills m_members. read() then goes from a member's directory
 * entry to its local header, its data and one of three decoders. Offsets and lengths come from the
 * file, so they are compared with the bytes at hand before use, mostly by subtraction so that huge
 * values cannot wrap. Failures leave through fail() as FileError.
 */
#include "player/songs/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/base/file_error.h"
#include "player/settings/utf8.h"
#include "player/songs/inflate.h"

namespace melodrix::songs {
namespace {

// Signatures as le() returns them: the file holds the bytes in reverse, "PK" 05 06 for this one.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kDeflate64 = 9;

// Reads a little-endian number from its highest byte down: 34 12 with width 2 gives 0x12, then
// 0x1234. Nothing is checked here; the caller makes sure that at + width lies inside `bytes`.
std::uint64_t le(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// cp437 0x80..0xFF.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

std::string memberLabel(const ZipMember& member) { return "member \"" + member.name + "\""; }

}  // namespace

// The lower half of cp437 is taken as ASCII, the upper half through the table: 0x9B is looked up
// at 0x9B - 0x80 = 27.
std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        settings::appendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kCp437High[b - 0x80]});
    }
    return out;
}

// Usable in the constructor's body too, since m_path is set by then. As it does not return, the
// code after a failed check may rely on that check.
void ZipArchive::fail(const std::string& reason) const { throw FileError(m_path, reason); }

ZipArchive ZipArchive::open(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw FileError(path, "cannot be read");
    // Tested before the buffer is allocated for the whole file.
    if (size > kMaxZipExpandedBytes) throw FileError(path, "archive larger than 1 GB");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw FileError(path, "cannot be read");
    return ZipArchive(path, std::move(bytes));
}

ZipArchive::ZipArchive(std::filesystem::path path, std::vector<std::uint8_t> bytes)
    : m_path(std::move(path)), m_bytes(std::move(bytes)) {
    const std::span<const std::uint8_t> all(m_bytes);
    // The end record is the last 22 bytes unless a comment (up to 64 KB) follows it.
    if (all.size() < 22) fail("not a zip archive (or truncated)");
    // The search runs backwards from the last place where a record fits.
    std::size_t end = all.size() - 22;
    // In a file of 100,000 bytes the search goes from 99,978 down to 34,443, the lowest start that
    // a 65,535-byte comment allows. A smaller file is searched to its beginning.
    const std::size_t lowest = all.size() > 22 + 0xFFFF ? all.size() - 22 - 0xFFFF : 0;
    for (;; --end) {
        // The signature alone may turn up inside a comment or data, so the record's own comment
        // length must also fit in what follows it.
        if (le(all, end, 4) == kEndSignature && end + 22 + le(all, end + 20, 2) <= all.size())
            break;
        // Stands before the decrement, so `end` does not pass below zero.
        if (end == lowest) fail("not a zip archive (or truncated)");
    }
    std::uint64_t count = le(all, end + 10, 2);
    std::uint64_t directorySize = le(all, end + 12, 4);
    std::uint64_t directory = le(all, end + 16, 4);
    // A field filled with ones says that the value is in the Zip64 record. Without a locator just
    // before the end record, the values are taken literally.
    if ((count == 0xFFFF || directorySize == 0xFFFFFFFF || directory == 0xFFFFFFFF) && end >= 20 &&
        le(all, end - 20, 4) == kZip64LocatorSignature) {
        // The locator is 20 bytes long and holds the record's offset from its byte 8 on, hence end
        // - 20 + 8.
        const std::uint64_t record = le(all, end - 12, 8);
        // The order matters: the first test keeps the subtraction from wrapping, the second makes
        // room for the 56 bytes read below.
        if (record > all.size() || all.size() - record < 56 ||
            le(all, static_cast<std::size_t>(record), 4) != kZip64EndSignature)
            fail("truncated archive (Zip64 directory missing)");
        const auto r = static_cast<std::size_t>(record);
        count = le(all, r + 32, 8);
        directorySize = le(all, r + 40, 8);
        directory = le(all, r + 48, 8);
    }
    // Written without adding the two, as Zip64 values may be near 2^64 and their sum could wrap.
    if (directory > all.size() || directorySize > all.size() - directory)
        fail("truncated archive (directory past the end)");
    // Each directory entry takes at least 46 bytes, so the count cannot ask for more room.
    if (count > directorySize / 46) fail("damaged directory");
    m_members.reserve(static_cast<std::size_t>(count));
    auto at = static_cast<std::size_t>(directory);
    const auto directoryEnd = static_cast<std::size_t>(directory + directorySize);
    for (std::uint64_t i = 0; i < count; ++i) {
        // `at` stays at or below directoryEnd, because an entry is checked whole before it is
        // stepped over, so this difference cannot wrap.
        if (directoryEnd - at < 46 || le(all, at, 4) != kCentralSignature)
            fail("damaged directory");
        ZipMember m;
        m.flags = static_cast<std::uint16_t>(le(all, at + 8, 2));
        m.method = static_cast<std::uint16_t>(le(all, at + 10, 2));
        m.crc = static_cast<std::uint32_t>(le(all, at + 16, 4));
        m.compressedSize = le(all, at + 20, 4);
        m.size = le(all, at + 24, 4);
        const std::size_t nameLength = le(all, at + 28, 2);
        const std::size_t extraLength = le(all, at + 30, 2);
        const std::size_t commentLength = le(all, at + 32, 2);
        m.localHeader = le(all, at + 42, 4);
        const std::size_t total = 46 + nameLength + extraLength + commentLength;
        if (directoryEnd - at < total) fail("damaged directory");
        const std::string_view rawName(reinterpret_cast<const char*>(&all[at + 46]), nameLength);
        // Flag bit 11 marks a name that is already UTF-8.
        m.name = (m.flags & (1 << 11)) ? std::string(rawName) : cp437ToUtf8(rawName);
        // Zip64 sizes, in this order, for the fields that say 0xFFFFFFFF.
        std::size_t extra = at + 46 + nameLength;
        const std::size_t extraEnd = extra + extraLength;
        // The extra area is a chain of blocks, each with a 2-byte id, a 2-byte length and its
        // data.
        while (extraEnd - extra >= 4) {
            const auto id = le(all, extra, 2);
            const std::size_t length = le(all, extra + 2, 2);
            // A block running past the area ends the scan without refusing the archive; the sizes
            // stay as read so far.
            if (extraEnd - extra - 4 < length) break;
            if (id == 1) {
                std::size_t field = extra + 4;
                const std::size_t fieldEnd = field + length;
                // The block holds values just for the fields that overflowed, packed together. If
                // the local header offset alone is 0xFFFFFFFF, the first 8 bytes are that offset,
                // so `field` advances on use and not on a skip.
                for (std::uint64_t* value : {&m.size, &m.compressedSize, &m.localHeader}) {
                    if (*value != 0xFFFFFFFF) continue;
                    if (fieldEnd - field < 8) break;
                    *value = le(all, field, 8);
                    field += 8;
                }
            }
            extra += 4 + length;
        }
        m_members.push_back(std::move(m));
        at += total;
    }
}

std::vector<std::uint8_t> ZipArchive::read(const ZipMember& member, std::uint64_t maxBytes) const {
    const std::string label = memberLabel(member);
    // Comes before the method test, because encrypted() also covers method 99, which would
    // otherwise be reported as an unknown compression.
    if (member.encrypted()) fail(label + " is encrypted");
    if (member.method != kStored && member.method != kDeflate && member.method != kDeflate64)
        fail(label + " uses compression method " + std::to_string(member.method) +
             " (only stored, Deflate and Deflate64 are read)");
    // Refuses on the declared size, before any output is allocated.
    if (member.size > maxBytes) fail(label + " would expand beyond 1 GB");
    const std::span<const std::uint8_t> all(m_bytes);
    if (member.localHeader > all.size() || all.size() - member.localHeader < 30 ||
        le(all, static_cast<std::size_t>(member.localHeader), 4) != kLocalSignature)
        fail("truncated archive (" + label + " missing)");
    const auto local = static_cast<std::size_t>(member.localHeader);
    // The name and extra lengths are taken from the local header, since its extra area may differ
    // in length from the directory's. The 30 bytes checked above cover both fields.
    const std::uint64_t data =
        member.localHeader + 30 + le(all, local + 26, 2) + le(all, local + 28, 2);
    if (data > all.size() || all.size() - data < member.compressedSize)
        fail("truncated archive (" + label + " cut short)");
    const auto input = all.subspan(static_cast<std::size_t>(data),
                                   static_cast<std::size_t>(member.compressedSize));
    const auto declared = static_cast<std::size_t>(member.size);

    std::vector<std::uint8_t> out;
    if (member.method == kStored) {
        // Stored data is copied as it is, so its two sizes must agree.
        if (member.compressedSize != member.size) fail(label + " is damaged (stored sizes differ)");
        out.assign(input.begin(), input.end());
    } else if (member.method == kDeflate64) {
        // One byte more than declared shows a member that expands beyond what it declares.
        auto result = inflateRaw(input, true, declared + 1);
        if (result.error) {
            // These texts must match the ones inflateRaw reports; any other error counts as
            // damage.
            if (*result.error == "too large") fail(label + " expands beyond its declared size");
            if (*result.error == "truncated") fail("truncated archive (" + label + " cut short)");
            fail(label + " is damaged");
        }
        out = std::move(result.bytes);
    } else {
        z_stream z{};
        // Negative window bits select raw Deflate, as zip members carry no zlib header or trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) fail("out of memory");
        // Set once: zlib moves next_in forward itself, while avail_in is handed out anew on each
        // turn.
        z.next_in = const_cast<Bytef*>(input.data());
        std::size_t inputLeft = input.size();
        int status = Z_OK;
        // Decoded in as few calls as the declared size allows: zlib copies into its window after
        // every call, and a small output per call halves its speed. The room is not taken on the
        // header's word alone (it may lie): no more than Deflate's best ratio (1032:1) of the
        // input at first, grown by doubling as the data comes, never past one byte more than
        // declared, which shows a member expanding beyond its declaration.
        const std::size_t limit = declared + 1;
        // Three bytes of input get at most 3 * 1032 + 65,536 = 68,632 bytes at first, even if the
        // header declares 600 MB. A declared size of 1000 caps the room at 1001.
        std::size_t room = std::min(limit, input.size() * 1032 + (1 << 16));
        std::size_t have = 0;
        out.resize(room);
        while (status != Z_STREAM_END) {
            if (have == room) {
                if (room == limit) break;
                room = std::min(limit, room * 2);
                out.resize(room);
            }
            // zlib counts in uInt, so larger amounts are fed in pieces of at most 1 GB.
            const auto feed = static_cast<uInt>(std::min<std::size_t>(inputLeft, 1 << 30));
            const auto space = static_cast<uInt>(std::min<std::size_t>(room - have, 1 << 30));
            z.avail_in = feed;
            // Recomputed on each turn, since growing `out` may have moved its buffer.
            z.next_out = out.data() + have;
            z.avail_out = space;
            status = inflate(&z, Z_NO_FLUSH);
            inputLeft -= feed - z.avail_in;
            have += space - z.avail_out;
            if (status != Z_OK && status != Z_STREAM_END) break;
            // Input used up with output room to spare means the stream stops before its end. With
            // a full output buffer zlib may still hold data, so the loop goes on.
            if (status == Z_OK && z.avail_out != 0 && inputLeft == 0) break;
        }
        out.resize(have);
        // Released before the checks below, which leave by exception.
        inflateEnd(&z);
        // Must precede the status test: a member that fills the extra byte can leave the loop with
        // Z_OK and would then be reported as cut short.
        if (out.size() > declared) fail(label + " expands beyond its declared size");
        if (status != Z_STREAM_END) {
            if (status == Z_BUF_ERROR || status == Z_OK)
                fail("truncated archive (" + label + " cut short)");
            fail(label + " is damaged");
        }
    }
    // Catches a stream that ends properly but yields fewer bytes than declared.
    if (out.size() != declared) fail(label + " is damaged (size differs from the directory)");
    uLong sum = crc32(0L, Z_NULL, 0);
    // crc32 also takes a uInt length, hence the pieces. An empty member skips the loop and keeps
    // the starting value.
    for (std::size_t done = 0; done < out.size();) {
        const auto part = static_cast<uInt>(std::min<std::size_t>(out.size() - done, 1 << 30));
        sum = crc32(sum, out.data() + done, part);
        done += part;
    }
    if (sum != member.crc) fail(label + " is damaged (CRC mismatch)");
    return out;
}

}  // namespace melodrix::songs
