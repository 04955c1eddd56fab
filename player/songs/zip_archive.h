// A zip archive read from memory: its central directory and its members' bytes. Members are only
// ever read into memory, never written under their own names, so a name like "../../x" is harmless.
// Stored, Deflate and Deflate64 members are read; sizes are checked against what each member
// declares while it is decoded, so a zip bomb stops at the declared size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace melodrix::songs {

// No song's member comes near this; more is a damaged archive or a zip bomb.
inline constexpr std::uint64_t kMaxZipExpandedBytes = std::uint64_t{1} << 30;

struct ZipMember {
    std::string name;  // UTF-8 (cp437 names converted)
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeader = 0;

    bool encrypted() const { return (flags & 1) != 0 || method == 99; }
    bool folder() const { return !name.empty() && name.back() == '/'; }
};

class ZipArchive {
public:
    // Reads the archive's central directory. Throws FileError naming `path` when the bytes are
    // no zip or the directory is cut short.
    ZipArchive(std::filesystem::path path, std::vector<std::uint8_t> bytes);
    // Reads the file whole (refused when larger than kMaxZipExpandedBytes).
    static ZipArchive open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return m_path; }
    const std::vector<ZipMember>& members() const { return m_members; }

    // The member's bytes. Throws FileError naming the archive and the member when it is
    // encrypted, uses another method, declares or expands beyond `maxBytes` or its declared size,
    // is cut short or fails its CRC.
    std::vector<std::uint8_t> read(const ZipMember& member,
                                   std::uint64_t maxBytes = kMaxZipExpandedBytes) const;

private:
    [[noreturn]] void fail(const std::string& reason) const;

    std::filesystem::path m_path;
    std::vector<std::uint8_t> m_bytes;
    std::vector<ZipMember> m_members;
};

// The UTF-8 text of a cp437 name (the zip format's default code page).
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace melodrix::songs
