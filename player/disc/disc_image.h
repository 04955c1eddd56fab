// Read access to the disc image rmidi.img: the byte ranges of a song's parts, each checked
// against the image's size before anything is read or any buffer is sized.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace melodrix::disc {

inline constexpr const char* kDiscImageFileName = "rmidi.img";

// Whether `path` names a disc image a song can be played from: a file that is there and not
// empty. The source switch and the start-folder chooser go by this.
bool isUsableDiscImage(const std::filesystem::path& path);

class DiscImage {
public:
    // Opens the image for reading. Throws FileError when it is missing or cannot be read.
    explicit DiscImage(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }
    std::uint64_t size() const { return m_size; }

    // The `length` bytes of the part that starts at the 1-based position `start`, followed,
    // when `withLookAhead`, by the byte at start + length (0 when the image ends before it).
    // Throws FileError naming `part` when the start is below 1, the length negative, or the
    // part reaches past the image's end.
    std::vector<std::uint8_t> readPart(std::string_view part, std::int64_t start,
                                       std::int64_t length, bool withLookAhead) const;

private:
    std::filesystem::path m_path;
    std::uint64_t m_size = 0;
    mutable std::ifstream m_in;
};

}  // namespace melodrix::disc
