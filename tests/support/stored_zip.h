// Zip archives of stored members for tests, as an archiver makes for files that do not compress.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace melodrix::test {

// Builds a zip archive in memory, with a bitwise CRC-32 as the checksum of each member.
// `storedZip` walks the members once, writing local headers and data to the archive while
// collecting the matching directory entries in a second buffer. That buffer goes after the last
// member, followed by the end record that says where it begins.
inline std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // The subtraction makes a mask without a branch: a low bit of 1 gives all ones and applies
        // the polynomial, 0 gives zero and leaves only the shift.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip of stored members, as an archiver makes for files that do not compress.
inline std::vector<std::uint8_t> storedZip(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members) {
    std::vector<std::uint8_t> zip;
    std::vector<std::uint8_t> central;
    // Little-endian, as zip fields are: the value 20 in two bytes becomes 14 00 in hex.
    const auto put = [](std::vector<std::uint8_t>& to, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    for (const auto& [name, data] : members) {
        // Taken before the local header is appended, since the directory entry must point at that
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const std::uint32_t crc = crc32(data);
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto nameSize = static_cast<std::uint32_t>(name.size());
        put(zip, 0x04034b50, 4);
        put(zip, 20, 2), put(zip, 0, 2), put(zip, 0, 2), put(zip, 0, 4);
        // Stored data is not compressed, so the compressed and uncompressed sizes are the same
        // number.
        put(zip, crc, 4), put(zip, size, 4), put(zip, size, 4);
        put(zip, nameSize, 2), put(zip, 0, 2);
        zip.insert(zip.end(), name.begin(), name.end());
        zip.insert(zip.end(), data.begin(), data.end());
        put(central, 0x02014b50, 4);
        put(central, 20, 2), put(central, 20, 2), put(central, 0, 2), put(central, 0, 2);
        put(central, 0, 4), put(central, crc, 4), put(central, size, 4), put(central, size, 4);
        put(central, nameSize, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2);
        put(central, 0, 2), put(central, 0, 4), put(central, offset, 4);
        central.insert(central.end(), name.begin(), name.end());
    }
    // Must be read before the directory is appended, or the end record would point past it.
    const auto centralAt = static_cast<std::uint32_t>(zip.size());
    zip.insert(zip.end(), central.begin(), central.end());
    put(zip, 0x06054b50, 4), put(zip, 0, 2), put(zip, 0, 2);
    put(zip, static_cast<std::uint32_t>(members.size()), 2);
    put(zip, static_cast<std::uint32_t>(members.size()), 2);
    put(zip, static_cast<std::uint32_t>(central.size()), 4), put(zip, centralAt, 4), put(zip, 0, 2);
    return zip;
}

}  // namespace melodrix::test
